/*
 * Shows a judgement picture that needs no owner: it is found again by name and removes itself when
 * its animation ends.
 */
#include "hud/JudgementLabel.h"

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Sprite.h>

#include "app/Layout.h"

void JudgementLabel::show(engine::Node* layer, const std::string& frameName) {
    if (!layer) return;
    if (engine::Node* previous = layer->getChildByName(kName)) previous->removeFromParentAndCleanup(true);

    const engine::Size size = Layout::design();
    engine::Sprite* label = engine::Sprite::createWithSpriteFrameName(frameName);
    label->setName(kName);
    label->setPosition(0.5f * size.width, 0.4f * size.height);
    layer->addChild(label, 10);
    // On a 1000 high screen it climbs from 400 to 600, then fades, and is removed after 0.6 s.
    label->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.3f, engine::Vec2(label->getPositionX(), 0.6f * size.height)),
         engine::FadeOut::create(0.3f), engine::RemoveSelf::create(true)}));
}
