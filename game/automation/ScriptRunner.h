#pragma once
// Runs a script against the game, one frame at a time: before each frame the host calls
// beforeStep(), which carries out commands until one needs frames to pass (wait, frames, the
// frame inside a tap) or the script ends. Touches and keys are queued for the start of the
// next frame. Dumps go to `out` at once, flushed; errors go to `err` as one line.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <engine/Math.h>

#include "automation/ScriptSource.h"

class ScriptRunner {
public:
    struct Hooks {
        /// The state as one JSON line.
        std::function<std::string()> dump;
        /// Writes the current frame as a PNG; false on failure.
        std::function<bool(const std::string&)> screenshot;
        std::function<void()> enterBackground;
        std::function<void()> enterForeground;
        /// The screen centre of bullseye i's inner target; nullopt (with the reason in the
        /// string) when it cannot be found.
        std::function<std::optional<engine::Vec2>(int, std::string&)> targetCentre;
        /// Starts a level (1 to 5) in a mode (0 to 2) as a mode button would.
        std::function<void(int, int)> startLevel;
        /// A key pressed as on the keyboard, for what the window itself does with it (F11: full
        /// screen); the game gets the key as well.
        std::function<void(engine::Key)> hostKey;
    };

    /// sourceName names the script in errors; realClock: a window runs on, and a command
    /// that has not come yet lets frames pass.
    ScriptRunner(ScriptSource& source, std::string sourceName, Hooks hooks, std::ostream& out,
                 std::ostream& err, bool realClock);

    /// Takes a "seed N" that opens the script, so that it can be applied before start-up.
    std::optional<std::uint64_t> takeLeadingSeed();
    /// Before each frame. False when the run is over (see exitCode()).
    bool beforeStep();
    /// 0: the script ended or quit; 2: a bad line in a streamed script; 1: a command failed.
    int exitCode() const { return exitCode_; }

private:
    bool execute(const ScriptCommand& c);
    void enterCallback(const ScriptCommand& c);
    bool stop(int code);

    ScriptSource& source_;
    std::string sourceName_;
    Hooks hooks_;
    std::ostream& out_;
    std::ostream& err_;
    bool realClock_;
    std::optional<ScriptSource::Next> lookahead_;
    std::uint64_t framesLeft_ = 0;
    std::optional<ScriptCommand> pendingUp_;
    int exitCode_ = 0;
    bool over_ = false;
};
