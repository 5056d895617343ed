/*
 * Lays three buttons over a dimmed board and acts on the one touched. Keys take the same path:
 * each is turned into a touch at its button's centre, so onTouchBegan() holds the whole behaviour.
 * Playing on removes the overlay and resumes the HUD; the other two leave through SceneRouter.
 */
#include "hud/PauseScene.h"

#include <engine/Runtime.h>

#include "app/Layout.h"
#include "app/SceneRouter.h"
#include "hud/HUD.h"
#include "services/LanterraAudioPlayer.h"

namespace {

// The touch a key press stands for, apart from every finger and the mouse.
constexpr int kPlayKeyTouch = 1011;

engine::Sprite* picture(const char* file, float sx, float sy) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setScale(sx, sy);
    return sprite;
}

}  // namespace

PauseScene* PauseScene::create(engine::Scene* scene) {
    return Layout::createOverlay<PauseScene>(scene);
}

void PauseScene::initOptions() {
    engine::Sprite* board = Layout::addDimmedBoard(this, "pauseboard.png", 0.2f, 0);
    const engine::Rect box = board->getBoundingBox();
    const float mx = box.midX();
    const float my = box.midY();

    playBtn = picture("play_btn.png", 2.0f, 1.8f);
    playBtn->setPosition(mx, my - playBtn->getContentSize().height / 2);
    addChild(playBtn, 2);
    restartBtn = picture("restart_btn.png", 2.0f, 1.8f);
    // The step uses the unscaled width: with pictures 100 wide, drawn 200 wide at scale 2, the
    // centres lie 210 apart and a gap of 10 remains.
    restartBtn->setPosition(mx - restartBtn->getContentSize().width * 2.1f, playBtn->getPositionY());
    addChild(restartBtn, 2);
    menuBtn = picture("menu_btn.png", 2.0f, 1.8f);
    menuBtn->setPosition(mx + menuBtn->getContentSize().width * 2.1f, playBtn->getPositionY());
    addChild(menuBtn, 2);
}

void PauseScene::addEvent() {
    auto& events = engine::Runtime::instance().events();
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    events.addListenerWithSceneGraphPriority(touches, this);

    // A key presses its button as a finger would, a touch at the button's centre: Escape or
    // Space play on, M goes to the menu, R restarts.
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) {
        engine::Sprite* button = nullptr;
        if (key == engine::Key::Escape || key == engine::Key::Space) button = playBtn;
        if (key == engine::Key::M) button = menuBtn;
        if (key == engine::Key::R) button = restartBtn;
        // Other keys are left to other listeners.
        if (!button) return false;
        auto& dispatcher = engine::Runtime::instance().events();
        const engine::Vec2 at = convertToWorldSpace(button->getPosition());
        // This touch can remove the overlay through the play button, so from here on only the
        // locals are used and not the captured this.
        dispatcher.dispatchTouch(engine::TouchPhase::Began, kPlayKeyTouch, at);
        dispatcher.dispatchTouch(engine::TouchPhase::Ended, kPlayKeyTouch, at);
        return true;
    };
    events.addListenerWithSceneGraphPriority(keys, this);
}

bool PauseScene::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 at = convertTouchToNodeSpace(touch);
    auto* audio = LanterraAudioPlayer::getInstance();
    if (playBtn->getBoundingBox().containsPoint(at)) {
        audio->playButton();
        audio->resumeAllEffect();
        engine::Scene* scene = engine::Runtime::instance().runningScene();
        // Null when the running scene has no HUD; the overlay then just closes.
        auto* hud = scene ? dynamic_cast<HUD*>(scene->getChildByName(HUD::kName)) : nullptr;
        // The overlay may be destroyed once it leaves its parent. The HUD is therefore looked up
        // beforehand, and no member is touched afterwards.
        removeFromParentAndCleanup(true);
        if (hud) hud->resumeGame();
        return true;
    }
    if (restartBtn->getBoundingBox().containsPoint(at)) {
        audio->playButton();
        SceneRouter::resetAllStage();
        return true;
    }
    if (menuBtn->getBoundingBox().containsPoint(at)) {
        audio->playButton();
        audio->stopBackgroundMusic();
        SceneRouter::goToMenu();
        return false;
    }
    // A touch beside the buttons is not claimed and travels on, which is why HUD::onTouchesBegan()
    // tests isPaused() itself.
    return false;
}
