#pragma once
// The size of a PNG picture, read from its header without decoding it.

#include <optional>
#include <string>

#include "engine/Math.h"

namespace engine {

/// Width and height from the file's IHDR chunk; nullopt when the file is missing, is not a
/// PNG, or gives an empty or absurd size (over 65536 pixels a side).
std::optional<Size> pngSize(const std::string& path);

}  // namespace engine
