#include "characters/Enemy.h"

#include <cmath>

#include "app/GameData.h"

void Enemy::update(float) {
    engine::Node* parent = getParent();
    if (!parent || getPositionY() >= std::abs(parent->getPositionY())) return;
    // One already killed (flying away) has been paid for by the tap; it costs nothing more.
    const bool escaped = !deathFlag;
    removeFromParentAndCleanup(true);
    deathFlag = true;
    if (escaped) GameData::ruinLife(1);
}
