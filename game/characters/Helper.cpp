/*
 * Gathers helpers for nodes, draws numbers out of digit sprites and listens to the rewarded video
 * service, all through one shared object from getInstance(). A number goes through makeDigits(),
 * which returns its digits with the least significant first, and then through one of three
 * alignment methods that rely on that order. For videos, showRewardAds() uses up the flag
 * GameData::isCacheRewardVideo, and the call-backs for a dismissed, closed or rewarded ad ask the
 * service to cache another.
 */
#include "characters/Helper.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include <engine/Log.h>

#include "app/GameData.h"
#include "platform/Platform.h"

Helper* Helper::instance = nullptr;

Helper::Helper() {
    Platform::rewardedVideo().setListener(this);
}

Helper::~Helper() {
    // Undoes the registration made in the constructor, so the service is not left with a listener
    // that no longer exists.
    Platform::rewardedVideo().removeListener(this);
}

Helper* Helper::getInstance() {
    if (!instance) {
        // Kept for the whole run: the pending release is balanced by this one reference.
        instance = engine::make<Helper>();
        instance->retain();
    }
    return instance;
}

// The pointer is cleared before the release, so nothing can reach the old object through it while
// that object goes away. Without an instance this does nothing, and a later getInstance() makes a
// new one.
void Helper::forgetInstance() {
    if (Helper* helper = std::exchange(instance, nullptr)) helper->release();
}

// Gives the rotation in degrees for a sprite that points up at 0. A target straight above gives d
// pointing down, an angle of -90 and a result of 0; a target straight to the right gives -180 - 90
// = -270, the same turn as 90. The result is not normalised, and two equal points give -90.
float Helper::getDesiredRotationTowards(engine::Vec2 from, engine::Vec2 to) {
    const engine::Vec2 d = from - to;
    const float angle = std::atan2(d.y, d.x);
    return -(angle * 57.29578f) - 90.0f;
}

// The sprite's position is relative to its parent, so the target must be given in the same space.
float Helper::getDesiredRotationTowards(engine::Sprite* sprite, engine::Vec2 to) {
    return getDesiredRotationTowards(sprite->getPosition(), to);
}

// The system is returned without a parent, so the caller has to add it to a node.
engine::ParticleSystem* Helper::initParticleEffect(engine::Vec2 position, const std::string& file,
                                                   float scale) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(file);
    system->setPositionType(engine::ParticleSystem::PositionType::Relative);
    system->setPosition(position);
    system->setScale(scale);
    system->setAutoRemoveOnFinish(true);
    return system;
}

// Each of the two steps takes the full duration, so 0.1 means 0.2 s in all. The node ends at the
// second scale, which need not be the one it started with.
void Helper::scaleAniamtion(engine::Node* node, float sx1, float sy1, float sx2, float sy2, float duration) {
    node->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(duration, sx1, sy1), engine::ScaleTo::create(duration, sx2, sy2)}));
}

// No earlier state is remembered: resuming also wakes a node below that had been paused on its own
// before.
void Helper::pauseRecursive(engine::Node* node, bool pause) {
    if (!node) return;
    if (pause)
        node->pause();
    else
        node->resume();
    for (engine::Node* child : node->getChildren()) pauseRecursive(child, pause);
}

// Splits the value from its last digit, so 305 gives 5, 0, 3. A negative value is shown as 0, and
// the loop runs at least once so that 0 still gets a digit. The pattern must hold a single %d.
engine::RefVector<engine::Sprite> Helper::makeDigits(int value, const char* pattern, float scale) {
    engine::RefVector<engine::Sprite> digits;
    int n = value < 0 ? 0 : value;
    char name[64];
    do {
        std::snprintf(name, sizeof name, pattern, n % 10);
        engine::Sprite* digit = engine::Sprite::createWithSpriteFrameName(name);
        digit->setScale(scale);
        digits.pushBack(digit);
        n /= 10;
    } while (n != 0);
    return digits;
}

namespace {

// Both public number methods end here and differ only in the pattern, which selects the set of
// digit pictures.
void layOutNumber(Helper& helper, engine::Node* parent, const engine::Vec2& position, int value, float scale,
                  NumberAlignment alignment, const char* pattern) {
    switch (alignment) {
        case NumberAlignment::LEFT:
            helper.leftAlignment(parent, position, Helper::makeDigits(value, pattern, scale));
            break;
        case NumberAlignment::CENTER:
            helper.centerAlignment(parent, position, Helper::makeDigits(value, pattern, scale));
            break;
        case NumberAlignment::RIGHT:
            helper.rightAlignment(parent, position, Helper::makeDigits(value, pattern, scale));
            break;
    }
}

}  // namespace

void Helper::setNormalNumber(engine::Node* parent, const engine::Vec2& position, const int& value,
                             float scale, const NumberAlignment& alignment) {
    layOutNumber(*this, parent, position, value, scale, alignment, "score_number_%d.png");
}

void Helper::setSpeicalNumber(engine::Node* parent, const engine::Vec2& position, const int& value,
                              float scale, const NumberAlignment& alignment) {
    layOutNumber(*this, parent, position, value, scale, alignment, "number_%d.png");
}

