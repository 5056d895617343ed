// Bad input from outside, given to the real binary: every bad option and every bad script line
// gets one line naming it and exit status 2 before anything runs, and no input, however odd,
// makes the game crash or hang (random scripts of valid commands play on to their end).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Json.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameProcess;

fs::path scratch(const std::string& name) {
    return e2e::scratch("e2e-bad-input", name);
}

// A run whose input is refused: status 2, nothing on standard output, and exactly one line on
// standard error that contains every one of names.
void expectRefused(const e2e::Outcome& run, const std::vector<std::string>& names, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    const auto errors = e2e::lines(run.err);
    ASSERT_EQ(errors.size(), 1u) << run.err;
    for (const std::string& name : names) EXPECT_NE(errors[0].find(name), std::string::npos) << errors[0];
}

TEST(BadInputTest, EveryBadOptionIsOneLineNamingItAndStatusTwo) {
    const fs::path dir = scratch("options");
    const std::string data = (dir / "data").string();
    std::ofstream(dir / "a-file") << "x";
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus"},
        {{"-h"}, "-h"},
        {{"play"}, "play"},
        {{""}, "unknown option"},
        {{"--mode"}, "--mode"},
        {{"--mode", "insane"}, "--mode"},
        {{"--mode=HARD"}, "--mode"},
        {{"--level", "0"}, "--level"},
        {{"--level", "6"}, "--level"},
        {{"--level", "1.5"}, "--level"},
        {{"--level", "-2147483649"}, "--level"},
        {{"--level="}, "--level"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "0x10"}, "--seed"},
        {{"--seed", " 5"}, "--seed"},
        {{"--window", "0x0"}, "--window"},
        {{"--window", "100"}, "--window"},
        {{"--window", "16385x100"}, "--window"},
        {{"--window", "x"}, "--window"},
        {{"--window", "100x-5"}, "--window"},
        {{"--headless=yes"}, "--headless"},
        {{"--autoplay=1"}, "--autoplay"},
        {{"--script"}, "--script"},
        {{"--script", ""}, "--script"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--record="}, "--record"},
        {{"--assets", (dir / "nowhere").string()}, "--assets"},
        {{"--assets", (dir / "a-file").string()}, "--assets"},
        {{"--script", (dir / "no-such-script").string()}, "no-such-script"},
        {{"--script", dir.string()}, dir.filename().string()},
        // A value that would break the line is not echoed as it is.
        {{"--mode", "hard\nsecond line"}, "--mode"},
        {{"--level", "1\r\n2"}, "--level"},
        {{"--\xff\xfe"}, "unknown option"},
        // The first bad option wins; nothing after it runs.
        {{"--headless", "--level", "9", "--bogus"}, "--level"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const auto& a : c.args) what += "[" + a + "] ";
        expectRefused(GameProcess::run(args, dir), {c.named}, what);
    }
    EXPECT_FALSE(fs::exists(data)) << "a refused run touched the data dir";
}

TEST(BadInputTest, EveryBadScriptLineIsNamedAsFileAndLineWithStatusTwoBeforeAnythingRuns) {
    const fs::path dir = scratch("lines");
    const std::vector<std::string> bad = {
        "jump 1 2",
        "seed",
        "seed 1 2",
        "seed -4",
        "wait",
        "wait -1",
        "wait 86401",
        "wait nan",
        "wait inf",
        "wait 1e999",
        "frames 1.5",
        "frames 5184001",
        "frames -1",
        "down 1",
        "down 1 2 3 4",
        "down 1 2 -1",
        "move x 2",
        "up 1 nan",
        "tap 1 2 3",
        "tap 1e39 0",
        "tap-target 4",
        "tap-target -1",
        "tap-target",
        "key",
        "key nope",
        "key d f",
        "dump now",
        "screenshot",
        "background 1",
        "foreground please",
        "host",
        "host ad-eaten",
        "host ad-ready later",
        "host ad-ready thread twice",
        "start 6 easy",
        "start 1 insane",
        "start 1",
        "quit 0",
        std::string("tap 1\0 2", 8),
        "\x01\x02\x03",
        "DUMP",
        std::string(200000, 'w'),
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        const fs::path script = dir / ("bad-" + std::to_string(i) + ".script");
        // Good lines around it, a dump among them: the file is checked whole before it runs.
        std::ofstream(script, std::ios::binary) << "# checked whole\nwait 0.5\ndump\n\n"
                                                << bad[i] << "\ndump\n";
        const auto run = GameProcess::run(
            {"--headless", "--script", script.string(), "--data-dir", (dir / "data").string()}, dir);
        expectRefused(run, {script.string() + ":5:"},
                      "line " + std::to_string(i) + ": " + bad[i].substr(0, 40));
    }
    // A leading seed is fine; a second one is not.
    const fs::path seeds = dir / "seeds.script";
    std::ofstream(seeds) << "seed 1\nwait 0.1\nseed 2\n";
    expectRefused(GameProcess::run({"--headless", "--script", seeds.string()}, dir), {seeds.string() + ":3:"},
                  "second seed");
}

