#include "characters/Wolf.h"

#include <string>

#include "characters/Death.h"
#include "characters/Idle.h"
#include "characters/Walk.h"
#include "level/LevelFrames.h"

float Wolf::speed = 300;

Wolf::Wolf() : stateMachine(std::make_unique<StateMachine<Wolf>>(this)) {}

Wolf::~Wolf() = default;

Wolf* Wolf::create(engine::Node* parent) {
    auto* self = engine::make<Wolf>();
    if (!self->initWithSpriteFrameName(LevelFrames::firstPresent("wolf_walk_", 4))) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 3);
    return self;
}

void Wolf::initOptions() {
    Enity::initOptions();
    setScale(1.1f, 1.0f);
    auto& cache = engine::SpriteFrameCache::instance();
    for (int i = 1; i <= 4; ++i)
        walkFrames.pushBack(cache.getSpriteFrameByName("wolf_walk_" + std::to_string(i) + ".png"));
    walk();
}

void Wolf::walk() {
    stateMachine->setCurrentState(Walk::Instance());
}

void Wolf::stop() {
    stateMachine->setCurrentState(Idle::Instance());
}

void Wolf::death() {
    stateMachine->setCurrentState(Death::Instance());
    Enity::death();
}

void Wolf::update(float dt) {
    setPosition(getPositionX(), getPositionY() - speed * dt);
    Enemy::update(dt);
}
