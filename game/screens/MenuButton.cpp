/*
 * Lays out the menu's buttons on one panel and leads the player from the start button through the
 * choice of a mode to the first level. The panel is built hidden; show brings in the start button
 * and the small ones, showModeOptions swaps start for the three modes, and chooseMode stores the
 * choice in GameData and starts the level. Scale doubles as state: a button at zero scale cannot
 * be hit, so onTouchBegan can test all of them without asking which stage the menu is in. Keys are
 * sent as touches and obey the same rule.
 */
#include "screens/MenuButton.h"

#include <engine/Log.h>
#include <engine/Runtime.h>
#include <engine/TextureCache.h>

#include "app/GameData.h"
#include "app/SceneRouter.h"
#include "characters/Helper.h"
#include "screens/HelperScene.h"
#include "screens/InfoScene.h"
#include "services/LanterraAudioPlayer.h"

namespace {

constexpr const char* kTag = "GameMenu";
constexpr const char* kMusicOn = "musicon_btn.png";
constexpr const char* kMusicOff = "musicoff_btn.png";

// The small buttons stand a little wider than tall.
constexpr float kSmallScaleX = 1.2f;
constexpr float kSmallScaleY = 1.1f;

// The touch a key press stands for, apart from every finger and the mouse.
constexpr int kKeyTouch = 1020;

// Opacity is passed down to the button's own children too, so fading the panel reaches everything
// on it. The scale stays at 1 for the caller to change.
engine::Sprite* button(engine::Node* panel, const char* file, engine::Vec2 at, int z) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setPosition(at);
    sprite->setCascadeOpacityEnabled(true);
    panel->addChild(sprite, z);
    return sprite;
}

// The picture's own height, whatever the scale. Layout and later animation can thus change a
// button's scale without moving the others.
float heightOf(const engine::Sprite* sprite) {
    return sprite->getContentSize().height;
}

float widthOf(const engine::Sprite* sprite) {
    return sprite->getContentSize().width;
}

// Shows another image file on the sprite; a file that cannot be read keeps the old picture.
void setImage(engine::Sprite* sprite, const char* file) {
    engine::Texture* texture = engine::TextureCache::instance().addImage(file);
    if (!texture) return;
    // The new frame spans the whole texture, so the sprite takes the size of the new picture.
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    sprite->setSpriteFrame(engine::SpriteFrame::create(texture, engine::Rect(0, 0, w, h), false,
                                                       engine::Vec2(), engine::Size(w, h)));
}

// A button shrunk to nothing has an empty box: not even its centre can be hit.
bool canBeHit(const engine::Rect& box, engine::Vec2 at) {
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(at);
}

}  // namespace

// The returned panel is complete but invisible: the caller must call show. With a null menu it is
// built but attached to nothing.
MenuButton* MenuButton::create(engine::Layer* menu) {
    auto* self = engine::make<MenuButton>();
    if (!self->init()) return nullptr;
    self->initOptions();
    self->addEvent();
    if (menu) menu->addChild(self, 10);
    return self;
}

