/*
 * Runs one level from the first touch to the scene change. initOptions() builds the views and
 * wires the input; from then on control moves by callbacks. The first touch queues startPlay(),
 * which schedules update(), and update() calls loseLevel() or winLevel(), which unschedule it and
 * queue the scene change as a delayed action. phase records the step reached, while pausedByButton
 * lies over it without changing it. gameLevelScene stays null until the first touch unless it is
 * set from outside, so it is checked before its methods are called.
 */
#include "hud/HUD.h"

#include <cstdio>

#include <engine/Log.h>
#include <engine/Runtime.h>

#include "app/GameData.h"
#include "app/Layout.h"
#include "app/SceneRouter.h"
#include "characters/Helper.h"
#include "characters/RedHood.h"
#include "hud/ComboView.h"
#include "hud/CountdownView.h"
#include "hud/DistanceBar.h"
#include "hud/GameScore.h"
#include "hud/Heart.h"
#include "hud/LoseGameView.h"
#include "hud/PauseButton.h"
#include "hud/StatusBar.h"
#include "hud/WinGameView.h"
#include "level/BaseGameScene.h"
#include "services/LanterraAudioPlayer.h"
#include "services/PopupNotification.h"

namespace {

constexpr const char* kTag = "HUD";

// Touches that keys stand for, apart from every finger and the mouse: one per target, one
// for the pause button.
constexpr int kTargetKeyTouch = 1000;
// The targets use 1000 to 1003, so this id stays clear of them.
constexpr int kPauseKeyTouch = 1010;

// The target a desktop key taps, -1 for any other key.
int laneOfKey(engine::Key key) {
    // The result is both an index into bulleyes and an offset to kTargetKeyTouch: J gives lane 2
    // and touch 1002.
    switch (key) {
        case engine::Key::D:
            return 0;
        case engine::Key::F:
            return 1;
        case engine::Key::J:
            return 2;
        case engine::Key::K:
            return 3;
        default:
            return -1;
    }
}

}  // namespace

HUD* HUD::create(engine::Scene* scene) {
    auto* self = engine::make<HUD>();
    if (!self->init()) return nullptr;
    self->initOptions();
    if (scene) scene->addChild(self, 10);
    return self;
}

HUD::~HUD() {
    for (Bulleyes* target : bulleyes) target->removeFromParentAndCleanup(true);
    bulleyes.clear();
    // A fixed-priority listener is not tied to a node, and its callbacks capture this, so it must
    // be taken out before the HUD is gone.
    if (touchListener) engine::Runtime::instance().events().removeListener(touchListener.get());
    engine::Log::debug(kTag, "Delete HUD");
}

void HUD::initOptions() {
    setName(kName);
    const engine::Size screen = Layout::design();

    for (int i = 0; i < 4; ++i) {
        Bulleyes* target = Bulleyes::create(this);
        // A target that fails to build is skipped, so bulleyes can hold fewer than four and lanes
        // are counted over those that exist.
        if (!target) continue;
        const engine::Size own = target->getContentSize();
        // Testing for an empty list rather than i == 0 gives the left-hand place to the first
        // target that was really built.
        if (bulleyes.empty()) {
            target->setPosition(0.05f * screen.width + own.width / 2, own.height / 1.5f);
        } else {
            const Bulleyes* before = bulleyes[bulleyes.size() - 1];
            // With a screen 1000 wide and targets 100 wide, the first centre is at 50 + 50 = 100
            // and the next at 100 + 200 - 20 = 280, a step of 180.
            target->setPosition(
                before->getPositionX() + 2 * before->getContentSize().width - 0.02f * screen.width,
                before->getPositionY());
        }
        // One below the z-order of 10 that the score, distance bar, hearts and pause button use.
        addChild(target, 9);
        bulleyes.pushBack(target);
    }

    redHood = RedHood::create(this);

    touchListener = engine::TouchAllAtOnceListener::create();
    touchListener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    touchListener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { onTouchesMoved(t); };
    touchListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { onTouchesEnded(t); };
    engine::Runtime::instance().events().addListenerWithFixedPriority(touchListener.get(), kTouchPriority);
    addKeys();

    distanceBar = DistanceBar::create(this);
    statusBar = StatusBar::create(this);
    gameScore = GameScore::create(this);
    comboView = ComboView::create(this);
    heart = Heart::create(this);
    pauseButton = PauseButton::create(this);

    initGameInfoLayer();
}

