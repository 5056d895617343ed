/*
 * Turns JSON request bodies into checked values: a whole run through parse(), a player's name
 * through parseName(). Both measure nesting on the raw text before handing it to the JSON parser,
 * and both refuse fields they do not know. They stop at the first fault, put one sentence into
 * error and return nothing, so a caller never sees a half-filled result. The run's inputs are read
 * line by line against a fixed list of commands, and their seed must be the one given in the
 * request.
 */
#include "RunRequest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

using nlohmann::json;

namespace {

constexpr std::size_t kMaxInputs = 200 * 1024;
// A whole game has tens of thousands of frames at most; far more Perfects than that is a lie.
constexpr std::int64_t kMaxCount = 1'000'000;
// For the score alone; the other three boards and the hearts are held to kMaxCount.
constexpr std::int64_t kMaxScore = 100'000'000;

// Compares plain ASCII ranges, so the locale has no say and every byte of a multi-byte character
// is refused.
bool validRunId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

// from_chars stops at the first character that does not fit, so "12px" fails on p == end. It does
// read "inf" and "nan", which isfinite turns away.
bool parseNumber(const std::string& word, double& out) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// For an unsigned type from_chars takes no sign and reports overflow, so "-1", "1.5" and a number
// beyond 64 bits all fail.
bool parseCount(const std::string& word, std::uint64_t& out) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && p == end;
}

/// The inputs are the game's own script format; only what a player does may be in it (no
/// screenshots, no files), and no longer than a replay may run.
bool checkInputs(const std::string& inputs, std::uint64_t seed, std::string& error) {
    // The comma form used throughout sets error first and then returns the value after the comma.
    if (inputs.size() > kMaxInputs) return error = "inputs longer than 200 KiB", false;
    // Newline is the one control character let through, so tabs and carriage returns are refused,
    // and with them Windows line ends. Bytes from 0x80 up pass.
    for (unsigned char c : inputs)
        if ((c < 0x20 && c != '\n') || c == 0x7f) return error = "inputs hold a control character", false;
    std::istringstream lines(inputs);
    std::string line;
    std::uint64_t frames = 0;
    int number = 0;
    bool sawSeed = false;
    while (std::getline(lines, line)) {
        // Counted before blank lines and comments are skipped, so the number in a message is the
        // line's place in the inputs as sent.
        ++number;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Such lines count as no command and may stand before the seed. Reading w[0][0] is fine
        // because >> never yields an empty word.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string at = "inputs line " + std::to_string(number) + ": ";
        const std::string& verb = w[0];
        // lo and hi count the words after the verb. w holds at least the verb here, so size() - 1
        // cannot wrap round.
        const auto args = [&](std::size_t lo, std::size_t hi) {
            if (w.size() - 1 < lo || w.size() - 1 > hi) {
                error = at + "\"" + verb + "\" takes " + std::to_string(lo) +
                        (lo == hi ? "" : " to " + std::to_string(hi)) + " arguments";
                return false;
            }
            return true;
        };
        // Checks the words from index from up to, not including, to, and stops at the end of the
        // line, which lets the last one be optional: "move 10 20" checks two numbers, "move 10 20
        // 1" three.
        const auto numbers = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < std::min(to, w.size()); ++i) {
                double v;
                if (!parseNumber(w[i], v) || std::fabs(v) > 1e6) return error = at + "bad number", false;
            }
            return true;
        };
        if (verb == "seed") {
            std::uint64_t s;
            // args() may have written a more exact message already, which is then kept. This
            // relies on error being empty on entry, for older text in it would be kept as well.
            if (sawSeed || frames > 0 || !args(1, 1) || !parseCount(w[1], s))
                return error.empty() ? (error = at + "a seed only as the first command") : error, false;
            if (s != seed) return error = "inputs seed differs from the run's seed", false;
            sawSeed = true;
        } else if (verb == "frames" || verb == "wait") {
            if (!args(1, 1)) return false;
            std::uint64_t n = 0;
            double seconds = 0;
            if (verb == "frames" ? !parseCount(w[1], n) : !parseNumber(w[1], seconds) || seconds < 0)
                return error = at + "bad count", false;
            // Sixty frames a second, rounded to the nearest: "wait 0.5" is 30 frames, "wait 0.01"
            // is 1. The cap at 1e9 comes before the conversion, because a double too large for the
            // integer type has no defined result.
            if (verb == "wait") n = static_cast<std::uint64_t>(std::min(seconds, 1e9) * 60.0 + 0.5);
            // n is checked by itself first, so adding it cannot overflow the sum. The second test
            // also does the adding, which makes the limit hold for all frames and wait lines
            // together.
            if (n > RunRequest::kMaxFrames || (frames += n) > RunRequest::kMaxFrames)
                return error = "inputs run longer than two hours of play", false;
        } else if (verb == "down" || verb == "move" || verb == "up") {
            if (!args(2, 3) || !numbers(1, 4)) return false;
        } else if (verb == "tap") {
            if (!args(2, 2) || !numbers(1, 3)) return false;
        } else if (verb == "tap-target") {
            if (!args(1, 1) || w[1].size() != 1 || w[1][0] < '0' || w[1][0] > '3')
                return error = at + "bad target", false;
        } else if (verb == "key") {
            if (!args(1, 1)) return false;
        } else if (verb == "start") {
            // One digit from 1 to 5, then a mode name. modeFromName also knows "all", which is 3,
            // hence the upper bound: "start 2 hard" passes, "start 2 all" does not.
            if (!args(2, 2) || RunRequest::modeFromName(w[2]) < 0 || RunRequest::modeFromName(w[2]) > 2 ||
                w[1].size() != 1 || w[1][0] < '1' || w[1][0] > '5')
                return error.empty() ? (error = at + "bad start") : error, false;
        } else if (verb == "host") {
            if (!args(1, 2)) return false;
        } else if (verb == "dump" || verb == "background" || verb == "foreground" || verb == "replay") {
            if (!args(0, 0)) return false;
        } else {
            // The verb is cut to 32 bytes, so a huge word does not come back in the message.
            return error = at + "\"" + verb.substr(0, 32) + "\" is not something a player does", false;
        }
    }
    if (!sawSeed) return error = "inputs do not start with the run's seed", false;
    return true;
}

