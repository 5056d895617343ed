/*
 * Turns script text into ScriptCommand values, checking arguments here so that the runner need
 * not. feed() strips the comment, splits the line into words, looks up the first one and fills the
 * fields that command uses; fail() records an error and ends the line with nullopt. A blank line
 * gives nullopt too, so callers must ask failed() after each feed(). parseFile() drives this with
 * readLine() and stops at the first error.
 */
#include "automation/ScriptParser.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Longest script wait we accept: a day of game time.
constexpr double kMaxSeconds = 24.0 * 3600.0;
// 86400 s at 60 frames a second is 5184000, the figure written out in the frames error below; the
// two must change together.
constexpr std::uint64_t kMaxFrames = 24ull * 3600ull * 60ull;

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Accepts text only if the whole of it is a number of type T. from_chars takes no leading plus
// sign and, for an unsigned T, no minus, so "-1" is refused as a seed.
template <class T>
std::optional<T> number(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if constexpr (std::is_floating_point_v<T>) {
        // Too small to tell from zero ("1e-400") is zero; too large stays an error.
        if (ec == std::errc::result_out_of_range && end == text.data() + text.size()) {
            // from_chars reports overflow and underflow with the same code, so strtod decides:
            // "1e-400" gives 0 and passes as zero, while "1e400" gives infinity and goes on to the
            // error below.
            const double wide = std::strtod(text.c_str(), nullptr);
            if (std::fabs(wide) < 1.0) return T(0);
        }
    }
    // Leftover characters refuse the text: "1.5" read as an int stops at the point.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars reads "inf" and "nan" as numbers; neither works as a position or a time.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A new command needs its word here, a case in feed() and one in ScriptRunner::execute().
const std::map<std::string, ScriptCommand::Kind>& kinds() {
    using K = ScriptCommand::Kind;
    static const std::map<std::string, K> table = {
        {"seed", K::Seed},
        {"wait", K::Wait},
        {"frames", K::Frames},
        {"down", K::Down},
        {"move", K::Move},
        {"up", K::Up},
        {"tap", K::Tap},
        {"tap-target", K::TapTarget},
        {"key", K::Key},
        {"dump", K::Dump},
        {"screenshot", K::Screenshot},
        {"background", K::Background},
        {"foreground", K::Foreground},
        {"host", K::Host},
        {"quit", K::Quit},
        {"start", K::Start},
        {"replay", K::Replay},
    };
    return table;
}

}  // namespace

// Rounds to the nearest frame: 0.5 s gives 30, 0.01 s gives 1 (from 0.6) and 0.008 s gives 0 (from
// 0.48). The caller must have checked the range, as feed() does, since llround has no defined
// result for values its type cannot hold.
std::uint64_t ScriptParser::framesFor(double seconds) {
    return static_cast<std::uint64_t>(std::llround(seconds * 60.0));
}

// error_ is never empty after this, which is what failed() tests; the nullopt lets feed() return
// the call directly.
std::optional<ScriptCommand> ScriptParser::fail(const std::string& message) {
    error_ = source_ + ":" + std::to_string(line_) + ": " + message;
    return std::nullopt;
}

std::string ScriptParser::quoted(std::string_view text) {
    const bool cut = text.size() > kQuotedChars;
    // The cut comes before the escaping, so the limit counts source bytes: 80 tabs come out as 320
    // characters.
    if (cut) text = text.substr(0, kQuotedChars);
    std::string out = printable(text);
    if (cut) out += "...";
    return out;
}

std::string ScriptParser::printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would be taken for control
        // characters; as unsigned they pass, so UTF-8 text stays readable. A tab becomes \x09, one
        // digit from each half of the byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

