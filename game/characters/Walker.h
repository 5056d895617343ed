#pragma once
// The shape shared by the characters that only walk down the path (the wolf, the bat, the
// bird and the hunter): made from the first of its walk frames, scaled, put at its z-order,
// set walking at once and moved down at its class's speed every frame. Each class gives its
// traits row and its static speed; Base (Enemy or Ally) decides what leaving the bottom of
// the screen costs.

#include <cstdio>
#include <memory>
#include <string>

#include <engine/Node.h>
#include <engine/SpriteFrame.h>
#include <engine/SpriteFrameCache.h>

#include "characters/Death.h"
#include "characters/Idle.h"
#include "characters/StateMachine.h"
#include "characters/Walk.h"

/// What sets one walking character apart from another.
struct WalkerTraits {
    const char* walkFrames;  ///< the walk frames' names as a printf format, numbered from 1
    int frameCount;
    float scaleX;
    float scaleY;
    int zOrder;  ///< in the parent it is added to
};

template <class Self, class Base>
class Walker : public Base {
public:
    /// Makes the character from its first walk frame (or the first of them a sheet short of
    /// frames has), sets it walking and adds it to parent at its z-order. Null when it has none.
    static Self* create(engine::Node* parent) {
        auto* self = engine::make<Self>();
        if (!self->initWithSpriteFrameName(firstPresentFrame())) return nullptr;
        self->initOptions();
        if (parent) parent->addChild(self, Self::kTraits.zOrder);
        return self;
    }

    void initOptions() override {
        Enity::initOptions();
        this->setScale(Self::kTraits.scaleX, Self::kTraits.scaleY);
        auto& cache = engine::SpriteFrameCache::instance();
        for (int i = 1; i <= Self::kTraits.frameCount; ++i)
            walkFrames.pushBack(cache.getSpriteFrameByName(frameName(i)));
        walk();
    }
    void walk() override { stateMachine->setCurrentState(Walk::Instance()); }
    void stop() override { stateMachine->setCurrentState(Idle::Instance()); }
    /// Shows the death frame and flies away.
    void death() override {
        stateMachine->setCurrentState(Death::Instance());
        Enity::death();
    }
    /// Descends at speed, then the bottom-edge check.
    void update(float dt) override {
        this->setPosition(this->getPositionX(), this->getPositionY() - Self::speed * dt);
        Base::update(dt);
    }

    engine::RefVector<engine::SpriteFrame> getWalkFrame() const { return walkFrames; }

protected:
    Walker() : stateMachine(std::make_unique<StateMachine<Self>>(this)) {}

private:
    static std::string frameName(int i) {
        char name[64];
        std::snprintf(name, sizeof name, Self::kTraits.walkFrames, i);
        return name;
    }

    static std::string firstPresentFrame() {
        const auto& cache = engine::SpriteFrameCache::instance();
        for (int i = 1; i <= Self::kTraits.frameCount; ++i)
            if (cache.hasSpriteFrame(frameName(i))) return frameName(i);
        return frameName(1);
    }

    engine::RefVector<engine::SpriteFrame> walkFrames;
    std::unique_ptr<StateMachine<Self>> stateMachine;
};