// The level is looked up here because create() runs initOptions() before the HUD joins a scene,
// when there is nothing to search yet. A missing child or one of another type gives null, which is
// handed on to the targets.
void HUD::onEnter() {
    engine::Layer::onEnter();
    engine::Scene* scene = getScene();
    auto* level = scene ? dynamic_cast<BaseGameScene*>(scene->getChildByName(BaseGameScene::kName)) : nullptr;
    for (Bulleyes* target : bulleyes) target->serve(level);
}

void HUD::initGameInfoLayer() {
    const engine::Size screen = Layout::design();
    char file[32];
    // The name needs at most 9 + 11 + 4 characters and the terminator, 25 bytes for a 32-bit level
    // number, so it fits the buffer.
    std::snprintf(file, sizeof file, "gameinfo_%d.png", static_cast<int>(GameData::Level));
    engine::Sprite* info = engine::Sprite::create(file);
    const engine::Size own = info->getContentSize();
    info->setPosition(0.5f * screen.width, 0.5f * screen.height);
    if (own.width > 0 && own.height > 0) {
        const float a = screen.height / own.height;
        const float b = own.height / screen.height;
        // Width is stretched to fit exactly. The y factor is the larger of the height ratio and
        // its inverse, so it never falls below 1: a picture 800 high on a 1000 high screen gets
        // max(1.25, 0.8) = 1.25 and fills the height.
        info->setScale(screen.width / own.width, a < b ? b : a);
    }
    // onTouchesBegan() finds the picture by this name to take it away.
    info->setName(kInfoName);
    addChild(info, 20);
}

// The listener is registered against this node and no pointer to it is kept, unlike touchListener,
// which the destructor has to remove by hand.
void HUD::addKeys() {
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) { return onKeyPressed(key); };
    keys->onKeyReleased = [this](engine::Key key) { return onKeyReleased(key); };
    engine::Runtime::instance().events().addListenerWithSceneGraphPriority(keys, this);
}

void HUD::pressPause() {
    if (!pauseButton) return;
    auto& events = engine::Runtime::instance().events();
    // The button's position is in its parent's space, while the dispatched touch is given in world
    // space.
    const engine::Vec2 at = pauseButton->getParent()->convertToWorldSpace(pauseButton->getPosition());
    events.dispatchTouch(engine::TouchPhase::Began, kPauseKeyTouch, at);
    events.dispatchTouch(engine::TouchPhase::Ended, kPauseKeyTouch, at);
}

// A key works as a finger on the same spot: the touch goes through the dispatcher, so the
// target's (or the pause button's) own listener takes it, just as it would take a finger.
bool HUD::onKeyPressed(engine::Key key) {
    auto& events = engine::Runtime::instance().events();
    if (const int lane = laneOfKey(key); lane >= 0) {
        // Reached when a target failed to build: the key is reported as not handled instead of
        // indexing past the end.
        if (static_cast<std::size_t>(lane) >= bulleyes.size()) return false;
        events.dispatchTouch(engine::TouchPhase::Began, kTargetKeyTouch + lane,
                             bulleyes[lane]->getTargetCentre());
        return true;
    }
    if ((key == engine::Key::Escape || key == engine::Key::P) && pauseButton) {
        pressPause();
        return true;
    }
    // Space or Return start a level that waits for its first touch, as a tap on the path would.
    if ((key == engine::Key::Space || key == engine::Key::Return) && !GameData::isStartGame && !isPaused()) {
        // The handler ignores its touches, so an empty list is enough.
        onTouchesBegan({});
        return true;
    }
    return false;
}

