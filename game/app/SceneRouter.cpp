/*
 * Builds the scene for each step of the game and hands it to the runtime. The routes clear the
 * event listeners first, bring GameData to the state the new scene should start from, and switch
 * only when a scene was built. GameData::Level decides what goToNextStage() opens, so callers set
 * it beforehand.
 */
#include "app/SceneRouter.h"

#include <cstddef>

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "app/GameParts.h"

engine::Scene* SceneRouter::levelScene(int level) {
    const GameParts& parts = GameParts::installed();
    if (level < 1 || level > static_cast<int>(parts.levels.size())) return nullptr;
    // Levels count from 1 and the list from 0: level 3 is parts.levels[2].
    engine::Scene* scene = GameParts::build(parts.levels[static_cast<std::size_t>(level - 1)]);
    if (scene && parts.addHud) parts.addHud(scene);
    return scene;
}

void SceneRouter::goToNextStage() {
    auto& runtime = engine::Runtime::instance();
    runtime.events().removeAllListeners();
    engine::Scene* scene = levelScene(GameData::Level);
    // Past the last installed level levelScene() gives null, and the final screen takes its place.
    if (!scene) scene = GameParts::build(GameParts::installed().finish);
    if (scene) runtime.replaceSceneWithFade(scene, kFade);
}

void SceneRouter::restartStage() {
    GameData::Heart -= 1;
    GameData::Life = 5;
    GameData::Fever = 0;
    GameData::totalScore = 0;
    GameData::totalCombo = 0;
    // Level is left alone, so this builds the level just lost.
    goToNextStage();
    GameData::saveData();
}

void SceneRouter::goToGameOverStage() {
    auto& runtime = engine::Runtime::instance();
    runtime.events().removeAllListeners();
    if (engine::Scene* scene = GameParts::build(GameParts::installed().gameOver)) runtime.replaceScene(scene);
}

void SceneRouter::goToMenu() {
    auto& runtime = engine::Runtime::instance();
    runtime.events().removeAllListeners();
    GameData::reset();
    if (engine::Scene* scene = GameParts::build(GameParts::installed().menu))
        runtime.replaceSceneWithFade(scene, kFade);
}

void SceneRouter::resetAllStage() {
    auto& runtime = engine::Runtime::instance();
    runtime.events().removeAllListeners();
    const GameParts& parts = GameParts::installed();
    GameParts::call(parts.stopMusic);
    GameData::reset();
    engine::Scene* scene = GameParts::build(parts.levels[0]);
    if (!scene) return;
    runtime.replaceSceneWithFade(scene, kFade);
    if (parts.addHud) parts.addHud(scene);
}
