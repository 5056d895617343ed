#pragma once
// The full-screen red flash the status bar shows when the girl loses life. Invisible
// between flashes; a new flash cuts a running one short and rises again from where it is.

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Sprite.h>

class AlertLayer : public engine::Sprite {
public:
    /// The flash ("shan.png") covering the design area, invisible, added to parent at z-order
    /// 20. Null when the picture is missing.
    static AlertLayer* create(engine::Node* parent);

    void initOptions();
    /// One flash: up to full opacity in 0.1 s, back to nothing in 0.2 s.
    void show();

private:
    friend AlertLayer* engine::make<AlertLayer>();
    AlertLayer() = default;
};
