#pragma once
// What the application object and the router take from the subsystems above app: how to build
// each scene, and the sound and rewarded-video services that start-up and the background
// touch. app holds the state every subsystem reads, so it includes none of the scenes or
// services it starts; the top of the game (installGameParts in game/automation, run by the
// desktop entry before the native entry and again by resetProcessState) hands them in here,
// once a process. A part that was never installed does nothing (a route to a scene it cannot
// build stays where it is).

#include <array>

namespace engine {
class Scene;
}

struct GameParts {
    using SceneBuilder = engine::Scene* (*)();
    using Call = void (*)();

    /// The scene of each level with its level layer, level 1 first.
    std::array<SceneBuilder, 5> levels{};
    /// Puts a new HUD over a level's scene.
    void (*addHud)(engine::Scene* level) = nullptr;
    SceneBuilder menu = nullptr;
    SceneBuilder gameOver = nullptr;
    SceneBuilder finish = nullptr;

    Call preloadSounds = nullptr;
    Call pauseMusic = nullptr;
    Call resumeMusic = nullptr;
    Call stopMusic = nullptr;
    /// Makes the rewarded-video flow the one that answers the host's video call-backs.
    Call installVideoCallbacks = nullptr;

    /// Replaces the installed parts (all of them: a part left null is not installed).
    static void install(const GameParts& parts);
    static const GameParts& installed();

    /// Calls a part if it is installed.
    static void call(Call part) {
        if (part) part();
    }
    /// The scene a builder makes, or null when it is not installed.
    static engine::Scene* build(SceneBuilder builder) { return builder ? builder() : nullptr; }
};
