#pragma once
// The game's eight sounds, synthesised and written as MP3 under sound/.

#include "Output.h"

namespace assetgen {

/// The seven effects (hit, miss, being hit, countdown, win, game over, button).
void makeEffects(Output& out);
/// The background tune, about 76 seconds, longer than the longest level.
void makeTune(Output& out);

}  // namespace assetgen
