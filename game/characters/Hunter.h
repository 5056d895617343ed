#pragma once
// The hunter (drawn with the "sister" frames): an ally; tapping it costs a life.

#include <engine/Ref.h>

#include "characters/Ally.h"
#include "characters/Walker.h"

class Hunter final : public Walker<Hunter, Ally> {
public:
    /// Falling speed of every hunter, design units per second (400 at start; set per level and mode).
    static float speed;
    static constexpr WalkerTraits kTraits{"sister_walk_%d.png", 4, 1.5f, 1.2f, 2};

    /// Flies away like a hit enemy, and the tap costs the girl one life.
    void death() override;

private:
    friend Hunter* engine::make<Hunter>();
    Hunter() = default;
};
