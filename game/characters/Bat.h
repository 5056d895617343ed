#pragma once
// The bat: a fast enemy of the last level.

#include <engine/Ref.h>

#include "characters/Enemy.h"
#include "characters/Walker.h"

class Bat final : public Walker<Bat, Enemy> {
public:
    /// Falling speed of every bat, design units per second (500 at start; set per level and mode).
    static float speed;
    static constexpr WalkerTraits kTraits{"bat_walk_%d.png", 6, 2.0f, 1.6f, 4};

private:
    friend Bat* engine::make<Bat>();
    Bat() = default;
};