TEST(BadInputTest, ScriptsOfBinaryJunkAreRefusedAndNeverRun) {
    const fs::path dir = scratch("junk");
    std::mt19937 random(20240611);
    for (int n = 0; n < 12; ++n) {
        std::string junk;
        const std::size_t size = 1 + random() % 4096;
        for (std::size_t i = 0; i < size; ++i) junk += static_cast<char>(random() % 256);
        const fs::path script = dir / ("junk-" + std::to_string(n));
        std::ofstream(script, std::ios::binary) << junk;
        const auto run = GameProcess::run({"--headless", "--script", script.string()}, dir);
        // Junk may hold no command at all (only blank and comment lines): then it runs nothing.
        SCOPED_TRACE("junk " + std::to_string(n));
        if (run.status == 0) {
            EXPECT_EQ(run.out, "");
            continue;
        }
        expectRefused(run, {script.string() + ":"}, "junk " + std::to_string(n));
        // Piped, the game answers line by line as they come, so it has started when the same
        // junk stops it at its first bad line, with the same status and one line naming it.
        const auto piped = GameProcess::run({"--headless", "--script", "-"}, dir, junk);
        EXPECT_EQ(piped.status, 2);
        std::size_t naming = 0;
        for (const std::string& line : e2e::lines(piped.err)) naming += line.starts_with("-:");
        EXPECT_EQ(naming, 1u) << piped.err;
    }
}

// Random walks through every valid command, with any coordinates, touch ids and keys, in and
// out of levels: the game plays each to its end and exits 0.
TEST(BadInputTest, RandomScriptsOfValidCommandsPlayToTheirEnd) {
    const fs::path dir = scratch("random");
    const std::vector<std::string> keys = {"d",      "f",   "j", "k", "escape", "space",
                                           "return", "f11", "1", "2", "3"};
    const std::vector<std::string> callbacks = {"ad-ready", "ad-viewed", "ad-dismissed", "score-ready"};
    const std::vector<std::string> modes = {"easy", "medium", "hard"};
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&](const auto& list) { return list[random() % list.size()]; };
        const auto coordinate = [&]() -> std::string {
            switch (random() % 6) {
                case 0:
                    return "-1e30";
                case 1:
                    return "3e38";
                case 2:
                    return std::to_string(static_cast<int>(random() % 2000) - 500);
                default:
                    return std::to_string(random() % 751) + "." + std::to_string(random() % 10);
            }
        };
        std::string script = "seed " + std::to_string(seed) + "\n";
        for (int i = 0; i < 400; ++i) {
            const std::string x = coordinate(), y = coordinate();
            switch (random() % 16) {
                case 0:
                    script += "start " + std::to_string(1 + random() % 5) + " " + pick(modes) + "\n";
                    break;
                case 1:
                    script += "down " + x + " " + y + " " + std::to_string(random() % 12) + "\n";
                    break;
                case 2:
                    script += "move " + x + " " + y + " " + std::to_string(random() % 12) + "\n";
                    break;
                case 3:
                    script += "up " + x + " " + y + " " + std::to_string(random() % 12) + "\n";
                    break;
                case 4:
                case 5:
                    script += "tap " + std::to_string(random() % 750) + " " +
                              std::to_string(random() % 1134) + "\n";
                    break;
                case 6:
                    script += "key " + pick(keys) + "\n";
                    break;
                case 7:
                    script += random() % 2 ? "background\n" : "foreground\n";
                    break;
                case 8:
                    script += "host " + pick(callbacks) + (random() % 2 ? " thread\n" : "\n");
                    break;
                case 9:
                    script += "dump\n";
                    break;
                case 10:
                    script += "frames " + std::to_string(random() % 3) + "\n";
                    break;
                default:
                    script += "wait " + std::to_string(random() % 20 / 10.0) + "\n";
                    break;
            }
        }
        script += "foreground\ndump\n";
        const fs::path file = dir / ("random-" + std::to_string(seed) + ".script");
        std::ofstream(file) << script;
        const auto run = GameProcess::run(
            {"--headless", "--script", file.string(), "--data-dir", (dir / "data").string()}, dir);
        EXPECT_EQ(run.status, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
        // A tap may have found the exit button: the run then ends early, still cleanly.
        const auto dumps = e2e::lines(run.out);
        EXPECT_FALSE(dumps.empty());
        for (const std::string& dump : dumps) EXPECT_TRUE(e2e::Json::parse(dump)) << dump.substr(0, 200);
    }
}

}  // namespace

