#include "platform/LocalPushNotifications.h"

#include <engine/Engine.h>

void LocalPushNotifications::initialise() {
    engine::Log::debug("push", "push notifications initialised (desktop: none are delivered)");
}
