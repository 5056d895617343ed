/*
 * Builds the screen of a lost game from the counters in GameData and turns touches into the work
 * of its four buttons. init first settles the best score, then places the board, the numbers and
 * the buttons, and starts the timed entrance. Keys take no path of their own: they are sent as
 * touches to the centre of a button, so onTouchBegan is the one place where a button acts. Restart
 * is the reference button, since the others are placed from its position.
 */
#include "screens/GameOverScene.h"

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "app/Layout.h"
#include "app/SceneRouter.h"
#include "characters/Helper.h"
#include "platform/StoreLink.h"
#include "services/LanterraAudioPlayer.h"

namespace {

// The touch id of a key pressing a button.
constexpr int kKeyTouch = 1030;

// The scale is set at once because addButtons reads the bounding boxes, which include it, to place
// the buttons.
engine::Sprite* button(const char* file, float sx, float sy) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setScale(sx, sy);
    return sprite;
}

}  // namespace

engine::Scene* GameOverScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (GameOverScene* layer = create()) scene->addChild(layer, 10);
    return scene;
}

GameOverScene* GameOverScene::create() {
    auto* self = engine::make<GameOverScene>();
    return self->init() ? self : nullptr;
}

bool GameOverScene::init() {
    if (!engine::Layer::init()) return false;
    setName(kName);
    // Done before addNumbers, so after a record both score fields show the new value. An equal
    // score saves nothing.
    if (GameData::bestScore < GameData::totalScore) {
        GameData::bestScore = GameData::totalScore;
        GameData::saveData();
    }

    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    // The board covers the middle eight tenths; the night goes on behind it to the edges.
    if (engine::Sprite* back = engine::Sprite::create("overBack.png")) {
        Layout::fit(back, screen.width, screen.height);
        back->setPosition(0.5f * screen.width, 0.5f * screen.height);
        addChild(back, -1);
    }
    engine::Sprite* background =
        Layout::fit(engine::Sprite::create("overBg.png"), screen.width, 0.8f * screen.height);
    background->setPosition(0.5f * screen.width, 0.5f * screen.height);
    addChild(background, 0);

    // The stretched box is passed on, since the two scores are placed in proportion to the board
    // as drawn.
    addNumbers(background->getBoundingBox());
    addEvent();  // the handler reads the buttons only when a touch comes
    addButtons(background);
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kButtonsDelay), engine::CallFunc::create([this] { bringButtonsIn(); })}));
    return true;
}

// The two scores follow the board, the three counts follow the screen. On a screen 1000 high the
// board spans 100 to 900: the best score sits at 900 - 0.35 * 400 = 760 and the total at 500 - 800
// / 6.4 = 375.
void GameOverScene::addNumbers(const engine::Rect& background) {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    Helper* helper = Helper::getInstance();
    const NumberAlignment left = NumberAlignment::LEFT;
    helper->setSpeicalNumber(this,
                             {0.65f * screen.width, background.maxY() - 0.35f * (background.size.height / 2)},
                             GameData::bestScore, 1.0f, left);
    helper->setNormalNumber(this, {0.6f * screen.width, background.midY() - background.size.height / 6.4f},
                            GameData::totalScore, 1.5f, left);

    engine::Sprite* good = engine::Sprite::createWithSpriteFrameName("good.png");
    good->setPosition(0.35f * screen.width, 0.55f * screen.height);
    addChild(good, 2);
    // The middle label's height sets the step to both neighbours. With all three labels 40 high
    // and the middle one at 550, the upper is at 550 + 40 + 14 = 604 and the lower at 550 - 40 -
    // 14 = 496.
    const float goodHeight = good->getBoundingBox().size.height;
    engine::Sprite* perfect = engine::Sprite::createWithSpriteFrameName("perfect.png");
    perfect->setPosition(0.35f * screen.width,
                         good->getPositionY() + goodHeight + 0.35f * perfect->getBoundingBox().size.height);
    addChild(perfect, 2);
    engine::Sprite* miss = engine::Sprite::createWithSpriteFrameName("miss.png");
    miss->setPosition(0.35f * screen.width,
                      good->getPositionY() - goodHeight - 0.35f * miss->getBoundingBox().size.height);
    addChild(miss, 2);

    // Each count takes its height from its label, so moving a label moves its number too. The
    // labels must have their final positions by now.
    const std::pair<const engine::Sprite*, int> rows[] = {
        {good, GameData::Good}, {perfect, GameData::Perfect}, {miss, GameData::Miss}};
    for (const auto& [label, count] : rows)
        helper->setNormalNumber(this, {0.6f * screen.width, label->getPositionY()}, count, 1.5f, left);
}

