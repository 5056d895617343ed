/*
 * Gathers the scene factories and the sound and video hooks into one GameParts value and hands it
 * over whole through GameParts::install.
 */
#include "automation/GameAssembly.h"

#include "app/GameParts.h"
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
#include "services/RewardedVideoCallbacks.h"

void installGameParts() {
    GameParts parts;
    // List order is level order, with BaseGameScene standing first for level 1, so an entry put in
    // the middle shifts every level after it.
    parts.levels = {
        &BaseGameScene::createScene,   &GameLevel2Scene::createScene, &GameLevel3Scene::createScene,
        &GameLevel4Scene::createScene, &GameLevel5Scene::createScene,
    };
    parts.addHud = [](engine::Scene* level) { HUD::create(level); };
    parts.menu = &GameMenuScene::createScene;
    parts.gameOver = &GameOverScene::createScene;
    parts.finish = &GameFinishScene::createScene;
    // The sound hooks look the player up when they run, so installing the parts does not itself
    // call getInstance.
    parts.preloadSounds = [] { LanterraAudioPlayer::getInstance()->preLoadAudio(); };
    parts.pauseMusic = [] { LanterraAudioPlayer::getInstance()->pauseBackgroundMusic(); };
    parts.resumeMusic = [] { LanterraAudioPlayer::getInstance()->resumeBackgroundMusic(); };
    parts.stopMusic = [] { LanterraAudioPlayer::getInstance()->stopBackgroundMusic(); };
    parts.installVideoCallbacks = &RewardedVideoCallbacks::install;
    GameParts::install(parts);
}