void Helper::leftAlignment(engine::Node* parent, const engine::Vec2& position,
                           engine::RefVector<engine::Sprite> digits) {
    engine::Vec2 at = position;
    // Going backwards starts with the most significant digit, which lands exactly on position. The
    // test comes before the decrement, so the unsigned index cannot wrap below 0 inside the loop.
    for (std::size_t i = digits.size(); i-- > 0;) {
        engine::Sprite* digit = digits[i];
        digit->setPosition(at);
        if (parent) parent->addChild(digit, 0);
        at.x += digit->getBoundingBox().size.width * 1.1f;
    }
    digits.clear();
}

// The last digit of the number sits on position and the others go left from it, each step being
// 1.1 times the width of the digit just placed. At a width of 20, the digits of 305 sit at 0, -22
// and -44 from position.
void Helper::rightAlignment(engine::Node* parent, const engine::Vec2& position,
                            engine::RefVector<engine::Sprite> digits) {
    engine::Vec2 at = position;
    for (engine::Sprite* digit : digits) {
        digit->setPosition(at);
        if (parent) parent->addChild(digit, 0);
        at.x -= digit->getBoundingBox().size.width * 1.1f;
    }
    digits.clear();
}

void Helper::centerAlignment(engine::Node* parent, const engine::Vec2& position,
                             engine::RefVector<engine::Sprite> digits) {
    // back() and front() below need at least one digit.
    if (digits.empty()) return;
    // Centres relative to the middle digit (index count / 2, least significant first): the
    // more significant digits go left of it, the less significant ones right of it.
    const std::size_t middle = digits.size() / 2;
    std::vector<float> x(digits.size(), 0.0f);
    for (std::size_t i = middle + 1; i < digits.size(); ++i)
        x[i] = x[i - 1] - digits[i - 1]->getBoundingBox().size.width * 1.1f;
    for (std::size_t i = middle; i-- > 0;)
        x[i] = x[i + 1] + digits[i + 1]->getBoundingBox().size.width * 1.1f;
    const float left = x.back() - digits[digits.size() - 1]->getBoundingBox().size.width / 2;
    const float right = x.front() + digits[0]->getBoundingBox().size.width / 2;
    // Moves the outer edges, not the middle digit, to be centred on position. Two digits 20 wide
    // start at 22 and 0, with edges at -10 and 32; for position.x 100 the shift is 89, which puts
    // them at 111 and 89.
    const float shift = position.x - (left + right) / 2;
    for (std::size_t i = digits.size(); i-- > 0;) {
        digits[i]->setPosition(x[i] + shift, position.y);
        if (parent) parent->addChild(digits[i], 0);
    }
    digits.clear();
}

void Helper::initOneSignal() {
    Platform::push().initialise();
}

// This question has a side effect: while no video is marked as cached, each call asks for a
// preload and then reads the flag again, in case the preload has set it.
bool Helper::isAvailableRewardAds() {
    if (!GameData::isCacheRewardVideo) GameData::preloadVideos();
    return GameData::isCacheRewardVideo;
}

bool Helper::showRewardAds() {
    if (GameData::isCacheRewardVideo) {
        // The flag is cleared before the video is shown, so one cached video is spent once and a
        // value set during the call below is not overwritten.
        GameData::isCacheRewardVideo = false;
        GameData::showRewardsVideo();
        return true;
    }
    // False means that nothing was shown; a video was only asked for, for a later try.
    GameData::preloadVideos();
    return false;
}

namespace {

constexpr const char* kAdTag = "Helper";

// After an ad has gone, the next one for its place is asked for.
void cacheAgain(const std::string& location) {
    // Any place other than "Default" is cached as "Level Complete".
    Platform::rewardedVideo().cacheLocation(location == "Default" ? "Default" : "Level Complete");
}

}  // namespace

// This only logs; the flag that showRewardAds() tests is not set here.
void Helper::didCacheAd(const std::string& location) {
    engine::Log::debug(kAdTag, "%s", location.c_str());
}

bool Helper::shouldDisplayAd(const std::string&) {
    return true;
}

void Helper::didDisplayAd(const std::string&) {
    engine::Log::debug(kAdTag, "display");
}

void Helper::didDismissAd(const std::string& location) {
    engine::Log::debug(kAdTag, "dismiss");
    cacheAgain(location);
}

void Helper::didCloseAd(const std::string& location) {
    cacheAgain(location);
}

void Helper::didClickAd(const std::string&) {
    engine::Log::debug(kAdTag, "click");
}

// The next video is asked for under "Level Complete" whatever place the reward came from, and the
// amount is not used here.
void Helper::didRewardAd(const std::string&, int) {
    Platform::rewardedVideo().cacheLocation("Level Complete");
}

// A failed load is logged but not tried again from here.
void Helper::didFailToLoadAd(const std::string&, unsigned error) {
    engine::Log::debug(kAdTag, "%u", error);
}

void Helper::didFailToRecordClick(const std::string&, unsigned) {}

void Helper::didConfirmAd(const std::string&) {
    engine::Log::debug(kAdTag, "confirm");
}

void Helper::didCompleteStore(const std::string&) {
    engine::Log::debug(kAdTag, "complete");
}
