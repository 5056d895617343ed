#pragma once
// Every scene change of the game's flow in one place: which scene each level number opens on
// (a level layer with its HUD, or the final screen past the last level), the menu, game over,
// a replay of the lost level and a new game. Class-level, so that the HUD, its overlays, the
// screens and the rewarded-video call-backs route without holding one another. Each route
// drops every touch and key listener first: the scene it leaves takes no more input. The
// scenes come from the installed GameParts (app/GameParts.h); a route to a scene that is not
// installed stays where it is.

namespace engine {
class Scene;
}

class SceneRouter {
public:
    SceneRouter() = delete;

    /// The fade of every faded scene change, in seconds.
    static constexpr float kFade = 0.5f;

    /// The scene of a level number: the level's layer with a new HUD over it for 1 to 5, null
    /// for any other number.
    static engine::Scene* levelScene(int level);

    /// The level of GameData::Level (1 to 5) with a new HUD, or the final screen for any other
    /// level, through a fade.
    static void goToNextStage();
    /// Spends a heart and plays the same level again with full life and no score, fever or
    /// combo; then saves.
    static void restartStage();
    /// The game-over screen, at once.
    static void goToGameOverStage();
    /// A new game (GameData::reset) and the menu, through a fade.
    static void goToMenu();
    /// Stops the music, starts a new game and shows level 1, through a fade.
    static void resetAllStage();
};
