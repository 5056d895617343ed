#include "hud/PauseScene.h"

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
    auto* self = engine::make<PauseScene>();
    if (!self->init()) return nullptr;
    self->setName(kName);
    self->initOptions();
    self->addEvent();
    if (scene) scene->addChild(self, 20);
    return self;
}

void PauseScene::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const engine::Vec2 centre(0.5f * screen.width, 0.5f * screen.height);

    engine::Sprite* mask = engine::Sprite::create("mask.png");
    if (const engine::Size own = mask->getContentSize(); own.width > 0 && own.height > 0)
        mask->setScale(screen.width / own.width, screen.height / own.height);
    mask->setPosition(centre);
    mask->setCascadeOpacityEnabled(true);
    mask->setOpacity(100);
    addChild(mask, 0);

    engine::Sprite* board = engine::Sprite::create("pauseboard.png");
    if (const engine::Size own = board->getContentSize(); own.width > 0 && own.height > 0)
        board->setScale(0.8f * screen.width / own.width, 0.2f * screen.height / own.height);
    board->setPosition(centre);
    addChild(board, 1);
    const engine::Rect box = board->getBoundingBox();
    const float mx = box.midX();
    const float my = box.midY();

    playBtn = picture("play_btn.png", 2.0f, 1.8f);
    playBtn->setPosition(mx, my - playBtn->getContentSize().height / 2);
    addChild(playBtn, 2);
    restartBtn = picture("restart_btn.png", 2.0f, 1.8f);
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
        if (!button) return false;
        auto& dispatcher = engine::Runtime::instance().events();
        const engine::Vec2 at = convertToWorldSpace(button->getPosition());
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
        auto* hud = scene ? dynamic_cast<HUD*>(scene->getChildByName(HUD::kName)) : nullptr;
        removeFromParentAndCleanup(true);
        if (hud) hud->resumeGame();
        return true;
    }
    if (restartBtn->getBoundingBox().containsPoint(at)) {
        audio->playButton();
        HUD::resetAllStage();
        return true;
    }
    if (menuBtn->getBoundingBox().containsPoint(at)) {
        audio->playButton();
        audio->stopBackgroundMusic();
        HUD::goToMenu();
        return false;
    }
    return false;
}
