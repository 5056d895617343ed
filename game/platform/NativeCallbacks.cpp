#include "platform/NativeCallbacks.h"

#include <engine/Log.h>
#include <engine/Runtime.h>

#include "app/GameData.h"

namespace {

// Each callback reads its handler only when the posted work runs, on the engine's thread,
// so a handler installed between the callback and the next frame is the one that runs.
void postToEngine(std::function<void()> NativeCallbacks::Handlers::*handler) {
    engine::Runtime::instance().post([handler] {
        const auto& fn = NativeCallbacks::handlers().*handler;
        if (fn) fn();
    });
}

}  // namespace

NativeCallbacks::Handlers& NativeCallbacks::handlers() {
    static Handlers current = defaultHandlers();
    return current;
}

void NativeCallbacks::setHandlers(Handlers handlers) {
    NativeCallbacks::handlers() = std::move(handlers);
}

NativeCallbacks::Handlers NativeCallbacks::defaultHandlers() {
    Handlers h;
    h.videoCached = [] { GameData::isCacheRewardVideo = true; };
    h.videoViewed = [] {
        GameData::didCompleteReward = true;
        GameData::Heart += 2;
        GameData::unlockAchievement(3);
    };
    h.videoDismissed = [] { GameData::didCompleteReward = false; };
    h.scoreReady = [] { engine::Log::debug("host", "score request answered"); };
    return h;
}

void NativeCallbacks::didCacheRewardVideo(bool) {
    postToEngine(&Handlers::videoCached);
}
void NativeCallbacks::rewardVideowasViewedChartboost(bool) {
    postToEngine(&Handlers::videoViewed);
}
void NativeCallbacks::didDismissRewardVideo(bool) {
    postToEngine(&Handlers::videoDismissed);
}
void NativeCallbacks::callCppCallback() {
    postToEngine(&Handlers::scoreReady);
}
