#pragma once
// The main menu: a full-screen background with the button panel (MenuButton) over it. The
// first menu of a run first shows the splash picture for 7 s; the panel is built when the
// splash goes (0.1 s after a later menu is built) and starts to appear 0.5 s after that.
// Its layer is named "GameMenu_NAME", so the help and info overlays can pause and resume it.

#include <engine/Action.h>
#include <engine/Layer.h>
#include <engine/Scene.h>

class MenuButton;

class GameMenuScene : public engine::Layer {
public:
    static constexpr const char* kName = "GameMenu_NAME";
    static constexpr const char* kSplashName = "slashscreen";
    static constexpr float kSplashSeconds = 7.0f;
    static constexpr float kLaterDelay = 0.1f;
    static constexpr float kShowDelay = 0.5f;

    /// A new scene whose only child is a new menu layer.
    static engine::Scene* createScene();
    /// The menu layer, or null when its set-up fails.
    static GameMenuScene* create();

    /// Splash (first menu of the run only), background, and the timed build of the panel.
    bool init() override;
    /// Builds the panel and shows it 0.5 s later.
    void initOptions();

    MenuButton* getMenuButton() const { return menuButton; }

private:
    friend GameMenuScene* engine::make<GameMenuScene>();
    GameMenuScene() = default;

    MenuButton* menuButton = nullptr;
};
