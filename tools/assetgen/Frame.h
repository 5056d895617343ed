#pragma once
// One named picture on its way into a sprite sheet.

#include <string>

#include "Canvas.h"

namespace assetgen {

struct Frame {
    std::string name;
    Canvas canvas;
    /// How the game stretches it on the screen (for the contact sheet).
    Stretch stretch;
};

}  // namespace assetgen
