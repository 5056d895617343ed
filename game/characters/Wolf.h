#pragma once
// The wolf: the plain enemy of every level.

#include <engine/Ref.h>

#include "characters/Enemy.h"
#include "characters/Walker.h"

class Wolf final : public Walker<Wolf, Enemy> {
public:
    /// Falling speed of every wolf, design units per second (300 at start; set per level and mode).
    static float speed;
    static constexpr WalkerTraits kTraits{"wolf_walk_%d.png", 4, 1.1f, 1.0f, 3};

private:
    friend Wolf* engine::make<Wolf>();
    Wolf() = default;
};
