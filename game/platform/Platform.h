#pragma once
// Where the game reaches the outside libraries: the game services, the rewarded video and the
// push notifications, each behind its small interface. Until something else is installed the
// desktop's local stand-ins are used (the game services' store in engine::Files' writable
// path). Tests install recording fakes.

#include <memory>

#include "platform/GameServices.h"
#include "platform/PushNotifications.h"
#include "platform/RewardedVideo.h"
#include "platform/ServiceSettings.h"

class Platform {
public:
    Platform() = delete;

    static GameServices& gameServices();
    static RewardedVideo& rewardedVideo();
    static PushNotifications& push();

    static void install(std::unique_ptr<GameServices> services);
    static void install(std::unique_ptr<RewardedVideo> video);
    static void install(std::unique_ptr<PushNotifications> push);
    /// How the stand-ins are set up (read from the environment on first use).
    static const ServiceSettings& settings();
    /// Replaces the settings; the rewarded video made after this follows them.
    static void install(const ServiceSettings& settings);
    /// Installs the desktop's stand-ins, the game services' store at dataDir/"services.db".
    static void installLocal(const std::string& dataDir);
    /// Drops every binding (the next use makes the local stand-ins again).
    static void reset();
};
