#include "platform/LocalRewardedVideo.h"

#include <engine/Engine.h>

void LocalRewardedVideo::preload() {
    engine::Log::debug("ads", "rewarded video: preload requested");
}

void LocalRewardedVideo::show() {
    engine::Log::debug("ads", "rewarded video: show requested");
}
