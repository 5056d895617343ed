#pragma once
// Reads script lines into commands. One command a line; "#" starts a comment; blank lines
// are skipped. An error names the place as "FILE:LINE: what is wrong".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/ScriptCommand.h"

class ScriptParser {
public:
    /// sourceName is how errors name the file ("-" for standard input).
    explicit ScriptParser(std::string sourceName) : source_(std::move(sourceName)) {}

    /// Parses the next line of the source (lines are numbered as they are fed). Returns the
    /// command, or nullopt for a blank or comment line or an error (then error() is set).
    std::optional<ScriptCommand> feed(std::string_view line);
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }

    /// Reads and parses a whole file; on failure returns false with the one-line error.
    static bool parseFile(const std::string& path, std::vector<ScriptCommand>& commands, std::string& error);

    /// Frames for S seconds of game time at 1/60 s a frame, rounded to whole frames.
    static std::uint64_t framesFor(double seconds);

private:
    std::optional<ScriptCommand> fail(const std::string& message);

    std::string source_;
    std::string error_;
    int line_ = 0;
    bool sawCommand_ = false;
};
