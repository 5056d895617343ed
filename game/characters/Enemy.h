#pragma once
// A character whose escape past the bottom of the screen costs the girl a life.

#include "characters/Enity.h"

class Enemy : public Enity {
public:
    /// The bottom-edge check, run after the character has moved: below the bottom of the
    /// visible area it is removed at once, flagged dead and takes one life.
    void update(float dt) override;

protected:
    Enemy() = default;
};
