#pragma once
// The pause overlay: a dimmed screen with a board of three buttons (restart, play, menu). It
// lies in the running scene beside the HUD, so it keeps taking touches and keys while the
// HUD and the level are paused. Escape or Space presses play.

#include <engine/Action.h>
#include <engine/Input.h>
#include <engine/Layer.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

class PauseScene : public engine::Layer {
public:
    static constexpr const char* kName = "PauseScene";

    /// The overlay, taking touches and keys, added to scene at z-order 20. Null on failure.
    static PauseScene* create(engine::Scene* scene);

    void initOptions();
    /// Installs the swallowing one-touch listener and the keyboard listener, tied to the overlay.
    void addEvent();

    engine::Sprite* getPlayButton() const { return playBtn; }
    engine::Sprite* getRestartButton() const { return restartBtn; }
    engine::Sprite* getMenuButton() const { return menuBtn; }

private:
    friend PauseScene* engine::make<PauseScene>();
    PauseScene() = default;

    bool onTouchBegan(engine::Touch* touch);

    engine::Sprite* playBtn = nullptr;
    engine::Sprite* restartBtn = nullptr;
    engine::Sprite* menuBtn = nullptr;
};
