#include "characters/Bat.h"

#include <string>

#include "characters/Death.h"
#include "characters/Idle.h"
#include "characters/Walk.h"
#include "level/LevelFrames.h"

float Bat::speed = 500;

Bat::Bat() : stateMachine(std::make_unique<StateMachine<Bat>>(this)) {}

Bat::~Bat() = default;

Bat* Bat::create(engine::Node* parent) {
    auto* self = engine::make<Bat>();
    if (!self->initWithSpriteFrameName(LevelFrames::firstPresent("bat_walk_", 6))) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 4);
    return self;
}

void Bat::initOptions() {
    Enity::initOptions();
    setScale(2.0f, 1.6f);
    auto& cache = engine::SpriteFrameCache::instance();
    for (int i = 1; i <= 6; ++i)
        walkFrames.pushBack(cache.getSpriteFrameByName("bat_walk_" + std::to_string(i) + ".png"));
    walk();
}

void Bat::walk() {
    stateMachine->setCurrentState(Walk::Instance());
}

void Bat::stop() {
    stateMachine->setCurrentState(Idle::Instance());
}

void Bat::death() {
    stateMachine->setCurrentState(Death::Instance());
    Enity::death();
}

void Bat::update(float dt) {
    setPosition(getPositionX(), getPositionY() - speed * dt);
    Enemy::update(dt);
}
