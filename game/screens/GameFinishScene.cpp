/*
 * Builds the screen of a won game and records the result while doing so: init takes over a new
 * best score, sets up input, lays out the picture and its two buttons and unlocks the
 * achievements. A touch on the menu button and a key press meet in pressMenu, which resets the
 * shared GameData and fades to a new menu. The score, miss count and mode must therefore be read
 * before that reset, as init does.
 */
#include "screens/GameFinishScene.h"

#include <engine/Runtime.h>
#include <engine/Settings.h>

#include "app/GameData.h"
#include "app/Layout.h"
#include "app/SavedDataNotice.h"
#include "characters/Helper.h"
#include "platform/StoreLink.h"
#include "screens/GameMenuScene.h"
#include "services/LanterraAudioPlayer.h"

// When the layer's set-up fails the caller still gets a scene, only an empty one.
engine::Scene* GameFinishScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (GameFinishScene* layer = create()) scene->addChild(layer, 10);
    return scene;
}

GameFinishScene* GameFinishScene::create() {
    auto* self = engine::make<GameFinishScene>();
    return self->init() ? self : nullptr;
}

GameFinishScene::~GameFinishScene() {
    // The listener is not tied to this layer: it must not outlive it.
    if (listener) engine::Runtime::instance().events().removeListener(listener.get());
}

bool GameFinishScene::init() {
    if (!engine::Layer::init()) return false;
    setName(kName);
    // An equal score is not a new best, so it writes nothing. With a best of 500, a total of 500
    // skips this block and 501 enters it.
    if (GameData::bestScore < GameData::totalScore) {
        GameData::bestScore = GameData::totalScore;
        // Raised, never lowered: another copy of the game may have saved a better one since.
        engine::Settings::instance().raiseInt("HIGHSCORE", GameData::bestScore);
        SavedDataNotice::check();
    }

    // Kept in a member because a fixed-priority listener has to be removed by hand. The keyboard
    // listener below needs no member, as it is registered against this layer.
    listener = engine::TouchAllAtOnceListener::create();
    listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    listener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { onTouchesMoved(t); };
    listener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { onTouchesEnded(t); };
    engine::Runtime::instance().events().addListenerWithFixedPriority(listener.get(), kTouchPriority);
    // Return or Escape press the menu button, once it has appeared.
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) {
        if (key != engine::Key::Return && key != engine::Key::Escape) return false;
        // The listener is registered before the button is made, so a null button counts as an
        // empty box. The empty box also turns the key away while the button has zero scale.
        const engine::Rect box = menuButton ? menuButton->getBoundingBox() : engine::Rect();
        if (box.size.width <= 0 || box.size.height <= 0) return false;
        pressMenu();
        return true;
    };
    engine::Runtime::instance().events().addListenerWithSceneGraphPriority(keys, this);

    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    engine::Sprite* picture = Layout::fit(engine::Sprite::create("gameWin.png"), screen.width, screen.height);
    picture->setPosition(0.5f * screen.width, 0.5f * screen.height);
    addChild(picture, 1);

    menuButton = engine::Sprite::create("menu_btn.png");
    menuButton->setScale(2.0f, 1.8f);
    menuButton->setPosition(0.5f * screen.width,
                            static_cast<float>(0.15 * static_cast<double>(screen.height)));
    menuButton->setCascadeOpacityEnabled(true);
    menuButton->setOpacity(0);
    addChild(menuButton, 2);

    rateButton = engine::Sprite::create("rate_btn.png");
    rateButton->setScale(1.8f, 1.5f);
    // One scaled menu button height below the menu button, centre to centre. A picture 60 high at
    // scale 1.8 gives 108. The menu button must have its scale and position before this line.
    rateButton->setPosition(0.5f * screen.width,
                            menuButton->getPositionY() - menuButton->getBoundingBox().size.height);
    addChild(rateButton, 2);

    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kButtonDelay), engine::CallFunc::create([this] {
             // Scale goes to zero in the same callback that makes the button opaque, so it is not
             // drawn at full size before it grows. The pair 2.0 and 1.8 repeats the scale set
             // above.
             menuButton->setScale(0);
             menuButton->setOpacity(255);
             Helper::getInstance()->scaleAniamtion(menuButton, 2.3f, 2.1f, 2.0f, 1.8f, 0.15f);
         })}));

    // Mode is 0 for easy, 1 for medium and 2 for hard. A medium game without a miss asks for 5, 0
    // and 1; an easy game with a miss asks for 0 alone.
    if (GameData::Miss == 0) GameData::unlockAchievement(5);
    GameData::unlockAchievement(0);
    if (GameData::Mode == 1)
        GameData::unlockAchievement(1);
    else if (GameData::Mode == 2)
        GameData::unlockAchievement(2);
    return true;
}

void GameFinishScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    // The button boxes are in this layer's coordinates, so the touch has to be converted before
    // the test.
    const engine::Vec2 at = convertToNodeSpace(touches.front()->getLocation());
    // A button shrunk to nothing has an empty box: not even its centre can be hit.
    const auto hit = [&at](const engine::Sprite* b) {
        const engine::Rect box = b->getBoundingBox();
        return box.size.width > 0 && box.size.height > 0 && box.containsPoint(at);
    };
    auto* audio = LanterraAudioPlayer::getInstance();
    if (hit(menuButton)) {
        pressMenu();
    } else if (hit(rateButton)) {
        audio->playButton();
        StoreLink::open();
    }
}

void GameFinishScene::pressMenu() {
    LanterraAudioPlayer::getInstance()->playButton();
    GameData::reset();
    auto& runtime = engine::Runtime::instance();
    // With the listeners gone, a second tap or key cannot start another change of scene during the
    // half-second fade. The new menu adds its own listeners later, when its panel is built.
    runtime.events().removeAllListeners();
    runtime.replaceSceneWithFade(GameMenuScene::createScene(), 0.5f);
}

void GameFinishScene::onTouchesMoved(const std::vector<engine::Touch*>&) {}

void GameFinishScene::onTouchesEnded(const std::vector<engine::Touch*>&) {}
