#include "characters/Helper.h"

#include <cmath>

Helper* Helper::instance = nullptr;

Helper* Helper::getInstance() {
    if (!instance) {
        // Kept for the whole run: the pending release is balanced by this one reference.
        instance = engine::make<Helper>();
        instance->retain();
    }
    return instance;
}

float Helper::getDesiredRotationTowards(engine::Vec2 from, engine::Vec2 to) {
    const engine::Vec2 d = from - to;
    const float angle = std::atan2(d.y, d.x);
    return -(angle * 57.29578f) - 90.0f;
}

float Helper::getDesiredRotationTowards(engine::Sprite* sprite, engine::Vec2 to) {
    return getDesiredRotationTowards(sprite->getPosition(), to);
}

engine::ParticleSystem* Helper::initParticleEffect(engine::Vec2 position, const std::string& file,
                                                   float scale) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(file);
    system->setPositionType(engine::ParticleSystem::PositionType::Relative);
    system->setPosition(position);
    system->setScale(scale);
    system->setAutoRemoveOnFinish(true);
    return system;
}

void Helper::scaleAniamtion(engine::Node* node, float sx1, float sy1, float sx2, float sy2, float duration) {
    node->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(duration, sx1, sy1), engine::ScaleTo::create(duration, sx2, sy2)}));
}

void Helper::pauseRecursive(engine::Node* node, bool pause) {
    if (!node) return;
    if (pause)
        node->pause();
    else
        node->resume();
    for (engine::Node* child : node->getChildren()) pauseRecursive(child, pause);
}
