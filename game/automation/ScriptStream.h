#pragma once
// Commands read line by line from a stream (standard input: another program drives the game
// over a pipe). Each line is parsed when it arrives; a bad line ends the run with its error.
// In the background mode a reader thread takes the lines, so a window keeps running on the
// real clock while no command has come; otherwise lines are read when asked for.

#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "automation/ScriptParser.h"
#include "automation/ScriptSource.h"

class ScriptStream : public ScriptSource {
public:
    /// The stream must outlive this object, and in the background mode the process (the
    /// reader thread is never joined: a blocking read cannot be interrupted).
    ScriptStream(std::istream& in, std::string sourceName, bool background);
    Next next(bool wait) override;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::string> lines;
        bool ended = false;
    };
    /// The next raw line: nullopt when the stream has ended, or (not waiting) when none is
    /// there yet; `pending` tells the two apart.
    std::optional<std::string> nextLine(bool wait, bool& pending);

    std::istream& in_;
    ScriptParser parser_;
    std::shared_ptr<Shared> shared_;
    bool done_ = false;
};