// Takes bytes straight from the stream buffer so that the length stays bounded, which std::getline
// does not offer. sbumpc() leaves the stream's state alone, so the end and error bits are set by
// hand.
bool ScriptParser::readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf || !in.good()) return false;
    for (bool any = false;;) {
        int c = 0;
        try {
            c = buf->sbumpc();
        } catch (...) {  // a read error (the "file" is a folder)
            in.setstate(std::ios::badbit);
            return false;
        }
        if (c == std::char_traits<char>::eof()) {
            // A last line without a newline is still returned; eofbit then makes the next call
            // stop at good(). With nothing read, failbit is set too, as std::getline does.
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            return any;
        }
        any = true;
        if (c == '\n') return true;
        line += static_cast<char>(c);
        // One byte over the limit is enough for feed() to refuse the line: 65537 bytes at most
        // come back.
        if (line.size() > kMaxLineBytes) return true;
    }
}

std::optional<ScriptCommand> ScriptParser::feed(std::string_view line) {
    using K = ScriptCommand::Kind;
    // Blank and refused lines count too, so the numbers match the file. Clearing the error lets
    // one parser go on after a bad line.
    ++line_;
    error_.clear();
    if (line.size() > kMaxLineBytes)
        return fail("line longer than 64 KiB, starting \"" + quoted(line) + "\"");
    // An editor's byte-order mark before the first line is no part of the script.
    if (line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    // This holds for the whole line, so a screenshot's file name cannot contain "#".
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string> w = words(line);
    if (w.empty()) return std::nullopt;

    auto it = kinds().find(w[0]);
    if (it == kinds().end()) return fail("unknown command \"" + quoted(w[0]) + "\"");
    ScriptCommand c;
    c.kind = it->second;
    c.line = line_;
    const std::string& name = w[0];
    const std::size_t args = w.size() - 1;
    // Counts the words after the command. On false the error is already set, so the caller just
    // returns nullopt.
    const auto arity = [&](std::size_t lo, std::size_t hi, const char* shape) -> bool {
        if (args >= lo && args <= hi) return true;
        fail(name + " takes " + shape);
        return false;
    };
    // Blank lines, comments and unknown words return before this point, so a seed may still follow
    // a heading of comments.
    const bool first = !sawCommand_;
    sawCommand_ = true;

    switch (c.kind) {
        case K::Seed: {
            if (!arity(1, 1, "one whole number")) return std::nullopt;
            if (!first) return fail("seed is only allowed as the first command");
            auto n = number<std::uint64_t>(w[1]);
            if (!n) return fail("seed takes one whole number, got \"" + quoted(w[1]) + "\"");
            c.count = *n;
            break;
        }
        case K::Wait: {
            if (!arity(1, 1, "a number of seconds")) return std::nullopt;
            auto s = number<double>(w[1]);
            // The range is checked before framesFor() converts the value; the finite check in
            // number() has already refused NaN, which would pass both comparisons.
            if (!s || *s < 0 || *s > kMaxSeconds)
                return fail("wait takes seconds from 0 to 86400, got \"" + quoted(w[1]) + "\"");
            c.count = framesFor(*s);
            break;
        }
        case K::Frames: {
            if (!arity(1, 1, "a number of frames")) return std::nullopt;
            auto n = number<std::uint64_t>(w[1]);
            if (!n || *n > kMaxFrames)
                return fail("frames takes a whole number from 0 to 5184000, got \"" + quoted(w[1]) + "\"");
            c.count = *n;
            break;
        }
        case K::Down:
        case K::Move:
        case K::Up:
        case K::Tap: {
            const bool tap = c.kind == K::Tap;
            // tap takes no ID because the runner always taps with touch 0; for the others a
            // missing ID leaves 0.
            if (!arity(2, tap ? 2 : 3, tap ? "X Y" : "X Y [ID]")) return std::nullopt;
            auto x = number<float>(w[1]);
            auto y = number<float>(w[2]);
            if (!x || !y)
                return fail(name + " takes X Y in design units, got \"" + quoted(w[1]) + " " + quoted(w[2]) +
                            "\"");
            c.x = *x;
            c.y = *y;
            if (args == 3) {
                auto id = number<int>(w[3]);
                if (!id || *id < 0)
                    return fail(name + " takes a touch ID of 0 or more, got \"" + quoted(w[3]) + "\"");
                c.id = *id;
            }
            break;
        }
        case K::TapTarget: {
            if (!arity(1, 1, "a target from 0 to 3")) return std::nullopt;
            auto i = number<int>(w[1]);
            if (!i || *i < 0 || *i > 3)
                return fail("tap-target takes a target from 0 to 3, got \"" + quoted(w[1]) + "\"");
            c.id = *i;
            break;
        }
        case K::Key: {
            if (!arity(1, 1, "a key name")) return std::nullopt;
            c.key = engine::keyFromName(w[1]);
            if (c.key == engine::Key::Unknown) return fail("unknown key \"" + quoted(w[1]) + "\"");
            c.text = w[1];
            break;
        }
        case K::Screenshot: {
            if (args < 1) return fail("screenshot takes a file name");
            // The file is the rest of the line, so a name may hold spaces.
            std::string_view rest =
                line.substr(line.find("screenshot") + std::string_view("screenshot").size());
            // With at least one argument, rest holds a non-blank character, so both searches
            // succeed. "screenshot my shot.png" gives "my shot.png"; the "\r" of a CRLF line is
            // trimmed here because this text does not come from words().
            const auto b = rest.find_first_not_of(" \t");
            const auto e = rest.find_last_not_of(" \t\r\n");
            c.text = std::string(rest.substr(b, e - b + 1));
            break;
        }
        case K::Host: {
            if (!arity(1, 2, "a call-back and an optional \"thread\"")) return std::nullopt;
            static const std::map<std::string, ScriptCommand::Callback> callbacks = {
                {"ad-ready", ScriptCommand::Callback::AdReady},
                {"ad-viewed", ScriptCommand::Callback::AdViewed},
                {"ad-dismissed", ScriptCommand::Callback::AdDismissed},
                {"score-ready", ScriptCommand::Callback::ScoreReady},
            };
            auto cb = callbacks.find(w[1]);
            if (cb == callbacks.end())
                return fail("host takes ad-ready, ad-viewed, ad-dismissed or score-ready, got \"" +
                            quoted(w[1]) + "\"");
            c.callback = cb->second;
            if (args == 2) {
                if (w[2] != "thread")
                    return fail("host takes \"thread\" after the call-back, got \"" + quoted(w[2]) + "\"");
                c.fromThread = true;
            }
            break;
        }
        case K::Start: {
            if (!arity(2, 2, "a level from 1 to 5 and easy, medium or hard")) return std::nullopt;
            auto level = number<int>(w[1]);
            if (!level || *level < 1 || *level > 5)
                return fail("start takes a level from 1 to 5, got \"" + quoted(w[1]) + "\"");
            static const std::map<std::string, int> modes = {{"easy", 0}, {"medium", 1}, {"hard", 2}};
            auto mode = modes.find(w[2]);
            if (mode == modes.end())
                return fail("start takes easy, medium or hard, got \"" + quoted(w[2]) + "\"");
            // The level travels in count and the mode in id; ScriptRunner::execute() reads them
            // from there.
            c.count = static_cast<std::uint64_t>(*level);
            c.id = mode->second;
            break;
        }
        case K::Dump:
        case K::Background:
        case K::Foreground:
        case K::Quit:
        case K::Replay:
            if (!arity(0, 0, "no arguments")) return std::nullopt;
            break;
    }
    return c;
}

// On failure commands still holds what was parsed before the bad line, so callers must go by the
// return value.
bool ScriptParser::parseFile(const std::string& path, std::vector<ScriptCommand>& commands,
                             std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    ScriptParser parser(path);
    for (std::string line; readLine(in, line);) {
        auto command = parser.feed(line);
        if (parser.failed()) {
            error = parser.error();
            return false;
        }
        if (command) commands.push_back(std::move(*command));
    }
    // readLine() returns false at the end and on a read error alike, and only badbit tells them
    // apart. Without this check a folder given as the path could pass for an empty script.
    if (in.bad()) {
        error = path + ": cannot read the script";
        return false;
    }
    return true;
}
