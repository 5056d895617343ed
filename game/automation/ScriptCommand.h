#pragma once
// One parsed line of a script. Coordinates are design units (origin bottom left, y up).

#include <cstdint>
#include <string>

#include <engine/Input.h>

struct ScriptCommand {
    enum class Kind {
        Seed,
        Wait,
        Frames,
        Down,
        Move,
        Up,
        Tap,
        TapTarget,
        Key,
        Dump,
        Screenshot,
        Background,
        Foreground,
        Host,
        Quit,
        /// start LEVEL MODE: as --level and --mode, level 1 to 5 in easy, medium or hard.
        Start,
        /// replay: the run's call-backs come from its host lines only; the host's own stay silent.
        Replay,
    };
    enum class Callback { AdReady, AdViewed, AdDismissed, ScoreReady };

    Kind kind = Kind::Dump;
    /// 1-based line in its file.
    int line = 0;
    /// Seed: the seed; Wait and Frames: the number of frames; Start: the level.
    std::uint64_t count = 0;
    /// Down, Move, Up, Tap: where; TapTarget: the target index in `id`; Start: the mode
    /// (0 easy, 1 medium, 2 hard) in `id`.
    float x = 0, y = 0;
    int id = 0;
    /// Key.
    engine::Key key = engine::Key::Unknown;
    /// Screenshot: the file; Key: the name as written.
    std::string text;
    /// Host.
    Callback callback = Callback::AdReady;
    bool fromThread = false;
};