namespace {

// The same script text given as a file and over standard input is taken or refused the same
// way, with the same message after the source's name: a byte-order mark is skipped, a number
// too small to tell from zero is zero, a line over 64 KiB is refused by its number quoting only
// its start, every echoed argument is cut short, and control characters are shown as \xNN.
TEST(BadInputTest, ScriptTextIsTakenTheSameFromAFileAndFromStandardInput) {
    const fs::path dir = scratch("same-from-both");
    struct Case {
        const char* what;
        std::string text;
        bool refused;
        std::string message;  // after "SOURCE:"
    };
    const std::string longArgument(60000, 'k');
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBFwait 0.1\ndump\n", false, ""},
        {"underflowing wait", "wait 1e-400\ntap 1e-300 2\ndump\n", false, ""},
        {"line over 64 KiB", "dump\n" + std::string(70000, 'w') + "\ndump\n", true,
         "2: line longer than 64 KiB, starting \"" + std::string(80, 'w') + "...\""},
        {"long argument", "key " + longArgument + "\n", true,
         "1: unknown key \"" + std::string(80, 'k') + "...\""},
        {"NUL", std::string("key d\0f\n", 8), true, "1: unknown key \"d\\x00f\""},
        {"escape", "wait \x1b[2J\n", true, "1: wait takes seconds from 0 to 86400, got \"\\x1b[2J\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path script = dir / "case.script";
        std::ofstream(script, std::ios::binary) << c.text;
        const auto fromFile = GameProcess::run({"--headless", "--script", script.string()}, dir);
        const auto fromStdin = GameProcess::run({"--headless", "--script", "-"}, dir, c.text);
        if (!c.refused) {
            for (const auto* run : {&fromFile, &fromStdin}) {
                EXPECT_EQ(run->status, 0) << run->err;
                const auto dumps = e2e::lines(run->out);
                EXPECT_TRUE(!dumps.empty() && e2e::Json::parse(dumps.back())) << run->out;
            }
            continue;
        }
        expectRefused(fromFile, {script.string() + ":" + c.message}, "from the file");
        EXPECT_EQ(fromStdin.status, 2) << fromStdin.err;
        EXPECT_NE(fromStdin.err.find("-:" + c.message + "\n"), std::string::npos) << fromStdin.err;
        EXPECT_LT(fromStdin.err.size(), 400u) << "the whole line was echoed";
    }
}

// A script with no line end at all is refused once its first line passes 64 KiB, instead of
// being read into memory for ever.
TEST(BadInputTest, AScriptWithoutLineEndsIsRefusedAtOnce) {
    const fs::path dir = scratch("no-line-end");
    expectRefused(GameProcess::run({"--headless", "--script", "/dev/zero"}, dir),
                  {"/dev/zero:1: line longer than 64 KiB"}, "/dev/zero");
}

}  // namespace