void MenuButton::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    // The middle of the mode column; the other buttons are placed from this point.
    const float cx = 0.5f * screen.width;
    const float cy = 0.27f * screen.height;
    setCascadeOpacityEnabled(true);

    mediumButton = button(this, "mediummode.png", {cx, cy}, 0);
    // Made at height 0 and moved at once, because the offset needs the picture's height. On a
    // screen 1000 high the column's middle is at 270; with pictures 50 high, easy goes to 330 and
    // hard to 210.
    easyButton = button(this, "easymode.png", {cx, 0}, 0);
    easyButton->setPositionY(cy + 1.2f * heightOf(easyButton));
    hardButton = button(this, "hardmode.png", {cx, 0}, 0);
    hardButton->setPositionY(cy - 1.2f * heightOf(hardButton));
    for (engine::Sprite* mode : {mediumButton, easyButton, hardButton}) {
        // Zero scale keeps the modes from being hit until showModeOptions grows them.
        mode->setScale(0);
        mode->setOpacity(0);
    }

    startButton = button(this, "start_btn.png", {cx, 0}, 0);
    startButton->setPositionY(cy + kSlotHeight / 2 + 0.7f * heightOf(startButton));

    // The picture follows the current setting. It is made before the row height is known, because
    // that height is worked out from this picture.
    musicButton = button(this, GameData::turnOffMusic ? kMusicOff : kMusicOn, {0, 0}, 0);
    const float rowY =
        cy - kSlotHeight / 2 - 1.7f * kLowerSlotHeight - 0.4f * kSmallScaleY * heightOf(musicButton);
    // Help, info and music stand in one row, half a slot width apart, with info in the middle.
    musicButton->setPosition(cx + kSlotWidth / 2, rowY);
    infoButton = button(this, "info_btn.png", {cx, rowY}, 0);
    helpButton = button(this, "help_btn.png", {cx - kSlotWidth / 2, rowY}, 0);
    leaderboardButton = button(this, "leaderboard_btn.png", {0, 0}, 2);
    // This pair stands above the row, 0.7 of a picture width to either side of the middle. With
    // pictures 100 wide the centres are 140 apart and the buttons are drawn 120 wide, leaving a
    // gap of 20.
    leaderboardButton->setPosition(cx - 0.7f * widthOf(leaderboardButton),
                                   rowY - 1.2f * heightOf(leaderboardButton));
    achievementsButton = button(this, "achievements_btn.png", {0, 0}, 2);
    achievementsButton->setPosition(cx + 0.7f * widthOf(achievementsButton),
                                    leaderboardButton->getPositionY());
    for (engine::Sprite* small : {musicButton, infoButton, helpButton, leaderboardButton, achievementsButton})
        small->setScale(kSmallScaleX, kSmallScaleY);

    // Hides the start button and the small ones through the panel. The modes have their own zero
    // opacity, which showing the panel does not lift.
    setOpacity(0);
}

// The small buttons follow the start button one after another: music at 0.3 s, info at 0.5 s, help
// at 0.7 s, and the last two together at 0.9 s. Scales are zeroed before the panel turns opaque,
// so nothing shows at full size first.
void MenuButton::show() {
    for (engine::Sprite* b :
         {startButton, musicButton, infoButton, helpButton, leaderboardButton, achievementsButton})
        b->setScale(0);
    setOpacity(255);
    startButton->runAction(engine::ScaleTo::create(0.3f, 1.0f));
    runAction(engine::Sequence::create({
        engine::DelayTime::create(0.3f),
        engine::CallFunc::create([this] { pop(musicButton); }),
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create([this] { pop(infoButton); }),
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create([this] { pop(helpButton); }),
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create([this] {
            pop(leaderboardButton);
            pop(achievementsButton);
        }),
    }));
}

// Serves both the first appearance and the answer to a tap. The second pair of scales is the one
// initOptions gives the small buttons.
void MenuButton::pop(engine::Sprite* target) {
    Helper::getInstance()->scaleAniamtion(target, 1.5f, 1.5f, kSmallScaleX, kSmallScaleY, 0.15f);
}

void MenuButton::showModeOptions() {
    // Nothing is seen yet, as the scales are still zero. The modes grow from 0.3 s, when the start
    // button has gone, to 0.6 s.
    for (engine::Sprite* mode : {easyButton, mediumButton, hardButton}) mode->setOpacity(255);
    startButton->runAction(engine::ScaleTo::create(0.3f, 0.0f));
    runAction(engine::Sequence::create({engine::DelayTime::create(0.3f), engine::CallFunc::create([this] {
                                            engine::Action* grow = engine::ScaleTo::create(0.3f, 1.0f);
                                            mediumButton->runAction(grow);
                                            // The modes run at the same time, so each gets an
                                            // action object of its own.
                                            easyButton->runAction(grow->clone());
                                            hardButton->runAction(grow->clone());
                                        })}));
}

// The level starts after 0.3 s, just when the two rejected buttons have shrunk away. chooseMode
// has stored the mode by then.
void MenuButton::animateButtonMode(engine::Sprite* chosen, engine::Sprite* other1, engine::Sprite* other2) {
    Helper::getInstance()->scaleAniamtion(chosen, 1.3f, 1.3f, 1.0f, 1.0f, 0.15f);
    engine::Action* shrink = engine::ScaleTo::create(0.3f, 0.0f);
    other1->runAction(shrink);
    other2->runAction(shrink->clone());
    // The callback captures nothing, so it does not depend on the buttons or on this panel.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.3f), engine::CallFunc::create([] { SceneRouter::goToNextStage(); })}));
}

