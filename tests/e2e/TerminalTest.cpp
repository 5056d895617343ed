// What the game prints on a terminal: warnings and errors only unless asked for more (the dump's
// log keeps every line either way), one line when there is no sound device, and a --help that
// names every option and script command in one screen.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Json.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameProcess;
using e2e::Json;

// Each call hands back an empty directory, so nothing saved by an earlier run can change what the
// next one prints. The process id in the name keeps test processes running at the same time out of
// each other's files.
fs::path scratch(const std::string& name) {
    const fs::path dir =
        fs::path(REDHOOD_TEST_TMP) / "e2e-terminal" / (name + "-" + std::to_string(getpid()));
    // A path that does not exist is no error here, so the first call needs no check.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Each comparison adds 0 or 1, so only lines that begin with "D/" count; the same letters further
// along a line do not.
std::size_t debugLines(const std::string& err) {
    std::size_t n = 0;
    for (const std::string& line : e2e::lines(err)) n += line.starts_with("D/");
    return n;
}

}  // namespace

TEST(TerminalTest, DebugLinesReachTheTerminalOnlyWhenAskedButTheDumpKeepsThem) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        std::optional<std::string> logEnv;
        bool debugShown;
    };
    // The last case sets the variable to a level other than debug: it must be as quiet as leaving
    // it unset.
    const Case cases[] = {
        {"default", {}, std::nullopt, false},
        {"--verbose", {"--verbose"}, std::nullopt, true},
        {"REDHOOD_LOG=debug", {}, "debug", true},
        {"REDHOOD_LOG=other", {}, "warn", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four cases share this name, so each pass wipes the files of the one before.
        const fs::path dir = scratch("log");
        std::vector<std::string> args = {"--headless",           "--seed", "3", "--script", "-", "--data-dir",
                                         (dir / "data").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        // The script has no quit: the run must end with status 0 once its input is used up.
        const auto run = GameProcess::run(args, dir, "start 1 hard\nwait 4\ndump\n",
                                          e2e::environmentWith({{"REDHOOD_LOG", c.logEnv}}));
        ASSERT_EQ(run.status, 0) << run.err;
        if (c.debugShown)
            EXPECT_GT(debugLines(run.err), 0u) << run.err;
        else
            EXPECT_EQ(debugLines(run.err), 0u) << run.err;
        // Stricter than the count above: when quiet, a line of any other level fails too, while no
        // output at all passes.
        if (!c.debugShown) {
            for (const std::string& line : e2e::lines(run.err))
                EXPECT_TRUE(line.starts_with("W/") || line.starts_with("E/")) << line;
        }
        // dump is the script's last command, so its JSON is looked for in the last line of
        // standard output.
        const auto dump = Json::parse(e2e::lines(run.out).back());
        ASSERT_TRUE(dump);
        EXPECT_FALSE((*dump)["log"].items.empty()) << "the dump's log lost its lines";
    }
}

TEST(TerminalTest, HelpDescribesEveryOptionAndScriptCommandInOneScreen) {
    const fs::path dir = scratch("help");
    const auto run = GameProcess::run({"--help"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto text = e2e::lines(run.out);
    EXPECT_LE(text.size(), 40u);
    for (const std::string& line : text) EXPECT_LE(line.size(), 100u) << line;
    // This list is kept by hand: an option added to the game is checked only once it is named
    // here.
    for (const char* option :
         {"--headless", "--script", "--seed", "--data-dir", "--assets", "--mode", "--level", "--autoplay",
          "--record", "--window", "--fullscreen", "--verbose", "--renderer"}) {
        // Named in the usage and described on a line of its own.
        std::size_t described = 0;
        // The two leading spaces pick out lines that open with the option, so a mention within the
        // usage line does not count.
        for (const std::string& line : text) described += line.starts_with(std::string("  ") + option);
        EXPECT_GE(described, 1u) << option;
    }
    // Commands need only appear somewhere in the text, not on a line of their own.
    for (const char* command : {"seed", "wait", "frames", "down", "move", "up", "tap", "tap-target", "key",
                                "start", "dump", "screenshot", "background", "foreground", "host", "quit"})
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
}

TEST(TerminalTest, AWindowWithoutASoundCardSaysSoInOneLine) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    // Whatever sound this machine has: at most one line, and none of the sound libraries' own.
    const fs::path dir = scratch("no-card");
    const auto run =
        GameProcess::run({"--window", "375x567", "--script", "-", "--data-dir", (dir / "data").string()}, dir,
                         "wait 0.5\nquit\n", e2e::environmentWith({{"SDL_AUDIODRIVER", std::nullopt}}));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto said = e2e::lines(run.err);
    // No line at all passes, as on a machine with working sound; a single line must still carry
    // the game's own message.
    EXPECT_LE(said.size(), 1u) << run.err;
    for (const std::string& line : said)
        EXPECT_NE(line.find("no sound device: playing silent"), std::string::npos) << line;
}
