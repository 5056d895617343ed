/*
 * Turns the command line into a filled set of options, or stops at the first bad argument with a
 * message. Arguments are read from left to right, so a repeated option keeps its last value.
 * Defaults that depend on other options or on the machine are filled in after the loop, when it is
 * known what was given.
 */
#include "ServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <thread>

#ifndef REDHOOD_GAME_BINARY
// A build may define the path itself; otherwise the bare program name is the default.
#define REDHOOD_GAME_BINARY "redhood"
#endif

namespace {

// The whole text must be one number within lo to hi: "20s" fails because parsing stops before the
// end, and empty text fails as well. out may already hold an out-of-range number when this returns
// false.
template <typename T>
bool number(const std::string& text, T lo, T hi, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

std::string defaultDataDir() {
    // A variable that is set but empty counts as unset. With neither variable usable, the folder
    // is relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/redhood-services";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/redhood-services";
    return "redhood-services-data";
}

}  // namespace

std::string ServerOptions::usage() {
    return "usage: redhood-services [options]\n"
           "The game-services server: players, leaderboards and achievements; every run is\n"
           "replayed by the game before it is ranked.\n"
           "  --listen HOST:PORT     where to listen (default 127.0.0.1:8080; port 0 picks one)\n"
           "  --db URL               sqlite:FILE or postgresql://... (default sqlite: services.db\n"
           "                         in --data-dir)\n"
           "  --data-dir DIR         the server's folder (default $XDG_DATA_HOME/redhood-services,\n"
           "                         else ~/.local/share/redhood-services)\n"
           "  --workers N            replay worker processes, each replaying one run at a time\n"
           "                         (default: the number of cores)\n"
           "  --game PATH            the redhood binary that replays runs (default: the one built\n"
           "                         beside the server)\n"
           "  --replay-timeout S     longest a replay may take, in seconds, and the processor\n"
           "                         time it may use (default 20)\n"
           "  --replay-memory MIB    address space of a replay, 0 for no limit (default " +
           std::to_string(REDHOOD_REPLAY_MEMORY_MIB) +
           ")\n"
           "  --rate-limit N         runs a player may send a minute (default 60, bursts of 30)\n"
           "  --help                 this text\n";
}

bool ServerOptions::parse(const std::vector<std::string>& args, ServerOptions& o, std::string& error) {
    // Set before the loop so that --game can replace it.
    o.game = REDHOOD_GAME_BINARY;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Parsing goes on after the help flag, so a bad option later on the line still makes
            // parse return false.
            o.help = true;
            continue;
        }
        static const std::vector<std::string> valued = {"--listen",        "--db",        "--data-dir",
                                                        "--workers",       "--game",      "--replay-timeout",
                                                        "--replay-memory", "--rate-limit"};
        bool known = false;
        for (const std::string& v : valued) known = known || v == a;
        if (!known) return error = "redhood-services: unknown option " + a + " (--help lists them)", false;
        if (i + 1 >= args.size()) return error = "redhood-services: option " + a + " needs a value", false;
        // The next argument is taken as the value whatever it looks like: "--db --help" sets db to
        // "--help" and does not ask for help.
        const std::string& v = args[++i];
        const std::string bad = "redhood-services: option " + a + ": bad value \"" + v + "\"";
        if (a == "--listen") {
            // Splitting at the last colon lets the host contain colons: "::1:8080" gives host
            // "::1" and port 8080. A colon in first place would leave the host empty, so it is
            // refused.
            const auto colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 || !number(v.substr(colon + 1), 0, 65535, o.port))
                return error = bad + " (HOST:PORT)", false;
            o.host = v.substr(0, colon);
        } else if (a == "--db") {
            o.db = v;
        } else if (a == "--data-dir") {
            o.dataDir = v;
        } else if (a == "--workers") {
            if (!number<std::size_t>(v, 1, 256, o.workers)) return error = bad, false;
        } else if (a == "--game") {
            o.game = v;
        } else if (a == "--replay-timeout") {
            long long s = 0;
            // Read as a whole number and then widened, so "1.5" is refused.
            if (!number<long long>(v, 1, 3600, s)) return error = bad, false;
            o.replayTimeoutSeconds = static_cast<double>(s);
        } else if (a == "--replay-memory") {
            if (!number<std::size_t>(v, 0, 1u << 20, o.replayMemoryMiB)) return error = bad, false;
        } else if (a == "--rate-limit") {
            long long n = 0;
            if (!number<long long>(v, 1, 1000000, n)) return error = bad, false;
            o.runsPerMinute = static_cast<double>(n);
        }
    }
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    // dataDir must be settled first, because the default database path is built from it.
    if (o.db.empty()) o.db = "sqlite:" + o.dataDir + "/services.db";
    // 0 can only mean that the option was not given, as --workers starts at 1.
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one worker.
    if (o.workers == 0) o.workers = std::max(1u, std::thread::hardware_concurrency());
    return true;
}
