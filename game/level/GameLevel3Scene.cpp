/*
 * Tunes level 3 and chooses its characters, while the spawning itself is level 2's spawnStep fed
 * with the three functions below. The speeds are shared by all wolves or all foxes, not kept per
 * layer, so what the set-up writes outlasts this scene.
 */
#include "level/GameLevel3Scene.h"

#include <engine/Log.h>

#include "app/GameData.h"
#include "characters/Fox.h"
#include "characters/Wolf.h"

namespace {

using Kind = GameLevel2Scene::Kind;

Kind opening(int draw) {
    return draw % 2 != 0 ? Kind::Fox : Kind::Hunter;
}

// Six draws split evenly: 1, 3 and 5 give a hunter, 2, 4 and 6 a fox.
Kind single(int draw) {
    return draw % 2 != 0 ? Kind::Hunter : Kind::Fox;
}

Kind pair(int draw) {
    return draw % 4 == 0 ? Kind::Fox : Kind::Wolf;
}

}  // namespace

engine::Scene* GameLevel3Scene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (GameLevel3Scene* layer = create()) scene->addChild(layer);
    return scene;
}

GameLevel3Scene* GameLevel3Scene::create() {
    auto* layer = engine::make<GameLevel3Scene>();
    return layer->init() ? layer : nullptr;
}

// The wolves' speed is left alone here: the next level has already written its own by the
// time this layer goes, and GameData::reset restores it for a new game.
GameLevel3Scene::~GameLevel3Scene() {
    engine::Log::debug("GameScene", "Delete gamelevel 3");
}

void GameLevel3Scene::initOptions() {
    BaseGameScene::initOptions();
    // Mode 0 leaves Fox::speed as it was; the other two modes write it.
    switch (GameData::Mode) {
        case 0:
            GameData::timeLimit = 40;
            Wolf::speed = 400;
            GameData::delayWave2 = 0.8f;
            GameData::delayWave1 = 0.8f;
            break;
        case 1:
            GameData::timeLimit = 45;
            Wolf::speed = 500;
            Fox::speed = 400;
            GameData::delayWave2 = 0.6f;
            GameData::delayWave1 = 0.8f;
            break;
        case 2:
            GameData::timeLimit = 50;
            Wolf::speed = 550;
            Fox::speed = 500;
            GameData::delayWave2 = 0.6f;
            GameData::delayWave1 = 0.8f;
            break;
        default:
            break;
    }
}

void GameLevel3Scene::handleEnemyState() {
    // The step's own draw of 5 or 10 reopens the opening, twice in ten later steps. A pair draw of
    // 5 or 10 only makes two wolves, as the last flag is false.
    static constexpr SpawnRules kRules{opening, 6, single, pair, true, false};
    spawnStep(kRules);
}
