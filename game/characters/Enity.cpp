/*
 * Holds what the characters share: the death flag, the fly-away of a killed one, and the per-frame
 * update that is switched on and off as the sprite enters and leaves the scene.
 */
#include "characters/Enity.h"

#include <engine/Action.h>
#include <engine/Math.h>
#include <engine/Random.h>
#include <engine/Runtime.h>
#include <engine/Sprite.h>

void Enity::initOptions() {
    deathFlag = false;
}

void Enity::death() {
    deathFlag = true;
    const engine::Size design = engine::Runtime::instance().getDesignSize();
    const float x = static_cast<float>(engine::Random::integer(0, static_cast<int>(design.width)));
    const float y = getPositionY() + design.height;
    // The target is fixed at the moment of death: from y 300 on a design 1000 high, the sprite
    // flies to 1300. Removal must stay last, or the flight would be cut short.
    runAction(engine::Sequence::create({engine::DelayTime::create(0.05f),
                                        engine::MoveTo::create(0.25f, engine::Vec2(x, y)),
                                        engine::RemoveSelf::create(true)}));
}

bool Enity::isDeath() {
    return deathFlag;
}

void Enity::onEnter() {
    engine::Sprite::onEnter();
    scheduleUpdate();
}

void Enity::onExit() {
    engine::Sprite::onExit();
    unscheduleUpdate();
}
