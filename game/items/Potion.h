#pragma once
// The potion: taking it gives the girl back one life (never above five, and nothing while the
// ultimate runs).

#include <engine/Action.h>
#include <engine/Node.h>

#include "items/Item.h"

class Potion final : public Item {
public:
    /// Makes a potion from "item_potion.png" at scale 1.2 and adds it to parent at z-order
    /// 10; the caller places it. Null when the frame is missing.
    static Potion* create(engine::Node* parent);

    void initOptions() override;
    /// One life back, then the item leaves the path.
    void get() override;

private:
    friend Potion* engine::make<Potion>();
    Potion() = default;
};
