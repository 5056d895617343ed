/*
 * Fades the whole view while scaling just the picture inside it, so the two actions run on
 * different nodes. Set-up must come before show, which uses the picture.
 */
#include "hud/WinGameView.h"

#include <engine/Runtime.h>

#include "services/LanterraAudioPlayer.h"

WinGameView* WinGameView::create(engine::Node* layer) {
    auto* self = engine::make<WinGameView>();
    if (!self->init()) return nullptr;
    self->initOptions();
    if (layer) layer->addChild(self, 20);
    return self;
}

void WinGameView::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    // Cascading passes the view's opacity down to the picture; without it the fade would not show.
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    image = engine::Sprite::create("complete.png");
    image->setPosition(0.5f * screen.width, 0.5f * screen.height);
    image->setCascadeOpacityEnabled(true);
    addChild(image);
}

void WinGameView::show() {
    // The scale is reset here but the opacity is not, so a replay needs hidden() first to fade in
    // again.
    image->setScale(2.5f);
    // The picture shrinks while the view fades in: both start in the same frame.
    runAction(engine::FadeTo::create(kIn, 255));
    image->runAction(engine::ScaleTo::create(kIn, 1.2f));
    LanterraAudioPlayer::getInstance()->playWin();
}

void WinGameView::hidden() {
    setOpacity(0);
}
