#pragma once
// One big picture of every frame and picture the generator made, each at the size it has on
// the 750 x 1134 screen (large pictures reduced, and marked so), with its name under it.

#include <vector>

#include "Canvas.h"
#include "Font.h"
#include "Output.h"

namespace assetgen {

Canvas contactSheet(const std::vector<Output::Shown>& shown, const Font& font);

}  // namespace assetgen
