#pragma once
// The fox: an enemy that survives its first hit, knocked back up the path.

#include <memory>

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/SpriteFrame.h>

#include "characters/Enemy.h"
#include "characters/StateMachine.h"

class Fox final : public Enemy {
public:
    /// Falling speed of every fox, design units per second (300 at start; set per level and mode).
    static float speed;

    /// Makes a fox from its first walk frame, sets it walking and adds it to parent at
    /// z-order 3. Null when the frame is missing.
    static Fox* create(engine::Node* parent);

    void initOptions() override;
    void stop() override;
    void walk() override;
    /// The first hit knocks it back up 0.3 H over 0.3 s, after which it walks on; the
    /// second kills it (a hit during the knock-back kills it at once).
    void death() override;
    /// Descends at speed, then the bottom-edge check.
    void update(float dt) override;

    engine::RefVector<engine::SpriteFrame> getWalkFrame() const { return walkFrames; }
    engine::RefVector<engine::SpriteFrame> getHurtFrame() const { return hurtFrames; }
    /// Hits it can still take before a hit kills it.
    int getExtraLives() const { return extraLives; }

    ~Fox() override;

private:
    friend Fox* engine::make<Fox>();
    Fox();

    engine::RefVector<engine::SpriteFrame> walkFrames;
    engine::RefVector<engine::SpriteFrame> hurtFrames;
    int extraLives = 1;
    std::unique_ptr<StateMachine<Fox>> stateMachine;
};
