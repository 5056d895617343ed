/*
 * Turns the argument list into Options, or stops at the first bad argument with a one-line error.
 * parse() stores the caller's defaults, then walks the arguments once, looking each name up in two
 * tables: switches without a value, and handlers that check a value, store it and return an error
 * text. usage() and help() are written by hand apart from those tables, so a new option has to be
 * entered in all of them.
 */
#include "automation/CommandLine.h"

#include "automation/ScriptParser.h"
#include "platform/ServicesClient.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

namespace {

// Reads a number only when the whole text is one. std::from_chars skips no spaces and takes no
// plus sign, so " 5" and "+5" are refused, and so is "-1" when T is unsigned.
template <class T>
std::optional<T> parseNumber(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "12px" end stops at the p, short of the text's end, so the 12 is dropped. A number too
    // large for T sets ec and is refused, not wrapped.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string CommandLine::printable(const std::string& text) {
    return ScriptParser::printable(text);
}

namespace {

// A larger picture (16384 x 16384 is a gigabyte) is no window anyone can see, and every
// headless screenshot of it took seconds.
constexpr int kMaxWindowSide = 4096;

// "WxH" with both sides 1 to kMaxWindowSide pixels; the error says what is wrong.
std::string parseWindow(const std::string& text, int& w, int& h) {
    // Split at the first x: "500x756" gives 500 and 756, while "500x756x2" leaves "756x2" for the
    // height, which does not parse. Without an x both sides stay empty and the format error below
    // answers.
    const auto x = text.find('x');
    const auto width = x == std::string::npos ? std::nullopt : parseNumber<int>(text.substr(0, x));
    const auto height = x == std::string::npos ? std::nullopt : parseNumber<int>(text.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1) return "needs WIDTHxHEIGHT in pixels, e.g. 500x756";
    if (*width > kMaxWindowSide || *height > kMaxWindowSide)
        return "takes at most " + std::to_string(kMaxWindowSide) + " pixels a side";
    // Written only after both sides have passed, so a refused size leaves the caller's numbers as
    // they were.
    w = *width;
    h = *height;
    return "";
}

}  // namespace

const char* CommandLine::usage() {
    return "usage: redhood [--headless] [--script FILE|-] [--seed N] [--data-dir DIR] [--assets DIR]\n"
           "               [--mode easy|medium|hard] [--level N] [--autoplay] [--record FILE]\n"
           "               [--window WxH] [--fullscreen] [--verbose] [--renderer auto|software|gl]\n"
           "               [--services URL] [--replay-worker]\n";
}

std::string CommandLine::help() {
    return std::string(usage()) +
           "\n"
           "  --headless         no window and no sound; simulated time, as fast as it goes\n"
           "  --script FILE|-    run script commands from FILE (- reads standard input)\n"
           "  --seed N           seed the random generator: same seed and script, same run\n"
           "  --data-dir DIR     saved settings and records (default ~/.local/share/redhood)\n"
           "  --assets DIR       the asset root (default: the assets built beside the binary)\n"
           "  --mode MODE        skip the menu: start in easy, medium or hard (default easy)\n"
           "  --level N          skip the menu: start at level N, 1 to 5 (default 1)\n"
           "  --autoplay         a bot taps the targets for you\n"
           "  --record FILE      write what you do as a script that replays the run\n"
           "  --window WxH       the window's size in pixels\n"
           "  --fullscreen       start in full screen (F11 switches)\n"
           "  --verbose          print debug log lines too (also REDHOOD_LOG=debug)\n"
           "  --renderer R       auto (the default), software or gl (also REDHOOD_RENDERER)\n"
           "  --services URL     report runs to a redhood-services server (also REDHOOD_SERVICES_URL)\n"
           "  --replay-worker    play runs sent on standard input one after another, each as\n"
           "                     --headless --script would in a new data folder (made in\n"
           "                     --data-dir, else in /dev/shm); answers with their dumps\n"
           "  --help             this text\n"
           "\n"
           "script commands (one a line, # comments; design units 750x1134, y up):\n"
           "  seed N | wait S | frames N | down/move/up X Y [ID] | tap X Y | tap-target 0-3\n"
           "  key NAME (a-z, 0-9, escape, space, return, f11) | start LEVEL MODE | dump\n"
           "  screenshot FILE | background | foreground | host ad-ready|ad-viewed|ad-dismissed|\n"
           "  score-ready [thread] | replay | quit\n"
           "\n"
           "keys: D F J K tap the lanes; Escape or P pauses; F11 full screen\n";
}

std::string CommandLine::defaultDataDir() {
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as unset, and the next choice is tried.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "redhood").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "redhood").string();
    return "redhood-data";
}

