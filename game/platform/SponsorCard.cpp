/*
 * Runs a full-screen card for a set time and reports once whether it was watched to the end.
 * create builds the card and schedules update, which adds up the frame times and redraws the
 * countdown and the bar. Running out of time, the close button, Escape and closeEarly all lead to
 * finish, the single way out, where a flag keeps the owner from being told twice.
 */
#include "platform/SponsorCard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <engine/Input.h>
#include <engine/Runtime.h>

#include "platform/StandInPictures.h"

namespace {

constexpr const char* kFont = "fonts/Marker Felt.ttf";
// Shared by the track and the bar that fills it, and used to find their common left edge.
constexpr int kBarWidth = 560;

engine::Label* text(const std::string& s, float size, engine::Color4B colour, float lineWidth = 0) {
    engine::Label* label = engine::Label::createWithTTF(s, kFont, size, lineWidth, engine::TextAlign::Center);
    label->setTextColor(colour);
    return label;
}

}  // namespace

// Returns null without a scene or when init fails, and the callback is then never called, so the
// caller has to handle that case itself.
SponsorCard* SponsorCard::create(engine::Scene* scene, float seconds, Ended ended) {
    if (!scene) return nullptr;
    auto* self = engine::make<SponsorCard>();
    if (!self->init()) return nullptr;
    self->setName(kName);
    // A negative length counts as zero: the card then ends as watched on its first update.
    self->length = std::max(seconds, 0.0f);
    self->onEnded = std::move(ended);
    self->build();
    self->addEvent();
    // A video covers the whole game, its overlays included.
    scene->addChild(self, 1000);
    self->scheduleUpdate();
    return self;
}

// Clamped because the last frame usually carries elapsed a little past the length.
float SponsorCard::remaining() const {
    return std::max(0.0f, length - static_cast<float>(elapsed));
}

void SponsorCard::build() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const float cx = 0.5f * screen.width, cy = 0.5f * screen.height;

    engine::Sprite* black = StandInPictures::roundedBox(4, 4, 0, {14, 16, 26, 255}, {14, 16, 26, 255}, 0);
    black->setScale(screen.width / 4, screen.height / 4);
    black->setPosition(cx, cy);
    addChild(black, 0);

    engine::Label* sponsored = text("SPONSORED", 26, {170, 170, 185, 255});
    sponsored->setAnchorPoint({0, 0.5f});
    sponsored->setPosition(32, screen.height - 50);
    addChild(sponsored, 2);

    closeButton = StandInPictures::closeButton(64, {70, 72, 88, 235}, {255, 255, 255, 255});
    closeButton->setPosition(screen.width - 50, screen.height - 50);
    addChild(closeButton, 2);

    countdown = text("", 28, {255, 255, 255, 255});
    countdown->setAnchorPoint({1, 0.5f});
    // The close button spans 18 to 82 units from the right edge, so text ending at 100 stays clear
    // of it and grows to the left.
    countdown->setPosition(screen.width - 100, screen.height - 50);
    addChild(countdown, 2);

    engine::Sprite* card =
        StandInPictures::roundedBox(600, 660, 40, {251, 243, 220, 255}, {107, 62, 30, 255}, 6);
    card->setPosition(cx, cy + 40);
    addChild(card, 1);
    engine::Label* title = text("Grandma's Bakery", 58, {172, 38, 38, 255});
    title->setPosition(cx, cy + 300);
    addChild(title, 2);
    engine::Sprite* girl = engine::Sprite::createWithSpriteFrameName("redhood_win.png");
    girl->setScale(1.3f);
    girl->setPosition(cx, cy + 90);
    addChild(girl, 2);
    engine::Label* pitch =
        text("Fresh berry pies, baked every morning\nat the edge of the forest.", 30, {84, 52, 30, 255});
    pitch->setPosition(cx, cy - 140);
    addChild(pitch, 2);
    engine::Label* slogan = text("Worth the walk past the wolves!", 24, {130, 122, 112, 255});
    slogan->setPosition(cx, cy - 220);
    addChild(slogan, 2);

    engine::Sprite* track =
        StandInPictures::roundedBox(kBarWidth, 18, 9, {60, 62, 78, 255}, {60, 62, 78, 255}, 0);
    track->setPosition(cx, 0.17f * screen.height);
    addChild(track, 1);
    progress = StandInPictures::roundedBox(kBarWidth, 18, 9, {246, 196, 64, 255}, {246, 196, 64, 255}, 0);
    // Anchored at its left end, so that scaling in x fills the bar rightwards from a fixed edge
    // and not outwards from its middle.
    progress->setAnchorPoint({0, 0.5f});
    progress->setPosition(cx - kBarWidth / 2.0f, 0.17f * screen.height);
    addChild(progress, 2);

    engine::Label* reward = text("Watch to the end to earn 2 hearts", 28, {255, 255, 255, 255});
    reward->setPosition(cx + 22, 0.11f * screen.height);
    addChild(reward, 2);
    engine::Sprite* heart = engine::Sprite::create("heart.png");
    heart->setPosition(reward->getBoundingBox().minX() - 30, reward->getPositionY());
    addChild(heart, 2);
    // Sets the first countdown text and empties the bar before a frame is drawn. It uses both
    // nodes, so it has to come after they are made.
    refresh();
}

void SponsorCard::addEvent() {
    auto& events = engine::Runtime::instance().events();
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    // Every touch is the card's; only the close button does anything.
    touches->onTouchBegan = [this](engine::Touch* touch) {
        // The button's box is in the card's own coordinates, so the touch is converted to them
        // before the test.
        if (closeButton->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch))) finish(false);
        return true;
    };
    events.addListenerWithSceneGraphPriority(touches, this);

    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) {
        if (key == engine::Key::Escape) finish(false);
        return true;
    };
    keys->onKeyReleased = [](engine::Key) { return true; };
    events.addListenerWithSceneGraphPriority(keys, this);
}

void SponsorCard::update(float dt) {
    elapsed += dt;
    // Whole frames can fall a hair short of the length in floating point.
    if (elapsed + 1e-6 >= length) {
        finish(true);
        // finish has removed the card, so its nodes must not be redrawn after it.
        return;
    }
    refresh();
}

void SponsorCard::refresh() {
    // Rounds up, so 4.2 seconds left reads 5 and 0 appears only at the end. The small subtraction
    // stops an error such as 4.0000005 from showing as 5.
    const int seconds = static_cast<int>(std::ceil(remaining() - 1e-6f));
    countdown->setString("Reward in " + std::to_string(std::max(seconds, 0)));
    // A zero length counts as complete, which avoids dividing by it. After 2 of 5 seconds the
    // scale is 0.4, or 224 of the bar's 560 units.
    const float done = length > 0 ? std::clamp(static_cast<float>(elapsed) / length, 0.0f, 1.0f) : 1.0f;
    progress->setScaleX(done);
}

// The order matters. The flag is set first so that a second call does nothing, and the callback is
// moved into a local because removing the card may destroy its members. The owner is told last,
// when the card is already out of the scene and a new one can be opened.
void SponsorCard::finish(bool watched) {
    if (ended) return;
    ended = true;
    unscheduleUpdate();
    Ended tell = std::move(onEnded);
    removeFromParentAndCleanup(true);
    if (tell) tell(watched);
}
