#pragma once
// The rewarded-video library as the game sees it. It answers through the native callbacks
// (NativeCallbacks): a video became ready, was watched to its end, was closed. Beside that it
// keeps one listener (AdEventListener) for the ad locations it is asked to cache.

#include <string>

class AdEventListener;

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    /// Asks for a video to be prepared; readiness arrives later through didCacheRewardVideo.
    virtual void preload() = 0;
    /// Shows the prepared video, if there is one.
    virtual void show() = 0;

    /// Makes listener the one that hears the library's events (replacing any other).
    virtual void setListener(AdEventListener* listener) { listener_ = listener; }
    /// Stops listener hearing events; another listener registered since stays.
    virtual void removeListener(AdEventListener* listener) {
        if (listener_ == listener) listener_ = nullptr;
    }
    AdEventListener* listener() const { return listener_; }
    /// Asks the library to cache an ad for a location ("Default", "Level Complete").
    virtual void cacheLocation(const std::string& location) { (void)location; }

private:
    AdEventListener* listener_ = nullptr;
};
