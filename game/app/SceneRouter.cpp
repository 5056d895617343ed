#include "app/SceneRouter.h"

#include <array>
#include <cstddef>

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "hud/HUD.h"
#include "level/BaseGameScene.h"
#include "level/GameLevel2Scene.h"
#include "level/GameLevel3Scene.h"
#include "level/GameLevel4Scene.h"
#include "level/GameLevel5Scene.h"
#include "screens/GameFinishScene.h"
#include "screens/GameMenuScene.h"
#include "screens/GameOverScene.h"
#include "services/LanterraAudioPlayer.h"

namespace {

// The scene of each level, level 1 first.
constexpr std::array<engine::Scene* (*)(), 5> kLevelScenes = {
    &BaseGameScene::createScene,   &GameLevel2Scene::createScene, &GameLevel3Scene::createScene,
    &GameLevel4Scene::createScene, &GameLevel5Scene::createScene,
};

}  // namespace

engine::Scene* SceneRouter::levelScene(int level) {
    if (level < 1 || level > static_cast<int>(kLevelScenes.size())) return nullptr;
    engine::Scene* scene = kLevelScenes[static_cast<std::size_t>(level - 1)]();
    if (scene) HUD::create(scene);
    return scene;
}

void SceneRouter::goToNextStage() {
    auto& runtime = engine::Runtime::instance();
    runtime.events().removeAllListeners();
    engine::Scene* scene = levelScene(GameData::Level);
    if (!scene) scene = GameFinishScene::createScene();
    runtime.replaceSceneWithFade(scene, kFade);
}

void SceneRouter::restartStage() {
    GameData::Heart -= 1;
    GameData::Life = 5;
    GameData::Fever = 0;
    GameData::totalScore = 0;
    GameData::totalCombo = 0;
    goToNextStage();
    GameData::saveData();
}

void SceneRouter::goToGameOverStage() {
    auto& runtime = engine::Runtime::instance();
    runtime.events().removeAllListeners();
    runtime.replaceScene(GameOverScene::createScene());
}

void SceneRouter::goToMenu() {
    auto& runtime = engine::Runtime::instance();
    runtime.events().removeAllListeners();
    GameData::reset();
    runtime.replaceSceneWithFade(GameMenuScene::createScene(), kFade);
}

void SceneRouter::resetAllStage() {
    auto& runtime = engine::Runtime::instance();
    runtime.events().removeAllListeners();
    LanterraAudioPlayer::getInstance()->stopBackgroundMusic();
    GameData::reset();
    engine::Scene* scene = BaseGameScene::createScene();
    runtime.replaceSceneWithFade(scene, kFade);
    HUD::create(scene);
}
