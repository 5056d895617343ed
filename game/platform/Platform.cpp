#include "platform/Platform.h"

#include <filesystem>
#include <optional>

#include <engine/Files.h>

#include "platform/LocalGameServices.h"
#include "platform/LocalPushNotifications.h"
#include "platform/LocalRewardedVideo.h"

namespace {

struct Bindings {
    std::unique_ptr<GameServices> services;
    std::unique_ptr<RewardedVideo> video;
    std::unique_ptr<PushNotifications> push;
    std::optional<ServiceSettings> settings;
};

Bindings& bindings() {
    static Bindings b;
    return b;
}

std::string servicesDatabase(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "services.db").string();
}

}  // namespace

GameServices& Platform::gameServices() {
    auto& b = bindings();
    if (!b.services)
        b.services =
            std::make_unique<LocalGameServices>(servicesDatabase(engine::Files::instance().writablePath()));
    return *b.services;
}

RewardedVideo& Platform::rewardedVideo() {
    auto& b = bindings();
    // The settings count only at this moment: installing others later leaves a video that already
    // exists as it is.
    if (!b.video) b.video = std::make_unique<LocalRewardedVideo>(settings().videoAds);
    return *b.video;
}

PushNotifications& Platform::push() {
    auto& b = bindings();
    if (!b.push) b.push = std::make_unique<LocalPushNotifications>();
    return *b.push;
}

void Platform::install(std::unique_ptr<GameServices> services) {
    bindings().services = std::move(services);
}
void Platform::install(std::unique_ptr<RewardedVideo> video) {
    bindings().video = std::move(video);
}
void Platform::install(std::unique_ptr<PushNotifications> push) {
    bindings().push = std::move(push);
}

const ServiceSettings& Platform::settings() {
    auto& b = bindings();
    if (!b.settings) b.settings = ServiceSettings::fromEnvironment();
    return *b.settings;
}

void Platform::install(const ServiceSettings& settings) {
    bindings().settings = settings;
}

void Platform::installLocal(const std::string& dataDir) {
    install(std::make_unique<LocalGameServices>(servicesDatabase(dataDir)));
    // Reading settings() here also fixes them from the environment if none were installed before.
    install(std::make_unique<LocalRewardedVideo>(settings().videoAds));
    install(std::make_unique<LocalPushNotifications>());
}

void Platform::reset() {
    // The settings go too, so the next use reads the environment again.
    bindings() = Bindings{};
}
