/*
 * Tunes level 4 on top of level 3's set-up and hands its own tables of kinds to level 2's
 * spawnStep.
 */
#include "level/GameLevel4Scene.h"

#include <engine/Log.h>

#include "app/GameData.h"

namespace {

using Kind = GameLevel2Scene::Kind;

Kind opening(int draw) {
    return draw % 2 != 0 ? Kind::Bird : Kind::Fox;
}

// 1 to 21: a bird 5 times, a fox 11 times, a hunter 5 times.
Kind single(int draw) {
    // Multiples of 4 must go first, or the parity test would turn them into hunters: 8 gives a
    // bird, 6 a hunter.
    if (draw % 4 == 0) return Kind::Bird;
    return draw % 2 != 0 ? Kind::Fox : Kind::Hunter;
}

Kind pair(int draw) {
    return draw % 4 == 0 ? Kind::Fox : Kind::Wolf;
}

}  // namespace

engine::Scene* GameLevel4Scene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (GameLevel4Scene* layer = create()) scene->addChild(layer);
    return scene;
}

GameLevel4Scene* GameLevel4Scene::create() {
    auto* layer = engine::make<GameLevel4Scene>();
    return layer->init() ? layer : nullptr;
}

// As on level 3, the wolves' speed stays what the next level's set-up wrote.
GameLevel4Scene::~GameLevel4Scene() {
    engine::Log::debug("GameScene", "Delete gamelevel 4");
}

void GameLevel4Scene::initOptions() {
    GameLevel3Scene::initOptions();
    // Runs after level 3's block and overrides it. Both delays repeat level 3's values in every
    // mode, so only the duration really changes, in mode 1 from 45 to 50; the wolf and fox speeds
    // stay as level 3 set them.
    switch (GameData::Mode) {
        case 0:
            GameData::timeLimit = 45;
            GameData::delayWave2 = 0.8f;
            GameData::delayWave1 = 0.8f;
            break;
        case 1:
            GameData::timeLimit = 50;
            GameData::delayWave2 = 0.6f;
            GameData::delayWave1 = 0.8f;
            break;
        case 2:
            GameData::timeLimit = 55;
            GameData::delayWave2 = 0.6f;
            GameData::delayWave1 = 0.8f;
            break;
        default:
            break;
    }
}

void GameLevel4Scene::handleEnemyState() {
    // The 21 is the range the single table's odds are counted over; another bound changes the mix.
    static constexpr SpawnRules kRules{opening, 21, single, pair, true, false};
    spawnStep(kRules);
}
