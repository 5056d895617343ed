/*
 * Shows the number of hearts left and spends them. The count is drawn by several labels, the cream
 * one and its dark copies, which must hold the same text. GameData::Heart is the only store of the
 * number; the labels are written from it.
 */
#include "hud/Heart.h"

#include <string>

#include <engine/Runtime.h>

#include "app/GameData.h"

Heart* Heart::create(engine::Node* layer) {
    auto* self = engine::make<Heart>();
    if (!self->init()) return nullptr;
    self->initOptions();
    if (layer) layer->addChild(self, 10);
    return self;
}

void Heart::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    icon = engine::Sprite::create("heart.png");
    icon->setPosition(0.05f * screen.width + icon->getContentSize().width / 2, 0.9f * screen.height);
    addChild(icon);

    const float iconWidth = icon->getBoundingBox().size.width;
    // Text size and offset follow the icon: one 84 wide gives a font size of 60 and a label 70 to
    // the right of the icon's position.
    countLabel = engine::Label::createWithTTF("x" + std::to_string(GameData::Heart), kFont, iconWidth / 1.4f,
                                              0, engine::TextAlign::Left);
    countLabel->setPosition(icon->getPositionX() + iconWidth / 1.2f, icon->getPositionY());
    countLabel->setTextColor(engine::Color4B{255, 246, 214, 255});
    // A dark outline drawn under the cream count: white letters alone were lost on pale paths.
    constexpr float kOutline = 2.0f;
    for (const engine::Vec2 by :
         {engine::Vec2(-kOutline, 0), engine::Vec2(kOutline, 0), engine::Vec2(0, -kOutline),
          engine::Vec2(0, kOutline), engine::Vec2(kOutline, -kOutline)}) {
        engine::Label* copy = engine::Label::createWithTTF(countLabel->getString(), kFont, iconWidth / 1.4f,
                                                           0, engine::TextAlign::Left);
        copy->setTextColor(engine::Color4B{60, 26, 18, 255});
        copy->setPosition(countLabel->getPositionX() + by.x, countLabel->getPositionY() + by.y);
        addChild(copy);
        outline.push_back(copy);
    }
    // Added after the copies so that it is drawn over them.
    addChild(countLabel);
}

bool Heart::update() {
    // Spending the last heart goes from 1 to 0, shows "x0" and returns true; the next call reaches
    // -1, is put back to 0 and returns false.
    GameData::Heart -= 1;
    if (GameData::Heart < 0) {
        GameData::Heart = 0;
        return false;
    }
    countLabel->setString("x" + std::to_string(GameData::Heart));
    // Without this the old number would show behind the new one.
    for (engine::Label* copy : outline) copy->setString(countLabel->getString());
    return true;
}
