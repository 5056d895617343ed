#pragma once
// The frames of the six characters, each list in the order its sheet is packed. detail > 1 draws
// them with that many times the pixels (same size on the screen), for the big pictures.

#include <vector>

#include "Frame.h"

namespace assetgen {

std::vector<Frame> wolfFrames(int detail = 1);
std::vector<Frame> foxFrames(int detail = 1);
std::vector<Frame> batFrames(int detail = 1);
std::vector<Frame> birdFrames(int detail = 1);
std::vector<Frame> sisterFrames(int detail = 1);
std::vector<Frame> redhoodFrames(int detail = 1);

}  // namespace assetgen
