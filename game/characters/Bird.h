#pragma once
// The bird: a fast ally; tapping it costs the girl a life.

#include <engine/Ref.h>

#include "characters/Ally.h"
#include "characters/Walker.h"

class Bird final : public Walker<Bird, Ally> {
public:
    /// Falling speed of every bird, design units per second (400, never changed).
    static float speed;
    static constexpr WalkerTraits kTraits{"bird_walk_%d.png", 8, 2.0f, 1.5f, 10};

    /// Flies away like a hit enemy, and the tap costs the girl one life.
    void death() override;

private:
    friend Bird* engine::make<Bird>();
    Bird() = default;
};
