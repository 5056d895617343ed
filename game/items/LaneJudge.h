#pragma once
// What a bullseye asks when its inner target is tapped: the level layer judges the tap zone
// against whatever walks or lies over it. The HUD hands each bullseye the level it serves.

namespace engine {
class Node;
}

class LaneJudge {
public:
    /// Judges a tap on zone, a bullseye's inner target.
    virtual void checkIfenemyOnTap(engine::Node* zone) = 0;

protected:
    LaneJudge() = default;
    LaneJudge(const LaneJudge&) = default;
    LaneJudge& operator=(const LaneJudge&) = default;
    ~LaneJudge() = default;
};
