#pragma once
// Level 3: foxes join the wolves and hunters. A later step can bring the opening phase back
// (five more opening steps at the later cadence), and a pair is two foxes one time in four.

#include <engine/Action.h>
#include <engine/Scene.h>

#include "level/GameLevel2Scene.h"

class GameLevel3Scene : public GameLevel2Scene {
public:
    /// A new scene holding a new level-3 layer at z-order 0.
    static engine::Scene* createScene();
    /// A new level-3 layer, named "GameScene_NAME" and set up. Null on failure.
    static GameLevel3Scene* create();

    /// Level 1's set-up (level 2's block is skipped, so the hunters keep the speed level 2
    /// gave them), then the duration, both delays and the wolf and fox speeds by mode.
    void initOptions() override;
    /// One spawn step: an item draw, then foxes, hunters and wolves.
    void handleEnemyState() override;

    ~GameLevel3Scene() override;

protected:
    GameLevel3Scene() = default;

private:
    friend GameLevel3Scene* engine::make<GameLevel3Scene>();
};
