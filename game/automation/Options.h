#pragma once
// What the command line asks for. Defaults are a windowed run with the data in the player's
// data dir and the assets built beside the binary.

#include <cstdint>
#include <optional>
#include <string>

struct Options {
    bool headless = false;
    /// A script file, or "-" for standard input.
    std::optional<std::string> script;
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string assets;
    /// 0 easy, 1 medium, 2 hard.
    std::optional<int> mode;
    /// 1 to 5.
    std::optional<int> level;
    bool autoplay = false;
    std::optional<std::string> record;
    /// Window size in pixels; 0 x 0 lets the host choose.
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;
    /// Debug log lines on the terminal too (warnings and errors only by default).
    bool verbose = false;
    /// "auto", "software" or "gl"; "" lets REDHOOD_RENDERER or the host choose.
    std::string renderer;
    bool help = false;
    /// Plays runs sent on standard input one after another (see automation/ReplayWorker.h).
    bool replayWorker = false;
    /// A redhood-services server to report runs to (--services or REDHOOD_SERVICES_URL).
    std::optional<std::string> services;
};
