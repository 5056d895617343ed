/*
 * Turns a touch on the button into a paused game with an overlay over it. The HUD is reached as
 * the button's parent, so the layer given to create() decides whether there is anything to pause.
 */
#include "hud/PauseButton.h"

#include <engine/Runtime.h>

#include "hud/HUD.h"
#include "hud/PauseScene.h"
#include "services/LanterraAudioPlayer.h"

PauseButton* PauseButton::create(engine::Node* layer) {
    auto* self = engine::make<PauseButton>();
    if (!self->initWithFile("pause_btn.png")) return nullptr;
    self->initOptions();
    self->addEvent();
    if (layer) layer->addChild(self, 10);
    return self;
}

void PauseButton::initOptions() {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const engine::Size own = getContentSize();
    setScale(1.4f, 1.2f);
    // 30 design units from the top and right edges, measured to the unscaled picture.
    setPosition(screen.width - own.width / 2 - 30, screen.height - own.height / 2 - 30);
}

void PauseButton::addEvent() {
    auto* listener = engine::TouchOneByOneListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    engine::Runtime::instance().events().addListenerWithSceneGraphPriority(listener, this);
}

bool PauseButton::onTouchBegan(engine::Touch* touch) {
    engine::Node* parent = getParent();
    // getBoundingBox() is in the parent's space, so the touch is converted to that space and not
    // to the button's own.
    const engine::Vec2 at = parent ? parent->convertTouchToNodeSpace(touch) : touch->getLocation();
    if (!getBoundingBox().containsPoint(at)) return false;
    auto* audio = LanterraAudioPlayer::getInstance();
    // Effects are paused before the click is played, so that the click itself is not held.
    audio->pauseAllEffect();
    audio->playButton();
    // Under any other parent the overlay still opens, but nothing is paused.
    if (auto* hud = dynamic_cast<HUD*>(parent)) hud->pauseGame();
    PauseScene::create(engine::Runtime::instance().runningScene());
    return true;
}
