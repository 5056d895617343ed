#pragma once
// A friendly character: it may pass the bottom of the screen freely (tapping it is what
// costs a life, see its death()).

#include "characters/Enity.h"

class Ally : public Enity {
public:
    /// The bottom-edge check, run after the character has moved: below the bottom of the
    /// visible area it is removed at once and flagged dead, at no cost.
    void update(float dt) override;

protected:
    Ally() = default;
};
