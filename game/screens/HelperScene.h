#pragma once
// The help overlay: a full-screen page that explains the game, with an exit button at the
// bottom. It lies in the running scene over the menu, which is paused (actions, timers and
// touches) while the overlay is open and resumed when it closes. The exit button or Escape
// closes it; a tap anywhere else does nothing.

#include <engine/Action.h>
#include <engine/Layer.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

class HelperScene : public engine::Layer {
public:
    static constexpr const char* kName = "HelperScene";

    /// The overlay over scene at z-order 20, with the menu paused. Null on failure.
    static HelperScene* create(engine::Scene* scene);

    void initOptions();
    void addEvent();
    /// Removes the overlay and resumes the menu.
    void close();

    engine::Sprite* getExitButton() const { return exitButton; }

private:
    friend HelperScene* engine::make<HelperScene>();
    HelperScene() = default;

    engine::Sprite* exitButton = nullptr;
};