// Ends the touch that onKeyPressed() began. The id must be computed the same way in both, or the
// target would never see its touch end.
bool HUD::onKeyReleased(engine::Key key) {
    const int lane = laneOfKey(key);
    if (lane < 0 || static_cast<std::size_t>(lane) >= bulleyes.size()) return false;
    engine::Runtime::instance().events().dispatchTouch(engine::TouchPhase::Ended, kTargetKeyTouch + lane,
                                                       bulleyes[lane]->getTargetCentre());
    return true;
}

void HUD::onTouchesBegan(const std::vector<engine::Touch*>&) {
    // The listener has a fixed priority, so it is not held by pausing: a touch that the pause
    // overlay lets through must not start the level behind it.
    if (isPaused() || GameData::isStartGame) return;
    // Set before anything else is started: later touches return at the guard above, so the
    // countdown is not queued twice.
    GameData::isStartGame = true;
    if (getChildByName(kInfoName)) removeChildByName(kInfoName);

    engine::Scene* scene = getScene();
    gameLevelScene =
        scene ? dynamic_cast<BaseGameScene*>(scene->getChildByName(BaseGameScene::kName)) : nullptr;
    // The level learns the x position of each target here, before startPlay() calls its
    // startGame().
    if (gameLevelScene)
        for (Bulleyes* target : bulleyes) gameLevelScene->setPositionXToAppear(target->getPositionX());

    if (CountdownView* countdown = CountdownView::create(this)) countdown->show();
    phase = Phase::Countdown;
    // The wait is an action of the HUD itself, so pausing the HUD during the countdown holds the
    // start of play as well.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kStartDelay), engine::CallFunc::create([this] { startPlay(); })}));
}

void HUD::onTouchesMoved(const std::vector<engine::Touch*>&) {}

void HUD::onTouchesEnded(const std::vector<engine::Touch*>&) {}

// Comes due kStartDelay after the first touch. update() is scheduled only here, so neither a loss
// nor a win is tested while the level waits or counts down.
void HUD::startPlay() {
    phase = Phase::Playing;
    scheduleUpdate();
    if (gameLevelScene) gameLevelScene->startGame();
    if (distanceBar) distanceBar->start();
    if (redHood) redHood->walk();
    LanterraAudioPlayer::getInstance()->playBackgroundMusic();
}

// Both tests can succeed in one frame, in which case loseLevel() runs first and winLevel() sees
// Phase::Lost. The views are refreshed after the tests, so the last frame before the update stops
// still shows the final score and life.
void HUD::update(float) {
    if (GameData::Life < 1) loseLevel();
    if (GameData::isWin) winLevel();
    if (gameScore) gameScore->update();
    if (comboView) comboView->update();
    if (statusBar) {
        statusBar->updateLifeBar();
        statusBar->updateFeverBar();
    }
}

void HUD::loseLevel() {
    phase = Phase::Lost;
    // Without this the next frame would find Life still below 1 and lose the level again.
    unscheduleUpdate();
    LanterraAudioPlayer::getInstance()->stopBackgroundMusic();
    for (Bulleyes* target : bulleyes) target->enable(false);
    // Only the level is frozen. The HUD keeps running because the picture's animation and the
    // delay that leads to afterLoss() depend on it.
    Helper::getInstance()->pauseRecursive(gameLevelScene, true);
    if (distanceBar) distanceBar->stop();
    if (LoseGameView* view = LoseGameView::create(this)) view->show();
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kLostDelay), engine::CallFunc::create([this] { afterLoss(); })}));
}

