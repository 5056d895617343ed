/*
 * Shows how far a level has run as a head sprite moving up a bar. The head is a child of the bar,
 * so its positions are in the bar's unscaled space; start() and stop() only add or remove its move
 * action.
 */
#include "hud/DistanceBar.h"

#include <engine/Runtime.h>

#include "app/GameData.h"

DistanceBar* DistanceBar::create(engine::Node* layer) {
    auto* self = engine::make<DistanceBar>();
    if (!self->initWithFile("distanceBar.png")) return nullptr;
    self->initOptions();
    if (layer) layer->addChild(self, 10);
    return self;
}

void DistanceBar::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    // With a design height of 1000 and a picture 200 high, the y scale is 2 and the bar stands 400
    // high; the head still climbs only to local y 200, its content height.
    if (const float ch = getContentSize().height; ch > 0) setScaleY(0.4f * screen.height / ch);
    setPosition(0.95f * screen.width, 0.6f * screen.height);

    head = engine::Sprite::create("redGirlHead.png");
    head->setScaleX(1.3f);
    head->setPosition(getBoundingBox().size.width / 2, 0);
    addChild(head, 0);
}

void DistanceBar::start() {
    engine::Action* climb = engine::MoveTo::create(
        GameData::timeLimit, engine::Vec2(head->getPositionX(), getContentSize().height));
    climb->setTag(kClimbTag);
    head->runAction(climb);
}

void DistanceBar::stop() {
    head->stopAllActions();
}

// Leaves a running climb alone, so stop() has to come first for the head to stay down.
void DistanceBar::reset() {
    head->setPositionY(0);
}
