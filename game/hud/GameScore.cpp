/*
 * Draws the score as a row of digit sprites beside a caption. shownScore remembers what the row
 * was built from, and update() compares it with GameData::totalScore before rebuilding. Every path
 * that replaces the row goes through clearDigits(), so old sprites leave the node before new ones
 * enter.
 */
#include "hud/GameScore.h"

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "characters/Helper.h"

GameScore* GameScore::create(engine::Node* layer) {
    auto* self = engine::make<GameScore>();
    if (!self->init()) return nullptr;
    self->initOptions();
    if (layer) layer->addChild(self, 10);
    return self;
}

void GameScore::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    scoreLabel = engine::Sprite::create("scoreMc.png");
    scoreLabel->setPosition(0.6f * screen.width, 0.98f * screen.height);
    scoreLabel->setScale(1.5f);
    addChild(scoreLabel);
    shownScore = 0;
    // A total carried in from before is drawn at once; a total of 0 equals shownScore and draws
    // nothing.
    update();
}

void GameScore::clearDigits() {
    for (engine::Sprite* digit : digits) digit->removeFromParentAndCleanup(true);
    digits.clear();
}

void GameScore::update() {
    if (shownScore == GameData::totalScore) return;
    shownScore = GameData::totalScore;
    clearDigits();
    digits = Helper::makeDigits(shownScore, "score_number_%d.png", kDigitScale);
    // Most significant first: the first right of the caption, each next 1.1 widths further.
    engine::Vec2 at(scoreLabel->getPositionX() + scoreLabel->getBoundingBox().size.width,
                    scoreLabel->getPositionY());
    // Digits are stored least significant first, so the loop runs backwards: 120 is held as 0, 2,
    // 1 and index 2 places the 1 first. Testing before the decrement keeps the unsigned index from
    // wrapping on an empty list.
    for (std::size_t i = digits.size(); i-- > 0;) {
        engine::Sprite* digit = digits[i];
        digit->setPosition(at);
        addChild(digit, 0);
        at.x += digit->getBoundingBox().size.width * 1.1f;
    }
}

void GameScore::reset() {
    clearDigits();
    engine::Sprite* zero = engine::Sprite::createWithSpriteFrameName("number_0.png");
    zero->setPosition(scoreLabel->getPositionX() + scoreLabel->getBoundingBox().size.width,
                      scoreLabel->getPositionY());
    addChild(zero, 10);
    // Kept in digits so that the next clearDigits() removes it too.
    digits.pushBack(zero);
}
