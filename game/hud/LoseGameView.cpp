/*
 * Presents the game-over picture. initOptions() leaves the view invisible, and show() starts the
 * animation and the sound.
 */
#include "hud/LoseGameView.h"

#include <engine/Runtime.h>

#include "services/LanterraAudioPlayer.h"

LoseGameView* LoseGameView::create(engine::Node* layer) {
    auto* self = engine::make<LoseGameView>();
    if (!self->init()) return nullptr;
    self->initOptions();
    if (layer) layer->addChild(self, 20);
    return self;
}

void LoseGameView::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    // The fade runs on the view while the picture is its child, so opacity has to cascade for it
    // to be seen.
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    image = engine::Sprite::create("gameOver.png");
    image->setPosition(0.5f * screen.width, 0.5f * screen.height);
    image->setCascadeOpacityEnabled(true);
    addChild(image);
}

void LoseGameView::show() {
    // Set on each call, so the shrink starts from 2.5 again.
    image->setScale(2.5f);
    // The picture shrinks while the view fades in: both start in the same frame.
    runAction(engine::FadeTo::create(kIn, 255));
    image->runAction(engine::ScaleTo::create(kIn, 1.2f));
    LanterraAudioPlayer::getInstance()->playGameOver();
}

void LoseGameView::hidden() {
    setOpacity(0);
}
