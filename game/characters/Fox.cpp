#include "characters/Fox.h"

#include <string>

#include <engine/Runtime.h>
#include <engine/SpriteFrameCache.h>

#include "characters/Death.h"
#include "characters/Stop.h"
#include "characters/Walk.h"

float Fox::speed = 300;

Fox::Fox() : stateMachine(std::make_unique<StateMachine<Fox>>(this)) {}

Fox::~Fox() = default;

Fox* Fox::create(engine::Node* parent) {
    auto* self = engine::make<Fox>();
    // A sheet short of frames: the first walk frame it has (none: no fox).
    std::string first = "fox_walk_" + std::to_string(1) + ".png";
    for (int i = 6; i >= 1; --i)
        if (const std::string name = "fox_walk_" + std::to_string(i) + ".png";
            engine::SpriteFrameCache::instance().hasSpriteFrame(name))
            first = name;
    if (!self->initWithSpriteFrameName(first)) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 3);
    return self;
}

void Fox::initOptions() {
    Enity::initOptions();
    setScale(1.8f, 1.6f);
    auto& cache = engine::SpriteFrameCache::instance();
    for (int i = 1; i <= 6; ++i)
        walkFrames.pushBack(cache.getSpriteFrameByName("fox_walk_" + std::to_string(i) + ".png"));
    for (int i = 1; i <= 2; ++i)
        hurtFrames.pushBack(cache.getSpriteFrameByName("fox_hurt_" + std::to_string(i) + ".png"));
    walk();
}

void Fox::walk() {
    stateMachine->setCurrentState(Walk::Instance());
}

void Fox::stop() {
    stateMachine->setCurrentState(Stop::Instance());
}

void Fox::death() {
    if (extraLives >= 1) {
        // The first hit only throws the fox back up the path; it stays in play, and
        // stopping all its actions (a second hit) also cancels the call-back below.
        --extraLives;
        stop();
        unscheduleUpdate();
        const float up = 0.3f * engine::Runtime::instance().getDesignSize().height;
        runAction(engine::Sequence::create(
            {engine::MoveTo::create(0.3f, engine::Vec2(getPositionX(), getPositionY() + up)),
             engine::CallFunc::create([this] {
                 scheduleUpdate();
                 walk();
             })}));
        return;
    }
    stateMachine->setCurrentState(Death::Instance());
    Enity::death();
}

void Fox::update(float dt) {
    setPosition(getPositionX(), getPositionY() - speed * dt);
    Enemy::update(dt);
}
