/*
 * Turns host call-backs, which may come on any thread, into work queued for the engine's thread.
 * The host's entry points and fromScript all go through postToEngine, which drops host calls in
 * script-only mode and otherwise posts a job that tells the observer and then runs the installed
 * handler. The handler table and the observer are statics without a lock, so they belong to the
 * engine's thread; the script-only flag is atomic because host threads read it.
 */
#include "platform/NativeCallbacks.h"

#include <atomic>

#include <engine/Log.h>
#include <engine/Runtime.h>

#include "app/GameData.h"

namespace {

std::atomic<bool>& scriptOnlyFlag() {
    static std::atomic<bool> on{false};
    return on;
}

std::function<void(const std::string&)>& observer() {
    static std::function<void(const std::string&)> current;
    return current;
}

// Returns a pointer to member rather than a function, so the handler is looked up in the table
// when the job runs. ScoreReady leaves the switch and takes the return below it.
std::function<void()> NativeCallbacks::Handlers::*handlerOf(NativeCallbacks::Callback callback) {
    switch (callback) {
        case NativeCallbacks::Callback::AdReady:
            return &NativeCallbacks::Handlers::videoCached;
        case NativeCallbacks::Callback::AdViewed:
            return &NativeCallbacks::Handlers::videoViewed;
        case NativeCallbacks::Callback::AdDismissed:
            return &NativeCallbacks::Handlers::videoDismissed;
        case NativeCallbacks::Callback::ScoreReady:
            break;
    }
    return &NativeCallbacks::Handlers::scoreReady;
}

// Each callback reads its handler only when the posted work runs, on the engine's thread,
// so a handler installed between the callback and the next frame is the one that runs.
void postToEngine(NativeCallbacks::Callback callback, bool scripted) {
    // Tested as the call-back arrives, not when its job runs: one already queued still runs if
    // script-only mode is switched on before the next frame.
    if (!scripted && NativeCallbacks::scriptOnly()) return;
    engine::Runtime::instance().post([callback] {
        // The observer is told even when the handler is empty.
        if (observer()) observer()(NativeCallbacks::scriptName(callback));
        const auto& fn = NativeCallbacks::handlers().*handlerOf(callback);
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
        // The viewed call-back comes before the dismissed one, so this flag holds only until
        // videoDismissed clears it, while the hearts stay: 3 become 5.
        GameData::didCompleteReward = true;
        GameData::Heart += 2;
        GameData::unlockAchievement(3);
    };
    h.videoDismissed = [] { GameData::didCompleteReward = false; };
    h.scoreReady = [] { engine::Log::debug("host", "score request answered"); };
    return h;
}

void NativeCallbacks::setObserver(std::function<void(const std::string&)> fn) {
    observer() = std::move(fn);
}

void NativeCallbacks::setScriptOnly(bool on) {
    scriptOnlyFlag() = on;
}

bool NativeCallbacks::scriptOnly() {
    return scriptOnlyFlag();
}

const char* NativeCallbacks::scriptName(Callback callback) {
    // In the order of Callback.
    static constexpr const char* kNames[] = {"ad-ready", "ad-viewed", "ad-dismissed", "score-ready"};
    // The enum value is the index, so a new Callback needs its name at the same position:
    // AdDismissed is 2.
    return kNames[static_cast<int>(callback)];
}

void NativeCallbacks::didCacheRewardVideo(bool) {
    postToEngine(Callback::AdReady, false);
}
void NativeCallbacks::rewardVideowasViewedChartboost(bool) {
    postToEngine(Callback::AdViewed, false);
}
void NativeCallbacks::didDismissRewardVideo(bool) {
    postToEngine(Callback::AdDismissed, false);
}
void NativeCallbacks::callCppCallback() {
    postToEngine(Callback::ScoreReady, false);
}
void NativeCallbacks::fromScript(Callback callback) {
    postToEngine(callback, true);
}
