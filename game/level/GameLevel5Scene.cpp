/*
 * Tunes level 5 on top of the set-ups of levels 3 and 4 and hands its tables of kinds to level 2's
 * spawnStep.
 */
#include "level/GameLevel5Scene.h"

#include "app/GameData.h"
#include "characters/Bat.h"

namespace {

using Kind = GameLevel2Scene::Kind;

Kind opening(int draw) {
    return draw % 2 != 0 ? Kind::Bird : Kind::Bat;
}

// 1 to 21: a bird 5 times, a hunter 5, a bat 2 (5 and 15) and a fox 9.
Kind single(int draw) {
    // The order settles the overlaps: 20 divides by 4 and 5 but gives a bird, and 10 is even, so
    // it gives a hunter before the bat test.
    if (draw % 4 == 0) return Kind::Bird;
    if (draw % 2 == 0) return Kind::Hunter;
    if (draw % 5 == 0) return Kind::Bat;
    return Kind::Fox;
}

Kind pair(int draw) {
    if (draw % 4 == 0) return Kind::Fox;
    // Only 5, 10 and 15 get here as bats, since 20 is already a fox; wolves keep 12 draws of 20.
    if (draw % 5 == 0) return Kind::Bat;
    return Kind::Wolf;
}

}  // namespace

engine::Scene* GameLevel5Scene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (GameLevel5Scene* layer = create()) scene->addChild(layer);
    return scene;
}

GameLevel5Scene* GameLevel5Scene::create() {
    auto* layer = engine::make<GameLevel5Scene>();
    return layer->init() ? layer : nullptr;
}

void GameLevel5Scene::initOptions() {
    GameLevel4Scene::initOptions();
    switch (GameData::Mode) {
        case 0:
            GameData::timeLimit = 60;
            GameData::delayWave2 = 0.8f;
            GameData::delayWave1 = 0.8f;
            break;
        case 1:
            GameData::timeLimit = 65;
            Bat::speed = 600;
            GameData::delayWave2 = 0.6f;
            GameData::delayWave1 = 0.8f;
            break;
        case 2:
            GameData::timeLimit = 70;
            Bat::speed = 700;
            GameData::delayWave2 = 0.6f;
            GameData::delayWave1 = 0.8f;
            break;
        default:
            break;
    }
}

void GameLevel5Scene::handleEnemyState() {
    // The opening returns on a step draw of 5 or 10, or on a pair draw of 5 or 10, which is also a
    // pair of bats. Together that is 24 later steps in 100.
    static constexpr SpawnRules kRules{opening, 21, single, pair, true, true};
    spawnStep(kRules);
}
