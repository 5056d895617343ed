#pragma once
// The level's progress: a vertical bar on the right edge whose small head of the girl climbs
// from its bottom to its top in the time the level's scroll takes.

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Sprite.h>

class DistanceBar : public engine::Sprite {
public:
    static constexpr int kClimbTag = 15;

    /// The bar ("distanceBar.png") with the head at its bottom, added to layer at z-order 10.
    /// Null when the picture is missing.
    static DistanceBar* create(engine::Node* layer);

    void initOptions();
    /// The head climbs to the top in GameData::timeLimit seconds.
    void start();
    /// The head stops where it is.
    void stop();
    /// The head goes back to the bottom.
    void reset();

    engine::Sprite* getHead() const { return head; }

private:
    friend DistanceBar* engine::make<DistanceBar>();
    DistanceBar() = default;

    engine::Sprite* head = nullptr;
};
