#pragma once
// One parsed line of a script. Coordinates are design units (origin bottom left, y up).

#include <cstdint>
#include <string>

#include <engine/Engine.h>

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
    };
    enum class Callback { AdReady, AdViewed, AdDismissed, ScoreReady };

    Kind kind = Kind::Dump;
    /// 1-based line in its file.
    int line = 0;
    /// Seed: the seed; Wait and Frames: the number of frames.
    std::uint64_t count = 0;
    /// Down, Move, Up, Tap: where; TapTarget: the target index in `id`.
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
