#pragma once
// The native callbacks the host enters: the ad bridge's three (a video is ready, was watched
// to its end, was closed; each with a boolean the game ignores) and the score request's
// answer. The host may enter them from any thread, so each one only posts its work to the
// engine's queue (engine::Runtime::post): the game's handler runs on the engine's thread at
// the start of the next frame, in the order the callbacks arrived.

#include <functional>

class NativeCallbacks {
public:
    /// What each callback does on the engine's thread. The defaults set the GameData flags
    /// and counts the ad events carry; the rewarded-video flow installs its own.
    struct Handlers {
        std::function<void()> videoCached;
        std::function<void()> videoViewed;
        std::function<void()> videoDismissed;
        std::function<void()> scoreReady;
    };

    /// Engine thread only.
    static void setHandlers(Handlers handlers);
    static Handlers& handlers();
    static Handlers defaultHandlers();

    // Any thread.
    static void didCacheRewardVideo(bool ignored);
    static void rewardVideowasViewedChartboost(bool ignored);
    static void didDismissRewardVideo(bool ignored);
    static void callCppCallback();
};
