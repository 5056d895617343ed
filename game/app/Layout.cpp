/*
 * Sizes and centres sprites by the runtime's design size, read anew on each call, and builds
 * dimmed boards from those steps.
 */
#include "app/Layout.h"

#include <engine/Runtime.h>

engine::Size Layout::design() {
    return engine::Runtime::instance().getDesignSize();
}

engine::Vec2 Layout::centre() {
    const engine::Size screen = design();
    return {0.5f * screen.width, 0.5f * screen.height};
}

engine::Sprite* Layout::fit(engine::Sprite* sprite, float width, float height) {
    // Each axis scales on its own, so proportions may change: 100 x 50 fitted to 600 x 400 gives 6
    // and 8. A zero side would divide by zero, so the scale is then left alone.
    if (const engine::Size own = sprite->getContentSize(); own.width > 0 && own.height > 0)
        sprite->setScale(width / own.width, height / own.height);
    return sprite;
}

engine::Sprite* Layout::addDimming(engine::Node* parent, int z) {
    const engine::Size screen = design();
    engine::Sprite* mask = fit(engine::Sprite::create("mask.png"), screen.width, screen.height);
    mask->setPosition(centre());
    mask->setCascadeOpacityEnabled(true);
    mask->setOpacity(kDimOpacity);
    parent->addChild(mask, z);
    return mask;
}

engine::Sprite* Layout::addDimmedBoard(engine::Node* parent, const char* board, float heightShare, int z) {
    const engine::Size screen = design();
    addDimming(parent, z);
    engine::Sprite* sprite =
        fit(engine::Sprite::create(board), 0.8f * screen.width, heightShare * screen.height);
    // At z + 1 the board draws over the mask at z.
    sprite->setPosition(centre());
    parent->addChild(sprite, z + 1);
    return sprite;
}