void HUD::winLevel() {
    // A frame that also lost the level keeps showing it as lost: the loss call-back pauses
    // this HUD before the move to the next level comes due.
    if (phase != Phase::Lost) phase = Phase::Won;
    // isWin stays true until the walk has ended, so a further update() would start the win again.
    unscheduleUpdate();
    LanterraAudioPlayer::getInstance()->stopBackgroundMusic();
    for (Bulleyes* target : bulleyes) target->enable(false);
    // The combo makes way for the cottage the girl walks up to.
    if (comboView && phase == Phase::Won) comboView->runAction(engine::FadeTo::create(0.3f, 0));
    if (redHood) {
        RedHood* girl = redHood;
        // The walk takes 0.8 s and the scene changes after 2.2 s, which leaves the win view about
        // 1.4 s on screen.
        redHood->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kWalkUp,
                                    engine::Vec2(redHood->getPositionX(), 0.7f * Layout::design().height)),
             engine::CallFunc::create([this, girl] {
                 girl->stop();  // still flagged as won: she takes her win pose
                 // Must follow stop(), which still needs the flag for the pose.
                 GameData::isWin = false;
                 if (WinGameView* view = WinGameView::create(this)) view->show();
             })}));
    }
    // Runs on the HUD, apart from the girl's walk, so the level moves on even without her. Level
    // is raised before the route is called, and the callback captures nothing of the HUD.
    runAction(engine::Sequence::create({engine::DelayTime::create(kWonDelay), engine::CallFunc::create([] {
                                            GameData::totalCombo = 0;
                                            GameData::Level += 1;
                                            goToNextStage();
                                        })}));
}

void HUD::afterLoss() {
    Helper::getInstance()->pauseRecursive(this, true);
    LanterraAudioPlayer::getInstance()->stopBackgroundMusic();
    // Hearts come first: the rewarded ad is offered only when none are left, and the game-over
    // stage follows only when no ad is available either.
    if (GameData::Heart > 0)
        restartStage();
    else if (Helper::getInstance()->isAvailableRewardAds())
        PopupNotification::create(engine::Runtime::instance().runningScene());
    else
        goToGameOverStage();
}

// PauseButton opens its overlay on the running scene and not under the HUD, so the recursive pause
// here does not reach it.
void HUD::pauseGame() {
    Helper::getInstance()->pauseRecursive(gameLevelScene, true);
    Helper::getInstance()->pauseRecursive(this, true);
    LanterraAudioPlayer::getInstance()->pauseBackgroundMusic();
    pausedByButton = true;
}

void HUD::resumeGame() {
    // A lost level stays frozen under its picture even if the game was paused meanwhile.
    if (phase != Phase::Lost) Helper::getInstance()->pauseRecursive(gameLevelScene, false);
    // The HUD resumes even after a loss, because the delayed afterLoss() is one of its actions and
    // would otherwise never come due.
    Helper::getInstance()->pauseRecursive(this, false);
    // A touch that ended during the pause never reached its target: every target is at rest.
    for (Bulleyes* target : bulleyes) target->showRest();
    LanterraAudioPlayer::getInstance()->resumeBackgroundMusic();
    pausedByButton = false;
}

// The pause is tested first, since phase keeps its value underneath: a pause in the countdown
// reads "paused" and then "countdown" again after resumeGame().
std::string HUD::stateName() const {
    if (pausedByButton) return "paused";
    switch (phase) {
        case Phase::Waiting:
            return "waiting";
        case Phase::Countdown:
            return "countdown";
        case Phase::Playing:
            return "playing";
        case Phase::Lost:
            return "lost";
        case Phase::Won:
            return "won";
    }
    return "waiting";
}

void HUD::goToNextStage() {
    SceneRouter::goToNextStage();
}

void HUD::restartStage() {
    SceneRouter::restartStage();
}

void HUD::goToGameOverStage() {
    SceneRouter::goToGameOverStage();
}

void HUD::goToMenu() {
    SceneRouter::goToMenu();
}

void HUD::resetAllStage() {
    SceneRouter::resetAllStage();
}
