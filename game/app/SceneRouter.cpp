#include "app/SceneRouter.h"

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

engine::Scene* levelLayerScene(int level) {
    switch (level) {
        case 1:
            return BaseGameScene::createScene();
        case 2:
            return GameLevel2Scene::createScene();
        case 3:
            return GameLevel3Scene::createScene();
        case 4:
            return GameLevel4Scene::createScene();
        case 5:
            return GameLevel5Scene::createScene();
        default:
            return nullptr;
    }
}

}  // namespace

engine::Scene* SceneRouter::levelScene(int level) {
    engine::Scene* scene = levelLayerScene(level);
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
