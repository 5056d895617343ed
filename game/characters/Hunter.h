#pragma once
// The hunter (drawn with the "sister" frames): an ally; tapping it costs a life.

#include <memory>

#include <engine/Engine.h>

#include "characters/Ally.h"
#include "characters/StateMachine.h"

class Hunter final : public Ally {
public:
    /// Falling speed of every hunter, design units per second (400 at start; set per level and mode).
    static float speed;

    /// Makes a hunter from its first walk frame, sets it walking and adds it to parent at
    /// z-order 2. Null when the frame is missing.
    static Hunter* create(engine::Node* parent);

    void initOptions() override;
    void stop() override;
    void walk() override;
    /// Flies away like a hit enemy, and the tap costs the girl one life.
    void death() override;
    /// Descends at speed, then the bottom-edge check.
    void update(float dt) override;

    engine::RefVector<engine::SpriteFrame> getWalkFrame() const { return walkFrames; }

    ~Hunter() override;

private:
    friend Hunter* engine::make<Hunter>();
    Hunter();

    engine::RefVector<engine::SpriteFrame> walkFrames;
    std::unique_ptr<StateMachine<Hunter>> stateMachine;
};
