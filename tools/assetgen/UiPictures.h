#pragma once
// Single pictures of the HUD, the overlays and the menus: bars, captions, buttons, banners.

#include <functional>
#include <string>

#include "Output.h"

namespace assetgen {

/// Writes a pw x ph picture that the game shows stretched by s; draw() works in design units.
void picture(Output& out, const std::string& relPath, int pw, int ph, Stretch s, const std::string& group,
             const std::function<void(cairo_t*, double w, double h)>& draw);

void makeHudPictures(Output& out);
void makeButtons(Output& out);
/// The pictures the particle files name, beside them under particle/.
void makeParticleTextures(Output& out);

}  // namespace assetgen
