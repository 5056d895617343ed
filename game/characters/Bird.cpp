#include "characters/Bird.h"

#include <string>

#include "app/GameData.h"
#include "characters/Death.h"
#include "characters/Idle.h"
#include "characters/Walk.h"
#include "level/LevelFrames.h"

float Bird::speed = 400;

Bird::Bird() : stateMachine(std::make_unique<StateMachine<Bird>>(this)) {}

Bird::~Bird() = default;

Bird* Bird::create(engine::Node* parent) {
    auto* self = engine::make<Bird>();
    if (!self->initWithSpriteFrameName(LevelFrames::firstPresent("bird_walk_", 8))) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 10);
    return self;
}

void Bird::initOptions() {
    Enity::initOptions();
    setScale(2.0f, 1.5f);
    auto& cache = engine::SpriteFrameCache::instance();
    for (int i = 1; i <= 8; ++i)
        walkFrames.pushBack(cache.getSpriteFrameByName("bird_walk_" + std::to_string(i) + ".png"));
    walk();
}

void Bird::walk() {
    stateMachine->setCurrentState(Walk::Instance());
}

void Bird::stop() {
    stateMachine->setCurrentState(Idle::Instance());
}

void Bird::death() {
    stateMachine->setCurrentState(Death::Instance());
    Enity::death();
    GameData::ruinLife(1);
}

void Bird::update(float dt) {
    setPosition(getPositionX(), getPositionY() - speed * dt);
    Ally::update(dt);
}
