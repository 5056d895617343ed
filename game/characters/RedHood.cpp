/*
 * Builds the girl from sprite frames and turns each of walk(), stop() and death() into a shared
 * state object handed to her machine, which applies it at once. The frame lists are filled in
 * initOptions(), so that has to run before a state asks for them through the getters.
 */
#include "characters/RedHood.h"

#include <string>

#include <engine/Log.h>
#include <engine/Runtime.h>
#include <engine/SpriteFrameCache.h>

#include "characters/Death.h"
#include "characters/Idle.h"
#include "characters/Walk.h"

RedHood::RedHood() : stateMachine(std::make_unique<StateMachine<RedHood>>(this)) {}

RedHood::~RedHood() = default;

RedHood* RedHood::create(engine::Node* parent) {
    auto* self = engine::make<RedHood>();
    if (!self->initWithSpriteFrameName("redhood_walk_1.png")) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 10);
    return self;
}

void RedHood::initOptions() {
    const engine::Size design = engine::Runtime::instance().getDesignSize();
    const engine::Size picture = getContentSize();
    // She covers a fifth of the screen on both axes; a picture without size keeps scale 1.
    double scale = 1.0;
    if (picture.width > 0 && picture.height > 0) {
        const double sx = 0.2 * design.width / picture.width;
        const double sy = 0.2 * design.height / picture.height;
        // The larger factor wins, so both axes reach a fifth and one may exceed it. On a 1000 by
        // 2000 design a 200 by 200 picture gives sx 1 and sy 2; scale 2 makes it 400 by 400.
        scale = sx < sy ? sy : sx;
    }
    engine::Log::debug("RedHood", "%f", scale);
    setScale(static_cast<float>(scale));
    setPosition(0.5f * design.width, 0.1f * design.height);
    auto& cache = engine::SpriteFrameCache::instance();
    for (int i = 1; i <= 4; ++i) {
        walkFrames.pushBack(cache.getSpriteFrameByName("redhood_walk_" + std::to_string(i) + ".png"));
        hurtFrames.pushBack(cache.getSpriteFrameByName("redhood_hurt_" + std::to_string(i) + ".png"));
    }
}

void RedHood::walk() {
    stateMachine->setCurrentState(Walk::Instance());
}

void RedHood::stop() {
    stateMachine->setCurrentState(Idle::Instance());
}

void RedHood::death() {
    stateMachine->setCurrentState(Death::Instance());
}

void RedHood::update(float) {}
