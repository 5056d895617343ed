#include "services/PopupNotification.h"

#include "app/GameData.h"
#include "characters/Helper.h"
#include "hud/HUD.h"
#include "platform/Platform.h"
#include "services/LanterraAudioPlayer.h"

namespace {

constexpr const char* kTag = "PopupNotification";

engine::Sprite* stretched(const char* file, float width, float height) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (const engine::Size own = sprite->getContentSize(); own.width > 0 && own.height > 0)
        sprite->setScale(width / own.width, height / own.height);
    return sprite;
}

}  // namespace

PopupNotification::PopupNotification() {
    Platform::rewardedVideo().setListener(this);
}

PopupNotification::~PopupNotification() {
    Platform::rewardedVideo().removeListener(this);
}

PopupNotification* PopupNotification::create(engine::Scene* scene) {
    auto* self = engine::make<PopupNotification>();
    if (!self->init()) return nullptr;
    self->setName(kName);
    self->initOptions();
    self->addEvent();
    if (scene) scene->addChild(self, 20);
    return self;
}

void PopupNotification::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const engine::Vec2 centre(0.5f * screen.width, 0.5f * screen.height);

    engine::Sprite* mask = stretched("mask.png", screen.width, screen.height);
    mask->setPosition(centre);
    mask->setCascadeOpacityEnabled(true);
    mask->setOpacity(100);
    addChild(mask, 0);

    engine::Sprite* board = stretched("warning.png", 0.8f * screen.width, 0.3f * screen.height);
    board->setPosition(centre);
    addChild(board, 1);
    const float bottom = board->getBoundingBox().minY();

    yesButton = engine::Sprite::create("yes_btn.png");
    yesButton->setScale(2.0f, 1.8f);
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
        if (key != engine::Key::Escape && key != engine::Key::N) return false;
        pressNo();
        return true;
    };
    events.addListenerWithSceneGraphPriority(keys, this);
}

bool PopupNotification::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 at = convertTouchToNodeSpace(touch);
    if (yesButton->getBoundingBox().containsPoint(at)) {
        pressYes();
        return true;
    }
    if (noButton->getBoundingBox().containsPoint(at)) {
        pressNo();
        return true;
    }
    return false;
}

void PopupNotification::pressYes() {
    LanterraAudioPlayer::getInstance()->playButton();
    engine::Log::debug(kTag, "touch yes");
    Helper::getInstance()->showRewardAds();
}

void PopupNotification::pressNo() {
    LanterraAudioPlayer::getInstance()->playButton();
    engine::Log::debug(kTag, "touch no");
    HUD::goToGameOverStage();
}

void PopupNotification::didCacheAd(const std::string& location) {
    engine::Log::debug(kTag, "%s", location.c_str());
}

bool PopupNotification::shouldDisplayAd(const std::string& location) {
    engine::Log::debug(kTag, "should display");
    return location == "Level Complete";
}

void PopupNotification::didDisplayAd(const std::string&) {
    engine::Log::debug(kTag, "display");
}

void PopupNotification::didDismissAd(const std::string&) {
    engine::Log::debug(kTag, "dismiss");
    HUD::goToGameOverStage();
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
    runAction(engine::Sequence::create({engine::DelayTime::create(kRewardRestartDelay),
                                        engine::CallFunc::create([] { HUD::restartStage(); })}));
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
