/*
 * Adds 10 to the shared fever count before the base class flags and removes the item; falling and
 * loss are left to the base class too.
 */
#include "items/Lightning.h"

#include "app/GameData.h"

Lightning* Lightning::create(engine::Node* parent) {
    auto* self = engine::make<Lightning>();
    if (!self->initWithSpriteFrameName("item_lightning.png")) return nullptr;
    self->initOptions();
    if (parent) parent->addChild(self, 10);
    return self;
}

void Lightning::initOptions() {
    setScale(1.2f);
    Item::initOptions();
}

void Lightning::get() {
    GameData::Fever += 10;
    Item::get();
}
