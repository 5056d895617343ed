#pragma once
// Level 2, and the base of levels 3 to 5: allies (hunters) walk among the wolves and items fall
// down the path. Spawning ends earlier than on level 1, at Y >= M - 1.6 H, and from then on a
// step makes neither an item nor a character. Each later level only changes its set-up and
// the tables by which its spawn step picks the kinds, through the shared spawn step here.

#include <engine/Action.h>
#include <engine/Scene.h>

#include "characters/Enity.h"
#include "level/BaseGameScene.h"

class GameLevel2Scene : public BaseGameScene {
public:
    enum class Kind { Wolf, Fox, Bat, Bird, Hunter };

    /// What a level's spawn step makes. The draws are uniform integers, both bounds included.
    struct SpawnRules {
        /// Opening steps: the kind for a draw from 0 to 10.
        Kind (*opening)(int draw);
        /// Single steps: the kind for a draw from 1 to singleDraws.
        int singleDraws;
        Kind (*single)(int draw);
        /// Pair steps: the one kind of both for a draw from 1 to 20; null: two wolves, no draw.
        Kind (*pair)(int draw);
        /// A later step whose 1-to-10 draw is 5 or 10 brings the opening phase back.
        bool openingReturns;
        /// A pair draw of 5 or 10 brings the opening phase back too.
        bool pairReturnsOpening;
    };

    /// A new scene holding a new level-2 layer at z-order 0.
    static engine::Scene* createScene();
    /// A new level-2 layer, named "GameScene_NAME" and set up. Null on failure.
    static GameLevel2Scene* create();

    /// Level 1's set-up, then the level's duration, the later spawn delay and the hunters'
    /// speed by mode.
    void initOptions() override;
    /// One spawn step: an item draw, then wolves and hunters.
    void handleEnemyState() override;
    /// Three draws in 20 make an item (a potion or a lightning, even odds) in a random lane
    /// at Y + 1.1 H; returns whether one was made.
    virtual bool initItem();
    /// Drops spent items, then level 1's update (dead characters, completion).
    void update(float dt) override;

    ~GameLevel2Scene() override;

protected:
    GameLevel2Scene() = default;

    /// The spawn step of levels 2 to 5 under the given rules.
    void spawnStep(const SpawnRules& rules);
    /// Makes a character of that kind on this layer (not yet placed or listed).
    Enity* makeCharacter(Kind kind);

private:
    friend GameLevel2Scene* engine::make<GameLevel2Scene>();
};