// Options read before a bad one stay in result.options, so error has to be looked at first. A
// repeated option is stored again and the last value stands: "--seed 1 --seed 2" gives 2.
CommandLine::Result CommandLine::parse(const std::vector<std::string>& args,
                                       const std::string& dataDirDefault, const std::string& assetsDefault) {
    Result result;
    Options& o = result.options;
    o.dataDir = dataDirDefault;
    o.assets = assetsDefault;

    using Flag = std::function<void()>;
    // A value handler returns an error text ("" when the value is good).
    using Valued = std::function<std::string(const std::string&)>;
    // The handlers hold references to the local o, so both tables are built anew on each call and
    // must not outlive it.
    const std::map<std::string, Flag> flags = {
        {"--headless", [&] { o.headless = true; }},
        {"--autoplay", [&] { o.autoplay = true; }},
        {"--fullscreen", [&] { o.fullscreen = true; }},
        {"--verbose", [&] { o.verbose = true; }},
        {"--help", [&] { o.help = true; }},
        {"--replay-worker", [&] { o.replayWorker = true; }},
    };
    const std::map<std::string, Valued> valued = {
        {"--script",
         [&](const std::string& v) { return v.empty() ? "needs a file or -" : (o.script = v, ""); }},
        {"--seed",
         [&](const std::string& v) {
             auto n = parseNumber<std::uint64_t>(v);
             // The comma expression stores the number and then yields "", which the loop below
             // reads as success.
             return n ? (o.seed = *n, "") : "needs a whole number from 0 to 18446744073709551615";
         }},
        {"--data-dir",
         [&](const std::string& v) { return v.empty() ? "needs a directory" : (o.dataDir = v, ""); }},
        {"--assets",
         [&](const std::string& v) { return v.empty() ? "needs a directory" : (o.assets = v, ""); }},
        {"--mode",
         [&](const std::string& v) {
             static const std::map<std::string, int> modes = {{"easy", 0}, {"medium", 1}, {"hard", 2}};
             auto it = modes.find(v);
             return it != modes.end() ? (o.mode = it->second, "") : "needs easy, medium or hard";
         }},
        {"--level",
         [&](const std::string& v) {
             auto n = parseNumber<int>(v);
             return n && *n >= 1 && *n <= 5 ? (o.level = *n, "") : "needs a level from 1 to 5";
         }},
        {"--record", [&](const std::string& v) { return v.empty() ? "needs a file" : (o.record = v, ""); }},
        {"--services",
         [&](const std::string& v) {
             const std::string bad = ServicesClient::checkUrl(v);
             return bad.empty() ? (o.services = v, std::string()) : bad;
         }},
        {"--renderer",
         [&](const std::string& v) {
             return v == "auto" || v == "software" || v == "gl" ? (o.renderer = v, "")
                                                                : "needs auto, software or gl";
         }},
        {"--window", [&](const std::string& v) { return parseWindow(v, o.windowWidth, o.windowHeight); }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first = splits, so "--data-dir=/a=b" gives the value "/a=b". An argument that
        // does not begin with two dashes keeps its = and is reported whole as an unknown option.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (auto f = flags.find(name); f != flags.end()) {
            // Tests whether an = was written, not what follows it: "--headless=" is refused just
            // as "--headless=1" is.
            if (inlineValue) {
                result.error = "redhood: option " + CommandLine::printable(name) + " takes no value";
                return result;
            }
            f->second();
            continue;
        }
        auto v = valued.find(name);
        if (v == valued.end()) {
            result.error = "redhood: unknown option " + CommandLine::printable(name) + " (try --help)";
            return result;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like, which lets "--script -"
            // through. Advancing i here keeps the loop from reading it again as an option.
            value = args[++i];
        } else {
            result.error = "redhood: option " + CommandLine::printable(name) + " needs a value";
            return result;
        }
        // The handler's text is worded to follow the option's name: "--level 9" ends as: redhood:
        // option --level needs a level from 1 to 5 (got "9").
        if (std::string error = v->second(value); !error.empty()) {
            result.error = "redhood: option " + CommandLine::printable(name) + " " + error + " (got \"" +
                           CommandLine::printable(value) + "\")";
            return result;
        }
    }
    return result;
}
