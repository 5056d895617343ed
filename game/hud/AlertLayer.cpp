/*
 * Builds the flash picture at opacity 0 and afterwards animates only that opacity, so one sprite
 * stays in its parent and serves repeated flashes.
 */
#include "hud/AlertLayer.h"

#include <engine/Runtime.h>

#include "app/Layout.h"

AlertLayer* AlertLayer::create(engine::Node* parent) {
    auto* self = engine::make<AlertLayer>();
    if (!self->initWithFile("shan.png")) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 20);
    return self;
}

void AlertLayer::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    setPosition(0.5f * screen.width, 0.5f * screen.height);
    Layout::fit(this, screen.width, screen.height);
}

void AlertLayer::show() {
    // Two overlapping flashes would otherwise both drive the opacity.
    stopAllActions();
    runAction(engine::Sequence::create({engine::FadeTo::create(0.1f, 255), engine::FadeTo::create(0.2f, 0)}));
}
