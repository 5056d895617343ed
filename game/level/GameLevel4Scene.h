#pragma once
// Level 4: birds (allies) open the level with foxes; single steps bring birds, foxes and
// hunters, pairs are wolves or foxes as on level 3.

#include <engine/Action.h>
#include <engine/Scene.h>

#include "level/GameLevel3Scene.h"

class GameLevel4Scene : public GameLevel3Scene {
public:
    /// A new scene holding a new level-4 layer at z-order 0.
    static engine::Scene* createScene();
    /// A new level-4 layer, named "GameScene_NAME" and set up. Null on failure.
    static GameLevel4Scene* create();

    /// Level 3's whole set-up, then the duration and both delays by mode.
    void initOptions() override;
    /// One spawn step: an item draw, then birds, foxes, hunters and wolves.
    void handleEnemyState() override;

    ~GameLevel4Scene() override;

protected:
    GameLevel4Scene() = default;

private:
    friend GameLevel4Scene* engine::make<GameLevel4Scene>();
};
