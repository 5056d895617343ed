#pragma once
// The frames of the small sheets the HUD and the level use: items, the two digit sets, the
// judgement words, the bullseye targets and the countdown.

#include <vector>

#include "Font.h"
#include "Frame.h"

namespace assetgen {

/// detail > 1: more pixels for the same size on the screen (for the big pictures).
std::vector<Frame> itemFrames(int detail = 1);
std::vector<Frame> numberFrames(const Font& font);
std::vector<Frame> scoreNumberFrames(const Font& font);
std::vector<Frame> tapStatusFrames(const Font& font);
std::vector<Frame> bullseyeFrames();
std::vector<Frame> countdownFrames(const Font& font);

}  // namespace assetgen