void MenuButton::addEvent() {
    auto& events = engine::Runtime::instance().events();
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    events.addListenerWithSceneGraphPriority(touches, this);

    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) { return onKeyPressed(key); };
    events.addListenerWithSceneGraphPriority(keys, this);
}

// Aims at the button's centre and leaves the decision to onTouchBegan. A mode key pressed before
// the modes have grown meets an empty box, so it cannot choose that mode, yet the key still counts
// as handled.
bool MenuButton::onKeyPressed(engine::Key key) {
    engine::Sprite* target = nullptr;
    switch (key) {
        case engine::Key::Return:
            target = startButton;
            break;
        case engine::Key::Num1:
            target = easyButton;
            break;
        case engine::Key::Num2:
            target = mediumButton;
            break;
        case engine::Key::Num3:
            target = hardButton;
            break;
        default:
            return false;
    }
    // onTouchBegan converts the touch back into panel coordinates, so it has to be sent in world
    // coordinates.
    const engine::Vec2 at = convertToWorldSpace(target->getPosition());
    auto& events = engine::Runtime::instance().events();
    events.dispatchTouch(engine::TouchPhase::Began, kKeyTouch, at);
    events.dispatchTouch(engine::TouchPhase::Ended, kKeyTouch, at);
    return true;
}

// The first button hit ends the search, so the order of the tests decides where boxes overlap.
// Only the start button returns true; the others finish their work here and return false.
bool MenuButton::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 at = convertTouchToNodeSpace(touch);
    const auto hit = [&at](const engine::Sprite* b) { return canBeHit(b->getBoundingBox(), at); };
    auto* audio = LanterraAudioPlayer::getInstance();
    if (hit(startButton)) {
        audio->playButton();
        showModeOptions();
        return true;
    }
    if (hit(musicButton)) {
        audio->playButton();  // before the toggle, so it follows the old setting
        pop(musicButton);
        toggleMusic();
        return false;
    }
    if (hit(infoButton)) {
        audio->playButton();
        pop(infoButton);
        // The overlay comes without a button of its own, so addEvent is needed to let the player
        // close it. Null means it could not be made.
        if (InfoScene* info = InfoScene::create(engine::Runtime::instance().runningScene(), "info_dev.png"))
            info->addEvent();
        return false;
    }
    if (hit(helpButton)) {
        audio->playButton();
        pop(helpButton);
        HelperScene::create(engine::Runtime::instance().runningScene());
        return false;
    }
    if (hit(easyButton)) {
        // No sound is played here, unlike in the other branches: chooseMode plays it, after it has
        // turned away a repeated choice.
        chooseMode(0);
        return false;
    }
    if (hit(mediumButton)) {
        chooseMode(1);
        return false;
    }
    if (hit(hardButton)) {
        chooseMode(2);
        return false;
    }
    if (hit(leaderboardButton)) {
        audio->playButton();
        pop(leaderboardButton);
        // Opens the board without submitting a score, which the game-over screen does before its
        // own call.
        GameData::showLeaderboard();
        return false;
    }
    if (hit(achievementsButton)) {
        audio->playButton();
        pop(achievementsButton);
        GameData::showAchievementBoard();
        return false;
    }
    return false;
}

// A second tap in the 0.3 s before the level is built (a double click, say) would start the
// level twice, one fade after the other: the first choice stands.
void MenuButton::chooseMode(int mode) {
    if (modeChosen) return;
    // None of the methods here clears the flag, so the choice holds for the life of this panel. A
    // later menu builds a new one.
    modeChosen = true;
    LanterraAudioPlayer::getInstance()->playButton();
    // Stored before the animation starts the level. The final screen reads it again to pick the
    // achievement for the mode.
    GameData::Mode = mode;
    switch (mode) {
        case 0:
            animateButtonMode(easyButton, mediumButton, hardButton);
            break;
        case 1:
            animateButtonMode(mediumButton, easyButton, hardButton);
            break;
        // Stands for mode 2, the only other value onTouchBegan passes.
        default:
            animateButtonMode(hardButton, easyButton, mediumButton);
            break;
    }
}

void MenuButton::toggleMusic() {
    // Flipped first, because both the picture and the saved data are taken from the new value. If
    // the picture cannot be loaded, the setting still changes and is saved.
    GameData::turnOffMusic = !GameData::turnOffMusic;
    setImage(musicButton, GameData::turnOffMusic ? kMusicOff : kMusicOn);
    GameData::saveData();
    engine::Log::debug(kTag, "tap music");
}
