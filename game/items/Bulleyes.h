#pragma once
// One of the four bullseye targets along the bottom of the screen. Its inner target is what
// the player hits: a touch on it asks the level it serves which character or item is over it
// (the HUD hands it that level), shows
// the pressed frame, a small burst and a bomb thrown from the girl. The HUD lays the
// bullseyes out and slides them away when the level ends.

#include <engine/Action.h>
#include <engine/Input.h>
#include <engine/Math.h>
#include <engine/Node.h>
#include <engine/Sprite.h>

#include "items/LaneJudge.h"

class Bulleyes : public engine::Sprite {
public:
    /// A bullseye sized to 22 % of the screen's width and 30 % of its height, taking touches.
    /// The parent is not used: the caller adds it. Null when "redNu_1.png" is missing.
    static Bulleyes* create(engine::Node* parent);

    /// Sizes the bullseye and builds its inner target near its top.
    void initOptions();
    /// Installs the swallowing one-touch listener on the inner target.
    void addEvent();
    /// Throws the bomb from the girl's spot to this bullseye (a picture only: it hits nothing).
    void initBullet();
    /// Slides the bullseye up (true) or down (false) by 1.1 of its height over 0.3 s, from
    /// wherever it stands.
    void enable(bool on);

    /// Shows the target at rest (a touch that ended while the game was paused never reached
    /// the target's listener).
    void showRest();

    /// The level whose characters and items a tap on the inner target is judged against; null
    /// (the default) judges nothing.
    void serve(LaneJudge* level) { judge = level; }

    /// The inner target: the touch area and the zone the level judges.
    engine::Sprite* getTarget() const { return target; }
    /// The inner target's centre in world (screen) space.
    engine::Vec2 getTargetCentre() const;

private:
    friend Bulleyes* engine::make<Bulleyes>();
    Bulleyes() = default;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    engine::Sprite* target = nullptr;
    LaneJudge* judge = nullptr;
};
