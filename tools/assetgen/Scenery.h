#pragma once
// The level scenery: five path backgrounds (morning, noon, dusk, night, mist) that tile
// upwards, their hedge-and-trunk side walls, and the grandmother's cottage at the top.

#include <cairo.h>

#include <cstdint>

#include "Canvas.h"
#include "Output.h"

namespace assetgen {

/// fight<level>Bg.png and its two walls.
void makeLevelScenery(Output& out, int level);
/// house.png
void makeHouse(Output& out);

/// The cottage (750 x 620 units, without the canopy of the level picture) for the other screens.
void drawCottage(cairo_t* cr, double w, double h);
/// A leafy bush clump of radius r.
void drawBush(cairo_t* cr, std::uint64_t seed, double x, double y, double r, Rgb base, Rgb dark, Rgb light);

}  // namespace assetgen
