#include "characters/Hunter.h"

#include <string>

#include "app/GameData.h"
#include "characters/Death.h"
#include "characters/Idle.h"
#include "characters/Walk.h"
#include "level/LevelFrames.h"

float Hunter::speed = 400;

Hunter::Hunter() : stateMachine(std::make_unique<StateMachine<Hunter>>(this)) {}

Hunter::~Hunter() = default;

Hunter* Hunter::create(engine::Node* parent) {
    auto* self = engine::make<Hunter>();
    if (!self->initWithSpriteFrameName(LevelFrames::firstPresent("sister_walk_", 4))) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 2);
    return self;
}

void Hunter::initOptions() {
    Enity::initOptions();
    setScale(1.5f, 1.2f);
    auto& cache = engine::SpriteFrameCache::instance();
    for (int i = 1; i <= 4; ++i)
        walkFrames.pushBack(cache.getSpriteFrameByName("sister_walk_" + std::to_string(i) + ".png"));
    walk();
}

void Hunter::walk() {
    stateMachine->setCurrentState(Walk::Instance());
}

void Hunter::stop() {
    stateMachine->setCurrentState(Idle::Instance());
}

void Hunter::death() {
    stateMachine->setCurrentState(Death::Instance());
    Enity::death();
    GameData::ruinLife(1);
}

void Hunter::update(float dt) {
    setPosition(getPositionX(), getPositionY() - speed * dt);
    Ally::update(dt);
}
