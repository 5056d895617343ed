/*
 * Builds the offer, turns taps and keys into a yes or a no, and reacts to what the video library
 * reports. The popup registers itself as the library's listener when constructed and withdraws
 * when destroyed. Yes only asks Helper for the video, and the outcome arrives through the
 * callbacks: a reward adds hearts and restarts the level after a delay, while a dismissal leads to
 * the game-over screen, just as no does.
 */
#include "services/PopupNotification.h"

#include <engine/Log.h>
#include <engine/Runtime.h>

#include "app/GameData.h"
#include "app/Layout.h"
#include "app/SceneRouter.h"
#include "characters/Helper.h"
#include "platform/Platform.h"
#include "services/LanterraAudioPlayer.h"

namespace {

constexpr const char* kTag = "PopupNotification";

}  // namespace

PopupNotification::PopupNotification() {
    Platform::rewardedVideo().setListener(this);
}

PopupNotification::~PopupNotification() {
    // The library was given a pointer to this object, so it has to be withdrawn here, or a later
    // callback would reach a destroyed popup.
    Platform::rewardedVideo().removeListener(this);
}

PopupNotification* PopupNotification::create(engine::Scene* scene) {
    return Layout::createOverlay<PopupNotification>(scene);
}

void PopupNotification::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    engine::Sprite* board = Layout::addDimmedBoard(this, "warning.png", 0.3f, 0);
    // Both buttons take the board's lower edge as their y, so they follow the board if its image
    // or scale changes.
    const float bottom = board->getBoundingBox().minY();

    yesButton = engine::Sprite::create("yes_btn.png");
    yesButton->setScale(2.0f, 1.8f);
    // The buttons sit a tenth of the width either side of the middle: on a design width of 1000,
    // yes is at 600 and no at 400.
    yesButton->setPosition(0.6f * screen.width, bottom);
    addChild(yesButton, 2);
    noButton = engine::Sprite::create("no_btn.png");
    noButton->setScale(2.0f, 1.8f);
    noButton->setPosition(0.4f * screen.width, bottom);
    addChild(noButton, 2);
}

void PopupNotification::addEvent() {
    auto& events = engine::Runtime::instance().events();
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    events.addListenerWithSceneGraphPriority(touches, this);

    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) {
        if (key == engine::Key::Y) {
            pressYes();
            return true;
        }
        // Y was handled above, and N and Escape share the no answer. Other keys return false and
        // are left unclaimed.
        if (key != engine::Key::Escape && key != engine::Key::N) return false;
        pressNo();
        return true;
    };
    events.addListenerWithSceneGraphPriority(keys, this);
}

bool PopupNotification::onTouchBegan(engine::Touch* touch) {
    // The buttons are children of this layer, so their boxes can be compared with a point in its
    // own space.
    const engine::Vec2 at = convertTouchToNodeSpace(touch);
    if (yesButton->getBoundingBox().containsPoint(at)) {
        pressYes();
        return true;
    }
    if (noButton->getBoundingBox().containsPoint(at)) {
        pressNo();
        return true;
    }
    // A tap outside both buttons is not claimed: the popup neither answers it nor swallows it.
    return false;
}

void PopupNotification::pressYes() {
    LanterraAudioPlayer::getInstance()->playButton();
    engine::Log::debug(kTag, "touch yes");
    // The popup does not close itself here, because it has to stay the listener to receive the
    // reward and dismissal callbacks.
    Helper::getInstance()->showRewardAds();
}

void PopupNotification::pressNo() {
    LanterraAudioPlayer::getInstance()->playButton();
    engine::Log::debug(kTag, "touch no");
    SceneRouter::goToGameOverStage();
}

void PopupNotification::didCacheAd(const std::string& location) {
    engine::Log::debug(kTag, "%s", location.c_str());
}

bool PopupNotification::shouldDisplayAd(const std::string& location) {
    engine::Log::debug(kTag, "should display");
    // The match is exact and case-sensitive, so a video for a location with any other name is
    // refused.
    return location == "Level Complete";
}

void PopupNotification::didDisplayAd(const std::string&) {
    engine::Log::debug(kTag, "display");
}

void PopupNotification::didDismissAd(const std::string&) {
    engine::Log::debug(kTag, "dismiss");
    SceneRouter::goToGameOverStage();
}

void PopupNotification::didCloseAd(const std::string&) {
    engine::Log::debug(kTag, "close");
}

void PopupNotification::didClickAd(const std::string&) {
    engine::Log::debug(kTag, "click");
}

void PopupNotification::didRewardAd(const std::string&, int amount) {
    engine::Log::debug(kTag, "rewarded");
    GameData::Heart += amount;
    GameData::unlockAchievement(3);
    // The hearts are added at once, but the restart waits kRewardRestartDelay, one second. The
    // wait is an action of this popup, so it depends on the popup staying alive and running until
    // then.
    runAction(engine::Sequence::create({engine::DelayTime::create(kRewardRestartDelay),
                                        engine::CallFunc::create([] { SceneRouter::restartStage(); })}));
}

void PopupNotification::didFailToLoadAd(const std::string&, unsigned error) {
    engine::Log::debug(kTag, "%u", error);
}

void PopupNotification::didFailToRecordClick(const std::string&, unsigned) {}

void PopupNotification::didConfirmAd(const std::string&) {
    engine::Log::debug(kTag, "confirm");
}

void PopupNotification::didCompleteStore(const std::string&) {
    engine::Log::debug(kTag, "complete");
}
