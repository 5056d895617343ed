#pragma once
// The desktop has no push service: initialising says so in the log and nothing is ever sent.

#include "platform/PushNotifications.h"

class LocalPushNotifications : public PushNotifications {
public:
    void initialise() override;
};
