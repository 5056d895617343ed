#pragma once
// The bat: a fast enemy of the last level.

#include <memory>

#include <engine/Engine.h>

#include "characters/Enemy.h"
#include "characters/StateMachine.h"

class Bat final : public Enemy {
public:
    /// Falling speed of every bat, design units per second (500 at start; set per level and mode).
    static float speed;

    /// Makes a bat from its first walk frame, sets it walking and adds it to parent at
    /// z-order 4. Null when the frame is missing.
    static Bat* create(engine::Node* parent);

    void initOptions() override;
    void stop() override;
    void walk() override;
    /// Shows the death frame and flies away.
    void death() override;
    /// Descends at speed, then the bottom-edge check.
    void update(float dt) override;

    engine::RefVector<engine::SpriteFrame> getWalkFrame() const { return walkFrames; }

    ~Bat() override;

private:
    friend Bat* engine::make<Bat>();
    Bat();

    engine::RefVector<engine::SpriteFrame> walkFrames;
    std::unique_ptr<StateMachine<Bat>> stateMachine;
};
