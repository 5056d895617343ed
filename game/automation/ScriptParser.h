#pragma once
// Reads script lines into commands. One command a line; "#" starts a comment; blank lines
// are skipped. An error names the place as "FILE:LINE: what is wrong"; what it quotes of the
// line is cut to 80 characters with control characters shown as \xNN, whatever the source. A
// UTF-8 byte-order mark before the first line is skipped; a line over 64 KiB is refused.

#include <istream>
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

    /// The longest line a script may have, in bytes.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    /// How much of a line or an argument an error quotes.
    static constexpr std::size_t kQuotedChars = 80;

    /// Reads one line (without its end) from in, but never more than kMaxLineBytes + 1 bytes
    /// of it: a longer line is cut there for feed() to refuse, and the rest is left unread.
    /// False at the end of the stream (or a read error) with nothing read.
    static bool readLine(std::istream& in, std::string& line);
    /// text cut to kQuotedChars characters ("..." after a cut), control characters as \xNN.
    static std::string quoted(std::string_view text);
    /// text with every control character written as \xNN, whatever the source.
    static std::string printable(std::string_view text);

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
