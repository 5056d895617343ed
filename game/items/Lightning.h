#pragma once
// The lightning: taking it adds 10 to the fever gauge (GameData::Fever); the gauge's limit is
// the HUD's business, not the item's.

#include <engine/Action.h>
#include <engine/Node.h>

#include "items/Item.h"

class Lightning final : public Item {
public:
    /// Makes a lightning from "item_lightning.png" at scale 1.2 and adds it to parent at
    /// z-order 10; the caller places it. Null when the frame is missing.
    static Lightning* create(engine::Node* parent);

    void initOptions() override;
    /// Fever + 10, then the item leaves the path.
    void get() override;

private:
    friend Lightning* engine::make<Lightning>();
    Lightning() = default;
};
