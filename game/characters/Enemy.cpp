#include "characters/Enemy.h"

#include <cmath>

#include "app/GameData.h"

void Enemy::update(float) {
    engine::Node* parent = getParent();
    if (!parent || getPositionY() >= std::abs(parent->getPositionY())) return;
    removeFromParentAndCleanup(true);
    deathFlag = true;
    GameData::ruinLife(1);
}
