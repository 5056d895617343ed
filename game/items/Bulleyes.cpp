/*
 * Turns a touch on the inner target into a question to the level, then shows the effects whatever
 * the answer. The target is a child of the bullseye, so its box and the burst are in the
 * bullseye's own space, while the bomb is added to the parent and flies in the parent's space.
 */
#include "items/Bulleyes.h"

#include <engine/Runtime.h>

#include "app/Layout.h"
#include "characters/Helper.h"

Bulleyes* Bulleyes::create(engine::Node*) {
    auto* self = engine::make<Bulleyes>();
    if (!self->initWithSpriteFrameName("redNu_1.png")) return nullptr;
    self->initOptions();
    self->addEvent();
    return self;
}

void Bulleyes::initOptions() {
    const engine::Size screen = Layout::design();
    const engine::Size own = getContentSize();
    // The factors come from the unscaled size: a 200-wide frame on a 640-wide screen gets 0.22 *
    // 640 / 200 = 0.704. An empty size is skipped to avoid dividing by zero.
    if (own.width > 0 && own.height > 0)
        setScale(static_cast<float>(0.22 * screen.width / own.width),
                 static_cast<float>(0.3 * screen.height / own.height));

    target = engine::Sprite::createWithSpriteFrameName("redNu_2.png");
    const engine::Size inner = target->getContentSize();
    // Makes the target as wide as the bullseye and 35 % as high, in unscaled units; the bullseye's
    // own scale then applies on top.
    if (inner.width > 0 && inner.height > 0)
        target->setScale(own.width / inner.width, 0.35f * own.height / inner.height);
    target->setPosition(own.width / 2, own.height - inner.height / 2);
    addChild(target);
}

void Bulleyes::addEvent() {
    auto* listener = engine::TouchOneByOneListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    listener->onTouchEnded = [this](engine::Touch* touch) { onTouchEnded(touch); };
    engine::Runtime::instance().events().addListenerWithSceneGraphPriority(listener, this);
}

bool Bulleyes::onTouchBegan(engine::Touch* touch) {
    // A child's bounding box is in its parent's space, so the touch is converted to this node's
    // space first. Returning false leaves the touch to other listeners and means no touch-end
    // comes here.
    if (!target || !target->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch))) return false;
    // Without a judge the tap still shows its effects, but nothing is scored.
    if (judge) judge->checkIfenemyOnTap(target);
    initBullet();
    target->setSpriteFrame("redNu_3.png");
    engine::ParticleSystem* burst = Helper::getInstance()->initParticleEffect(
        target->getPosition(), "particle/particle_touch.plist", 0.3f);
    addChild(burst, 11);
    return true;
}

void Bulleyes::onTouchEnded(engine::Touch*) {
    showRest();
}

void Bulleyes::showRest() {
    if (target) target->setSpriteFrame("redNu_2.png");
}

void Bulleyes::initBullet() {
    // The bomb flies in the HUD, which holds the bullseyes.
    engine::Node* hud = getParent();
    if (!hud) return;
    const engine::Size screen = Layout::design();
    engine::Sprite* bomb = engine::Sprite::create("bomb.png");
    bomb->setPosition(0.5f * screen.width, 0.1f * screen.height);
    // The bounding box includes the scale, so the bomb lands 0.3 of the drawn height above the
    // bullseye's position.
    const engine::Vec2 destination(getPositionX(), getPositionY() + 0.3f * getBoundingBox().size.height);
    bomb->setRotation(Helper::getInstance()->getDesiredRotationTowards(bomb->getPosition(), destination));
    hud->addChild(bomb, 8);
    bomb->runAction(
        engine::Sequence::create({engine::MoveTo::create(0.2f, destination), engine::RemoveSelf::create()}));
}

// The goal is counted from the current position: with a height of 200, true moves it up 220 and
// false down 220. Two calls with the same value therefore move it twice, and a call during a slide
// starts from wherever it has got to.
void Bulleyes::enable(bool on) {
    const float h = getBoundingBox().size.height;
    const engine::Vec2 to(getPositionX(), getPositionY() + (on ? 1.1f : -1.1f) * h);
    runAction(engine::MoveTo::create(0.3f, to));
}

// Without a target it gives the bullseye's own origin in world space.
engine::Vec2 Bulleyes::getTargetCentre() const {
    return target ? convertToWorldSpace(target->getPosition()) : convertToWorldSpace(engine::Vec2());
}
