#pragma once
// The whole game in a benchmark's process, started as the desktop entry starts it: the built
// assets, a private data folder, a seed, the desktop host (headless or a window), the game's
// own start-up up to the menu; then levels started as a mode button starts them, stepped
// frame by frame with the autoplay bot tapping. Benchmarks measure around it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <engine/Engine.h>
#include <engine/sdl/DesktopHost.h>

#include "automation/Autoplay.h"

class BaseGameScene;
class HUD;
struct SDL_Renderer;

struct SessionOptions {
    /// A real window (needs a display) instead of the headless host.
    bool window = false;
    /// Window size in pixels; 0 x 0: the host's choice.
    int width = 0, height = 0;
    /// Frames are drawn (a window always draws; headless only when this is set).
    bool draw = false;
    bool autoplay = true;
    std::uint64_t seed = 1;
    /// Called after the host is prepared and before the game starts up (to put other backends in
    /// front of the host's; the session gives the runtime the host's own back at the end).
    std::function<void(engine::sdl::DesktopHost&)> beforeLaunch;
    /// Called after the game's start-up, before the window opens.
    std::function<void()> afterLaunch;
};

class GameSession {
public:
    explicit GameSession(const SessionOptions& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// False when the host could not start (no display for a window).
    bool ok() const { return ok_; }
    /// Level and mode, then the fade to the level (as a mode button does).
    static void startLevel(int level, int mode);
    /// The bot queues its touches for the frame, then the frame runs.
    void step();
    /// Only the bot's part (for a loop that runs the frames itself).
    void beforeStep();
    /// Steps until a level of that number is playing (its countdown over); false if the game
    /// ended first or it took more than a minute of game time.
    bool stepUntilPlaying(int level);

    engine::sdl::DesktopHost& host() { return *host_; }
    /// The SDL renderer of the session's window, or null headless.
    static SDL_Renderer* windowRenderer();
    static HUD* hud();
    static BaseGameScene* level();
    /// "menu", "level", "gameover", "finish" or "".
    static std::string scene();

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::sdl::DesktopHost> host_;
    Autoplay bot_;
    bool autoplay_ = true;
    bool ok_ = false;
};
