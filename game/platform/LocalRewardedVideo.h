#pragma once
// The desktop stand-in for the rewarded-video library, kept minimal and honest: it never has
// a video of its own. A video is ready only when the host says so (the script's
// "host ad-ready"), and showing one only logs; the host then reports how it went.

#include "platform/RewardedVideo.h"

class LocalRewardedVideo : public RewardedVideo {
public:
    void preload() override;
    void show() override;
};
