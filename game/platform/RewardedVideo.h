#pragma once
// The rewarded-video library as the game sees it. It answers through the native callbacks
// (NativeCallbacks): a video became ready, was watched to its end, was closed.

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    /// Asks for a video to be prepared; readiness arrives later through didCacheRewardVideo.
    virtual void preload() = 0;
    /// Shows the prepared video, if there is one.
    virtual void show() = 0;
};
