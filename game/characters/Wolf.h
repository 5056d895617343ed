#pragma once
// The wolf: the plain enemy of every level.

#include <memory>

#include <engine/Engine.h>

#include "characters/Enemy.h"
#include "characters/StateMachine.h"

class Wolf final : public Enemy {
public:
    /// Falling speed of every wolf, design units per second (300 at start; set per level and mode).
    static float speed;

    /// Makes a wolf from its first walk frame, sets it walking and adds it to parent at
    /// z-order 3. Null when the frame is missing.
    static Wolf* create(engine::Node* parent);

    void initOptions() override;
    void stop() override;
    void walk() override;
    /// Shows the death frame and flies away.
    void death() override;
    /// Descends at speed, then the bottom-edge check.
    void update(float dt) override;

    engine::RefVector<engine::SpriteFrame> getWalkFrame() const { return walkFrames; }

    ~Wolf() override;

private:
    friend Wolf* engine::make<Wolf>();
    Wolf();

    engine::RefVector<engine::SpriteFrame> walkFrames;
    std::unique_ptr<StateMachine<Wolf>> stateMachine;
};
