#pragma once
// The push-notification library: initialised once at start-up, nothing else is called.

class PushNotifications {
public:
    virtual ~PushNotifications() = default;
    virtual void initialise() = 0;
};
