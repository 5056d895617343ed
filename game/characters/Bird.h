#pragma once
// The bird: a fast ally; tapping it costs the girl a life.

#include <memory>

#include <engine/Engine.h>

#include "characters/Ally.h"
#include "characters/StateMachine.h"

class Bird final : public Ally {
public:
    /// Falling speed of every bird, design units per second (400, never changed).
    static float speed;

    /// Makes a bird from its first walk frame, sets it walking and adds it to parent at
    /// z-order 10. Null when the frame is missing.
    static Bird* create(engine::Node* parent);

    void initOptions() override;
    void stop() override;
    void walk() override;
    /// Flies away like a hit enemy, and the tap costs the girl one life.
    void death() override;
    /// Descends at speed, then the bottom-edge check.
    void update(float dt) override;

    engine::RefVector<engine::SpriteFrame> getWalkFrame() const { return walkFrames; }

    ~Bird() override;

private:
    friend Bird* engine::make<Bird>();
    Bird();

    engine::RefVector<engine::SpriteFrame> walkFrames;
    std::unique_ptr<StateMachine<Bird>> stateMachine;
};
