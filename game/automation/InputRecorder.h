#pragma once
// Writes down what the player does (--record FILE): every touch and key press the runtime
// delivers, at its frame; every level started from the command line or a script; the app
// leaving for the background and coming back; every host call-back (a video ready, watched,
// closed; the score request answered) at the frame its handler ran; and every dump a script
// asks for. The script it writes replays the run headless to the same dumps at the same
// frames: it opens with "seed N" (the seed in force) and "replay" (the call-backs then come
// from its host lines alone, never also from the local stand-ins) and ends with the frames up
// to the end of the run and a dump (unless the run's own last dump stands there).

#include <cstdint>
#include <string>
#include <vector>

#include <engine/Input.h>
#include <engine/Runtime.h>

class InputRecorder {
public:
    explicit InputRecorder(std::uint64_t seed) : seed_(seed) {}

    /// Starts listening to the runtime's delivered input.
    void install();
    /// Stops listening.
    void uninstall();
    /// A level started (1 to 5, mode 0 to 2) before the next frame.
    void noteStart(int level, int mode);
    /// A script command that happened before the next frame ("background", "foreground",
    /// "dump").
    void noteCommand(const std::string& line);
    /// A host call-back ("ad-ready") whose handler runs in the current frame.
    void noteCallback(const std::string& name);
    /// Records one delivered event at the current frame (install() routes them here).
    void noteInput(const engine::QueuedInput& input);

    /// The script of everything recorded, up to lastFrame.
    std::string script(std::uint64_t lastFrame) const;
    /// Writes script(lastFrame) to file; false with the reason in error.
    bool write(const std::string& file, std::uint64_t lastFrame, std::string& error) const;

    /// The script name of a key ("d", "escape"), or "" when it has none.
    static std::string keyName(engine::Key key);

private:
    struct Entry {
        std::uint64_t frame;
        std::string line;
    };

    std::uint64_t seed_;
    std::vector<Entry> entries_;
};