void GameOverScene::addButtons(const engine::Sprite* background) {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    // Made first, because the other three buttons are placed from it. On a screen 1000 high, with
    // a board picture 600 high and a button picture 50 high, its centre is at 500 - 300 + 50 * 1.8
    // = 290.
    restartButton = button("restart_btn.png", 2.0f, 1.8f);
    // Half of the background picture's own height, not of its stretched box.
    restartButton->setPosition(0.5f * screen.width, 0.5f * screen.height -
                                                        background->getContentSize().height / 2 +
                                                        restartButton->getBoundingBox().size.height);
    // The distance uses the unscaled width. If the pictures are 100 wide, centres lie 250 apart
    // while the buttons are drawn 200 wide, which leaves a gap of 50.
    menuButton = button("menu_btn.png", 2.0f, 1.8f);
    menuButton->setPosition(restartButton->getPositionX() - 2.5f * menuButton->getContentSize().width,
                            restartButton->getPositionY());
    leaderboardButton = button("leaderboard_btn.png", 2.0f, 1.8f);
    leaderboardButton->setPosition(
        restartButton->getPositionX() + 2.5f * leaderboardButton->getContentSize().width,
        restartButton->getPositionY());
    // Transparent until bringButtonsIn makes them opaque. The rate button is not in this list, as
    // it waits outside the screen instead.
    for (engine::Sprite* b : {restartButton, menuButton, leaderboardButton}) {
        b->setCascadeOpacityEnabled(true);
        b->setOpacity(0);
        addChild(b, 2);
    }
    rateButton = button("rate_btn.png", 1.8f, 1.5f);
    // Starts one scaled width left of the screen edge, so no part of it shows: drawn 180 wide, it
    // is centred at -180 and ends at -90. Its height is already the final one, because the slide
    // changes only the horizontal position.
    rateButton->setPosition(-rateButton->getBoundingBox().size.width,
                            restartButton->getPositionY() - restartButton->getContentSize().height -
                                rateButton->getContentSize().height / 1.8f);
    addChild(rateButton, 2);
}

// Runs once, from the delayed action in init, and relies on addButtons having made all four
// buttons.
void GameOverScene::bringButtonsIn() {
    for (engine::Sprite* b : {menuButton, restartButton, leaderboardButton}) {
        // Zero scale and full opacity are set together, so the buttons grow from nothing instead
        // of flashing up at full size.
        b->setScale(0);
        b->setOpacity(255);
    }
    for (engine::Sprite* b : {restartButton, menuButton, leaderboardButton})
        Helper::getInstance()->scaleAniamtion(b, 2.3f, 2.1f, 2.0f, 1.8f, 0.15f);
    // Moves along its own height to the restart button's column and slows down towards the end.
    rateButton->runAction(engine::EaseSineOut::create(engine::MoveTo::create(
        0.3f, engine::Vec2(restartButton->getPositionX(), rateButton->getPositionY()))));
}

void GameOverScene::addEvent() {
    // Both listeners are registered against this layer, so no destructor is needed to take them
    // out.
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    engine::Runtime::instance().events().addListenerWithSceneGraphPriority(touches, this);

    // Keys press the buttons as a finger would: Return restarts, Escape or M goes to the menu,
    // L opens the leaderboards.
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) {
        engine::Sprite* button = nullptr;
        if (key == engine::Key::Return) button = restartButton;
        if (key == engine::Key::Escape || key == engine::Key::M) button = menuButton;
        if (key == engine::Key::L) button = leaderboardButton;
        // An unused key is reported as not handled. The keys below return true even if the button
        // they aim at cannot be hit yet.
        if (!button) return false;
        auto& events = engine::Runtime::instance().events();
        // The button's position is relative to this layer, while onTouchBegan converts from world
        // coordinates, so it is converted here first. It is read once, before the touch is sent,
        // because the press may already start a change of scene.
        const engine::Vec2 at = convertToWorldSpace(button->getPosition());
        events.dispatchTouch(engine::TouchPhase::Began, kKeyTouch, at);
        // The end is sent as well, so the simulated touch does not stay open under its id.
        events.dispatchTouch(engine::TouchPhase::Ended, kKeyTouch, at);
        return true;
    };
    engine::Runtime::instance().events().addListenerWithSceneGraphPriority(keys, this);
}

// The tests form one chain, so a touch does the work of one button at most, and the menu button
// wins where boxes overlap. The result is false in every case, as the whole work is done on the
// first contact.
bool GameOverScene::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 at = convertTouchToNodeSpace(touch);
    // A button shrunk to nothing has an empty box: not even its centre can be hit.
    const auto hit = [&at](const engine::Sprite* b) {
        const engine::Rect box = b->getBoundingBox();
        return box.size.width > 0 && box.size.height > 0 && box.containsPoint(at);
    };
    auto* audio = LanterraAudioPlayer::getInstance();
    if (hit(menuButton)) {
        audio->playButton();
        SceneRouter::goToMenu();
    } else if (hit(restartButton)) {
        audio->playButton();
        SceneRouter::resetAllStage();
    } else if (hit(leaderboardButton)) {
        audio->playButton();
        // The score is submitted before the board is asked for, so the request to show it comes
        // after this game's result.
        GameData::submitScore();
        GameData::showLeaderboard();
    } else if (hit(rateButton)) {
        audio->playButton();
        StoreLink::open();
    }
    return false;
}
