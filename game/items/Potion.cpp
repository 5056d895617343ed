/*
 * Gives life back by passing a negative loss, -1, to ruinLife, then lets the base class flag and
 * remove the item.
 */
#include "items/Potion.h"

#include "app/GameData.h"

Potion* Potion::create(engine::Node* parent) {
    auto* self = engine::make<Potion>();
    if (!self->initWithSpriteFrameName("item_potion.png")) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 10);
    return self;
}

void Potion::initOptions() {
    setScale(1.2f);
    Item::initOptions();
}

void Potion::get() {
    GameData::ruinLife(-1);
    Item::get();
}
