#pragma once
// The base of the pick-up items: it falls at 300 design units a second while it is in the
// running scene, and leaves the scene when it is taken or passes the bottom of the screen.

#include <engine/Sprite.h>

class Item : public engine::Sprite {
public:
    /// Falling speed 300, not yet taken.
    virtual void initOptions();
    /// Takes the item: flags it and removes it from its parent. Derived items apply their
    /// effect first.
    virtual void get();
    /// True once taken or lost past the bottom edge.
    virtual bool isDisappear();

    /// Falls by moveSpeed * dt; below the bottom of the visible area it is removed and
    /// flagged, at no cost.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    float getMoveSpeed() const { return moveSpeed; }

protected:
    Item() = default;

    float moveSpeed = 0;
    bool disappeared = false;
};