// hi must not be negative, as it is compared as unsigned. That comparison comes before the
// conversion, where 18446744073709551615 would turn into -1. out may be set even when the answer
// is false, so use it only after true.
bool integer(const json& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) return false;
    out = v.get<std::int64_t>();
    return out >= lo && out <= hi;
}

}  // namespace

// Any other number gives "?", which lets judge() word a refusal even when the replay reported no
// mode and its field reads as -1.
const char* RunRequest::modeName(int mode) {
    static const char* names[] = {"easy", "medium", "hard", "all"};
    return mode >= 0 && mode <= 3 ? names[mode] : "?";
}

// Matches exactly, capitals included. It accepts "all" as well, so callers that need a mode one
// can play must refuse 3 themselves.
int RunRequest::modeFromName(const std::string& name) {
    for (int m = 0; m <= 3; ++m)
        if (name == modeName(m)) return m;
    return -1;
}

// Counts open brackets outside strings: with depth 4 a fifth nested bracket fails, while brackets
// inside a string do not count. The escaped flag keeps \" from ending a string too early. Whether
// brackets match is left to the JSON parser.
bool RunRequest::shallowEnough(const std::string& text, int depth) {
    int level = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++level > depth) return false;
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return true;
}

bool RunRequest::validName(const std::string& name, std::string& error) {
    // Count characters, refusing broken UTF-8 and every control character (C0, DEL, C1).
    std::size_t count = 0;
    // Each round decodes one character and moves on by its length in bytes.
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The lead byte's top bits give the length, and 0 marks a byte that cannot start a
        // character. For C3 A9 the length is 2; the lead byte leaves 3, the next adds 0x29, and
        // the result is 0xE9.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (len == 0 || i + len > name.size()) return error = "name is not valid UTF-8", false;
        std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(name[i + k]);
            if ((d & 0xc0) != 0x80) return error = "name is not valid UTF-8", false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // The same character written in more bytes than it needs, such as C0 80 for zero, would
        // otherwise give one name several spellings.
        const bool overlong =
            (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return error = "name is not valid UTF-8", false;
        // U+2028 and U+2029 are line and paragraph separators; they are refused along with the
        // control characters because they can break a line too.
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029)
            return error = "name holds a control character", false;
        i += len;
        ++count;
    }
    // The limit is in code points, not bytes: sixteen four-byte characters pass at 64 bytes, while
    // a combining mark counts as one of its own.
    if (count == 0 || count > 16) return error = "name must be 1 to 16 characters", false;
    return true;
}

std::optional<std::string> RunRequest::parseName(const std::string& body, std::string& error) {
    if (!shallowEnough(body, 4)) return error = "body is nested too deeply", std::nullopt;
    const json doc = json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return error = "body is not a JSON object", std::nullopt;
    for (const auto& [key, value] : doc.items())
        if (key != "name") return error = "unknown field \"" + key.substr(0, 32) + "\"", std::nullopt;
    // contains() has to come first, since operator[] on a const JSON object must not be given a
    // key that is absent.
    if (!doc.contains("name") || !doc["name"].is_string())
        return error = "name must be a string", std::nullopt;
    std::string name = doc["name"].get<std::string>();
    if (!validName(name, error)) return std::nullopt;
    return name;
}

