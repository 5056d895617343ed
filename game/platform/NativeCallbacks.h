#pragma once
// The native callbacks the host enters: the ad bridge's three (a video is ready, was watched
// to its end, was closed; each with a boolean the game ignores) and the score request's
// answer. The host may enter them from any thread, so each one only posts its work to the
// engine's queue (engine::Runtime::post): the game's handler runs on the engine's thread at
// the start of the next frame, in the order the callbacks arrived.
//
// A replayed run gets its call-backs from its script alone, at the frames they were recorded:
// in script-only mode the host's own (the local stand-ins', whose timing is a thread's) are
// dropped, and only those a script enters run.

#include <functional>
#include <string>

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
    enum class Callback { AdReady, AdViewed, AdDismissed, ScoreReady };

    /// Engine thread only.
    static void setHandlers(Handlers handlers);
    static Handlers& handlers();
    static Handlers defaultHandlers();
    /// Hears each call-back by its script name ("ad-ready") as its handler is about to run,
    /// on the engine's thread (the recorder writes them down at their frame). Empty: none.
    static void setObserver(std::function<void(const std::string&)> observer);

    /// Any thread. On: only call-backs entered through fromScript run.
    static void setScriptOnly(bool on);
    static bool scriptOnly();
    /// The script name of a call-back ("ad-ready", "ad-viewed", "ad-dismissed", "score-ready").
    static const char* scriptName(Callback callback);

    // Any thread: the host's call-backs.
    static void didCacheRewardVideo(bool ignored);
    static void rewardVideowasViewedChartboost(bool ignored);
    static void didDismissRewardVideo(bool ignored);
    static void callCppCallback();
    /// Any thread: a call-back a script enters, as the host would; runs in script-only mode too.
    static void fromScript(Callback callback);
};
