#pragma once
// The desktop's stand-in for the rewarded-video library, an honest simulation of one: a
// preload becomes ready about a second of game time later, answered through the native
// callback from a worker thread as a real ad bridge would; showing the ready video puts a
// full-screen sponsor card over the game (SponsorCard) with a five-second countdown and a
// close button. Watched to the end, the bridge sends the viewed callback and then the close
// callback; closed early, only the close callback. Switched off, no video is ever ready.
// It counts game time (not the wall clock), so a seeded scripted run stays the same run.

#include <memory>
#include <string>

#include "platform/RewardedVideo.h"

class LocalRewardedVideo : public RewardedVideo {
public:
    static constexpr double kPrepareSeconds = 1.0;
    static constexpr float kVideoSeconds = 5.0f;

    explicit LocalRewardedVideo(bool enabled = true);
    ~LocalRewardedVideo() override;

    void preload() override;
    void show() override;
    void cacheLocation(const std::string& location) override;

    bool isEnabled() const;
    /// A preload is under way.
    bool isPreparing() const;
    /// A video is ready to show.
    bool isReady() const;
    /// The sponsor card is up.
    bool isShowing() const;

private:
    struct State;
    static void waitForPreparation(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};
