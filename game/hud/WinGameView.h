#pragma once
// The level-complete picture the HUD shows at the end of a level: built invisible, it fades in
// over 0.3 s while shrinking from 2.5 to 1.2 times its size, and stays until the scene goes.

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Sprite.h>

class WinGameView : public engine::Node {
public:
    static constexpr float kIn = 0.3f;

    /// An invisible view with "complete.png" at the screen's centre, added to layer at z-order 20.
    static WinGameView* create(engine::Node* layer);

    void initOptions();
    /// The entrance and its sound.
    void show();
    /// Opacity 0 at once.
    void hidden();

    engine::Sprite* getImage() const { return image; }

private:
    friend WinGameView* engine::make<WinGameView>();
    WinGameView() = default;

    engine::Sprite* image = nullptr;
};
