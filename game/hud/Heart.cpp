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
    countLabel = engine::Label::createWithTTF("x" + std::to_string(GameData::Heart), kFont, iconWidth / 1.4f,
                                              0, engine::TextAlign::Left);
    countLabel->setPosition(icon->getPositionX() + iconWidth / 1.2f, icon->getPositionY());
    addChild(countLabel);
}

bool Heart::update() {
    GameData::Heart -= 1;
    if (GameData::Heart < 0) {
        GameData::Heart = 0;
        return false;
    }
    countLabel->setString("x" + std::to_string(GameData::Heart));
    return true;
}
