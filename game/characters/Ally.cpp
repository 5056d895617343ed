/*
 * Takes an ally out of play once it has sunk below the screen.
 */
#include "characters/Ally.h"

#include <cmath>

void Ally::update(float) {
    engine::Node* parent = getParent();
    // With the parent at y -500, an ally at 500 stays and one at 499 goes.
    if (!parent || getPositionY() >= std::abs(parent->getPositionY())) return;
    removeFromParentAndCleanup(true);
    deathFlag = true;
}
