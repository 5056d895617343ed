/*
 * Stands in for push delivery on the desktop, writing one debug line.
 */
#include "platform/LocalPushNotifications.h"

#include <engine/Log.h>

void LocalPushNotifications::initialise() {
    engine::Log::debug("push", "push notifications initialised (desktop: none are delivered)");
}
