#pragma once
// One run of the game on the desktop host: the host, the game's native entry, the state dump
// and the focus pause, wired the same way for the desktop entry and for the replay worker, so
// a replayed run starts exactly as a headless script does.

#include <functional>
#include <string>

#include <engine/sdl/DesktopHost.h>

#include "automation/ScriptRunner.h"
#include "automation/StateDump.h"
#include "hud/FocusPause.h"

class GameApplication;

class GameSession {
public:
    /// Told of each command the player's side sends the game ("dump", "background",
    /// "foreground"), for recorders; may be empty.
    using Note = std::function<void(const std::string&)>;

    /// Builds the game's parts and enters it (the asset and data folders are set before).
    explicit GameSession(Note note = {});
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    engine::sdl::DesktopHost& host() { return host_; }
    GameApplication& app() { return app_; }
    StateDump& dump() { return dump_; }

    /// Starts a level as a mode button would: the level first, then the mode.
    static void startLevel(int level, int mode);

    /// What a script may ask of this session; its level starts go through startLevel.
    ScriptRunner::Hooks scriptHooks(std::function<void(int, int)> startLevel = GameSession::startLevel);

    /// Sets up the view, prepares the host and connects its events to the game; false when the
    /// host cannot start. The game is launched after, by the caller, and then the host's window
    /// opened (host().open()): the first scene's pictures are decoded while it opens.
    bool openHost(const engine::sdl::DesktopOptions& desktop);

private:
    void note(const std::string& command) const {
        if (note_) note_(command);
    }

    Note note_;
    engine::sdl::DesktopHost host_;
    StateDump dump_;
    GameApplication& app_;
    FocusPause focus_;
};
