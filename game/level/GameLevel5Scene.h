#pragma once
// Level 5, the last: birds and bats open the level; single steps bring every kind but the
// wolf, pairs are foxes, bats or wolves, and a pair draw can bring the opening phase back too.

#include <engine/Action.h>
#include <engine/Scene.h>

#include "level/GameLevel4Scene.h"

class GameLevel5Scene final : public GameLevel4Scene {
public:
    /// A new scene holding a new level-5 layer at z-order 0.
    static engine::Scene* createScene();
    /// A new level-5 layer, named "GameScene_NAME" and set up. Null on failure.
    static GameLevel5Scene* create();

    /// Level 4's whole set-up, then the duration, both delays and the bats' speed by mode.
    void initOptions() override;
    /// One spawn step: an item draw, then birds, bats, hunters, foxes and wolves.
    void handleEnemyState() override;

private:
    friend GameLevel5Scene* engine::make<GameLevel5Scene>();
    GameLevel5Scene() = default;
};