std::optional<RunRequest> RunRequest::parse(const std::string& body, std::string& error) {
    if (!shallowEnough(body, 8)) return error = "body is nested too deeply", std::nullopt;
    const json doc = json::parse(body, nullptr, false);
    if (doc.is_discarded()) return error = "body is not valid JSON", std::nullopt;
    if (!doc.is_object()) return error = "body is not a JSON object", std::nullopt;
    static const std::set<std::string> known = {"run",    "mode",     "seed",   "version",
                                                "hearts", "videoAds", "inputs", "claimed"};
    for (const auto& [key, value] : doc.items())
        if (!known.count(key)) return error = "unknown field \"" + key.substr(0, 32) + "\"", std::nullopt;
    // hearts and videoAds are not in this list: left out, they keep the values a new RunRequest
    // starts with. The lookups below rely on the listed keys being there.
    for (const char* key : {"run", "mode", "seed", "version", "inputs", "claimed"})
        if (!doc.contains(key)) return error = std::string("missing field \"") + key + "\"", std::nullopt;

    RunRequest r;
    if (!doc["run"].is_string() || !validRunId(r.run = doc["run"].get<std::string>()))
        return error = "run must be 1 to 64 letters, digits, - or _", std::nullopt;
    if (!doc["mode"].is_string() || (r.mode = modeFromName(doc["mode"].get<std::string>())) < 0 || r.mode > 2)
        return error = "mode must be easy, medium or hard", std::nullopt;
    // Negative numbers and fractions fail here, even 7.0. The seed does not go through integer()
    // because it may use all 64 bits.
    if (!doc["seed"].is_number_unsigned()) return error = "seed must be a whole number", std::nullopt;
    r.seed = doc["seed"].get<std::uint64_t>();
    if (!doc["version"].is_string() || (r.version = doc["version"].get<std::string>()).size() > 64)
        return error = "version must be a short string", std::nullopt;
    if (doc.contains("hearts") && !integer(doc["hearts"], 0, kMaxCount, r.hearts))
        return error = "hearts must be 0 to 1000000", std::nullopt;
    if (doc.contains("videoAds")) {
        if (!doc["videoAds"].is_boolean()) return error = "videoAds must be true or false", std::nullopt;
        r.videoAds = doc["videoAds"].get<bool>();
    }
    if (!doc["inputs"].is_string()) return error = "inputs must be a string", std::nullopt;
    r.inputs = doc["inputs"].get<std::string>();
    // Needs r.seed, so the seed has to be read before this. The text is kept exactly as sent,
    // comments and blank lines included.
    if (!checkInputs(r.inputs, r.seed, error)) return std::nullopt;

    const json& claimed = doc["claimed"];
    if (!claimed.is_object()) return error = "claimed must be an object", std::nullopt;
    static const char* boards[] = {"score", "perfect", "good", "miss"};
    static const std::set<std::string> claimKeys = {"score", "perfect",      "good",
                                                    "miss",  "achievements", "final"};
    for (const auto& [key, value] : claimed.items())
        if (!claimKeys.count(key))
            return error = "unknown field \"claimed." + key.substr(0, 32) + "\"", std::nullopt;
    // The order of boards is that of RunOutcome::values, and judge() compares by the same index,
    // so the lists must change together.
    for (int b = 0; b < kBoardCount; ++b) {
        if (!claimed.contains(boards[b]))
            return error = std::string("missing field \"claimed.") + boards[b] + "\"", std::nullopt;
        if (!integer(claimed[boards[b]], 0, b == 0 ? kMaxScore : kMaxCount, r.claimed[b]))
            return error = std::string("claimed.") + boards[b] + " is impossible", std::nullopt;
    }
    if (claimed.contains("final")) {
        if (!claimed["final"].is_boolean())
            return error = "claimed.final must be true or false", std::nullopt;
        r.final = claimed["final"].get<bool>();
    }
    if (claimed.contains("achievements")) {
        if (!claimed["achievements"].is_array())
            return error = "claimed.achievements must be a list", std::nullopt;
        // Sorts and drops repeats, so [3, 0, 3] is kept as 0, 3. judge() compares this list
        // element by element with one built the same way.
        std::set<int> seen;
        for (const json& a : claimed["achievements"]) {
            std::int64_t index = 0;
            if (!integer(a, 0, kAchievementCount - 1, index))
                return error = "no such achievement", std::nullopt;
            seen.insert(static_cast<int>(index));
        }
        r.achievements.assign(seen.begin(), seen.end());
    }
    return r;
}
