/*
 * Turns the host's video events into hearts, a restarted level or the game-over screen. The viewed
 * event leaves GameData::didCompleteReward set, and the dismissed event reads it to tell a full
 * view from an early close.
 */
#include "services/RewardedVideoCallbacks.h"

#include <engine/Log.h>
#include <engine/Runtime.h>
#include <engine/Scene.h>

#include "app/GameData.h"
#include "app/SceneRouter.h"
#include "services/GameSharing.h"
#include "services/PopupNotification.h"

namespace {

constexpr const char* kTag = "ads";

}  // namespace

NativeCallbacks::Handlers RewardedVideoCallbacks::handlers() {
    NativeCallbacks::Handlers h;
    h.videoCached = videoCached;
    h.videoViewed = videoViewed;
    h.videoDismissed = videoDismissed;
    h.scoreReady = GameSharing::callCppCallback;
    return h;
}

void RewardedVideoCallbacks::install() {
    NativeCallbacks::setHandlers(handlers());
}

bool RewardedVideoCallbacks::offerIsOpen() {
    const engine::Scene* scene = engine::Runtime::instance().runningScene();
    return scene && scene->getChildByName(PopupNotification::kName);
}

void RewardedVideoCallbacks::videoCached() {
    GameData::isCacheRewardVideo = true;
}

void RewardedVideoCallbacks::videoViewed() {
    // The flag also stops a repeat before the dismissal: the first event adds 2 hearts, a second
    // adds none.
    if (!offerIsOpen() || GameData::didCompleteReward) {
        engine::Log::warn(kTag, "a watched video with no offer waiting for it is ignored");
        return;
    }
    GameData::didCompleteReward = true;
    GameData::Heart += 2;
    GameData::unlockAchievement(3);
    SceneRouter::restartStage();
}

void RewardedVideoCallbacks::videoDismissed() {
    // This comes before the offer check because the restart may already have removed the popup.
    // The flag must be cleared even then, or the next offer's full view would be ignored.
    if (GameData::didCompleteReward) {
        GameData::didCompleteReward = false;
        return;
    }
    if (!offerIsOpen()) {
        engine::Log::warn(kTag, "a closed video with no offer waiting for it is ignored");
        return;
    }
    SceneRouter::goToGameOverStage();
}
