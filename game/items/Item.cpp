/*
 * Moves the item down by speed times elapsed time while it is in the running scene, and flags it
 * as gone when taken or lost.
 */
#include "items/Item.h"

#include <cmath>

void Item::initOptions() {
    moveSpeed = 300;
    disappeared = false;
}

void Item::get() {
    disappeared = true;
    removeFromParentAndCleanup(true);
}

bool Item::isDisappear() {
    return disappeared;
}

void Item::update(float dt) {
    setPosition(getPositionX(), getPositionY() - moveSpeed * dt);
    engine::Node* parent = getParent();
    // With the parent scrolled to y = -900, the screen's bottom is at 900 in its space, so an item
    // at 899 is lost.
    if (!parent || getPositionY() >= std::abs(parent->getPositionY())) return;
    removeFromParentAndCleanup(true);
    disappeared = true;
}

void Item::onEnter() {
    engine::Sprite::onEnter();
    scheduleUpdate();
}

void Item::onExit() {
    engine::Sprite::onExit();
    unscheduleUpdate();
}
