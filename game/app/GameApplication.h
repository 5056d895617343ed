#pragma once
// The game's application object, created once by the native entry. At start-up it sets up the
// view ("Lanterra", 750 x 1134 design units stretched exactly over the screen, 1/60 s frames),
// the asset search folders, the twelve sprite sheets, the sounds and the saved data, and runs
// the first scene. Going to the background freezes the frame loop and pauses the music;
// coming back restarts both. It has no data of its own. The menu and the sound and
// rewarded-video services it starts are the installed GameParts' (app/GameParts.h).

#include <engine/Runtime.h>
#include <engine/Scene.h>

class GameApplication : public engine::Application {
public:
    static constexpr float kDesignWidth = 750.0f;
    static constexpr float kDesignHeight = 1134.0f;
    static constexpr const char* kViewName = "Lanterra";

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initContextAttributes() override;

    /// Installs the game view unless the engine has one (a host may make it early to open its
    /// window with the view's name); start-up keeps an existing view.
    static engine::View* ensureView();
    /// Builds the scene the game opens on (the main menu).
    static engine::Scene* createFirstScene();
};
