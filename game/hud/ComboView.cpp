/*
 * Compares the combo last drawn with the global count on each update and rebuilds the digit row
 * only when they differ. The caption is created once and only changes opacity through its parent,
 * while digit sprites are thrown away and made anew. The caption's position and size anchor the
 * row.
 */
#include "hud/ComboView.h"

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "characters/Helper.h"

ComboView* ComboView::create(engine::Node* layer) {
    auto* self = engine::make<ComboView>();
    if (!self->init()) return nullptr;
    self->initOptons();
    if (layer) layer->addChild(self, 10);
    return self;
}

void ComboView::initOptons() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    setCascadeOpacityEnabled(true);
    comboLabel = engine::Sprite::create("combo.png");
    comboLabel->setPosition(0.5f * screen.width, 0.9f * screen.height);
    comboLabel->setScale(1.3f);
    comboLabel->setCascadeOpacityEnabled(true);
    addChild(comboLabel);
    hidden = true;
    changeState(hidden);
    shownCombo = 0;
}

void ComboView::changeState(const bool& hide) {
    setOpacity(hide ? 0 : 255);
}

void ComboView::update() {
    if (shownCombo == GameData::totalCombo) {
        // Reached on the update after the one that drew a fall to 0: that one removed the digits
        // and returned with hidden still false.
        if (!hidden && shownCombo == 0) {
            hidden = true;
            changeState(hidden);
        }
        return;
    }
    shownCombo = GameData::totalCombo;
    if (hidden) {
        hidden = false;
        changeState(hidden);
    }
    for (engine::Sprite* digit : digits) digit->removeFromParentAndCleanup(true);
    digits.clear();
    if (shownCombo == 0) return;

    digits = Helper::makeDigits(shownCombo, "number_%d.png", kDigitScale);
    const std::size_t count = digits.size();
    const float w0 = digits[0]->getBoundingBox().size.width;
    // The integer half counts whole digits: with w0 40, two or three digits both start 40 left of
    // the caption's centre.
    const float startX = count > 1 ? comboLabel->getPositionX() - w0 * static_cast<float>(count / 2)
                                   : comboLabel->getPositionX();
    const float labelBottom = comboLabel->getPositionY() - comboLabel->getBoundingBox().size.height;
    engine::Vec2 at(startX, labelBottom - digits[count - 1]->getBoundingBox().size.height / 2);
    // Digits are stored least significant first, so the walk runs backwards: 12 is held as 2, 1
    // and placed as 1, 2. Testing before decrementing keeps the unsigned index from wrapping at 0.
    for (std::size_t i = count; i-- > 0;) {
        engine::Sprite* digit = digits[i];
        digit->setPosition(at);
        addChild(digit);
        at.x += digit->getBoundingBox().size.width * 1.05f;
    }
}
