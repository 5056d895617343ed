#pragma once
// The girl: she stands in the HUD at a fixed point of the screen, walks while the level
// plays, shows the win pose after a won level and the hurt frames when she is hit.

#include <memory>

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/SpriteFrame.h>

#include "characters/Enity.h"
#include "characters/StateMachine.h"

class RedHood final : public Enity {
public:
    /// Makes the girl, scaled to cover a fifth of the screen and placed at (0.5 W, 0.1 H),
    /// standing still, added to parent at z-order 10. Null when her first frame is missing.
    static RedHood* create(engine::Node* parent);

    void initOptions() override;
    void stop() override;
    void walk() override;
    /// Plays the hurt frames once; she is neither removed nor flagged.
    void death() override;
    /// She never moves by herself.
    void update(float dt) override;

    engine::RefVector<engine::SpriteFrame> getWalkFrame() const { return walkFrames; }
    engine::RefVector<engine::SpriteFrame> getHurtFrame() const { return hurtFrames; }

    ~RedHood() override;

private:
    friend RedHood* engine::make<RedHood>();
    RedHood();

    engine::RefVector<engine::SpriteFrame> walkFrames;
    engine::RefVector<engine::SpriteFrame> hurtFrames;
    std::unique_ptr<StateMachine<RedHood>> stateMachine;
};
