#pragma once
// Packs named frames into one texture the way sprite-sheet tools do (transparent borders
// trimmed, offsets kept, MaxRects placement) and writes the frame list as an XML property list
// in format 2 or 3.

#include <string>
#include <vector>

#include "Canvas.h"
#include "Frame.h"

namespace assetgen {

/// Where one frame went.
struct Placement {
    std::string name;
    int x = 0, y = 0;          ///< top left in the texture
    int w = 0, h = 0;          ///< trimmed size
    int trimX = 0, trimY = 0;  ///< trimmed part's top left inside the original
    int sourceW = 0, sourceH = 0;
};

struct PackedSheet {
    Canvas texture;
    std::vector<Placement> placements;  ///< in the order of the frames given
};

/// Packs the frames in a fixed order; the same frames always give the same texture.
PackedSheet packSheet(const std::vector<Frame>& frames);

/// The frame list of a packed sheet; format is 2 or 3.
std::string frameListPlist(const PackedSheet& sheet, const std::string& textureName, int format);

}  // namespace assetgen
