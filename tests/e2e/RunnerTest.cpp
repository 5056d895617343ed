// The real binary driven over its command line and a piped script: dumps parse as JSON with
// every field of the contract, a seeded run repeats itself dump for dump, and bad input stops
// it with exit status 2 and one line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Json.h"

namespace {

namespace fs = std::filesystem;

using e2e::Json;
using e2e::lines;
using e2e::Outcome;

fs::path scratch(const std::string& name) {
    return e2e::scratch("e2e-runner", name);
}

// Runs the game with args, input piped to its standard input; no shell is involved.
Outcome runGame(const fs::path& dir, const std::vector<std::string>& args, const std::string& input = "") {
    return e2e::GameProcess::run(args, dir, input);
}

// A line that does not parse is recorded as a failure together with its text, and an empty value
// is returned so that the caller can carry on.
Json parse(const std::string& line) {
    const std::optional<Json> json = Json::parse(line);
    EXPECT_TRUE(json) << line;
    return json.value_or(Json{});
}

// The assets directory is created if it is missing, so the path given to the game always exists.
// The data directory is only named here, not made: the bad-script test relies on that when it
// checks that the game left none behind.
std::vector<std::string> baseArgs(const fs::path& dir) {
    fs::create_directories(REDHOOD_ASSET_DIR);
    return {"--headless", "--data-dir", (dir / "data").string(), "--assets", REDHOOD_ASSET_DIR};
}

// An ASSERT in here leaves only this helper, so the calling test goes on to its next dump.
void expectDumpShape(const Json& d) {
    using T = Json::Type;
    ASSERT_EQ(d.type, T::Object);
    for (const char* k : {"frame", "time", "scene", "fading", "data", "speed", "level", "hud", "overlays",
                          "audio", "services", "log"})
        EXPECT_TRUE(d.has(k)) << k;
    EXPECT_EQ(d["frame"].type, T::Number);
    EXPECT_EQ(d["time"].type, T::Number);
    EXPECT_EQ(d["fading"].type, T::Bool);
    const Json& data = d["data"];
    for (const char* k : {"Level", "Life", "Heart", "timeLimit", "delayWave1", "delayWave2", "Fever",
                          "totalCombo", "totalScore", "bestScore", "Mode", "Perfect", "Good", "Miss"})
        EXPECT_EQ(data.has(k) ? data[k].type : T::Null, T::Number) << k;
    for (const char* k : {"isStartGame", "isWin", "turnOffMusic", "ultimateEnable", "isFirstTimeOpen",
                          "isCacheRewardVideo", "didCompleteReward"})
        EXPECT_EQ(data.has(k) ? data[k].type : T::Null, T::Bool) << k;
    for (const char* k : {"Wolf", "Fox", "Bat", "Hunter", "Bird"})
        EXPECT_EQ(d["speed"].has(k) ? d["speed"][k].type : T::Null, T::Number) << k;
    // Both may be null, as a dump can be taken on a screen with no level running, such as the
    // menu.
    EXPECT_TRUE(d["level"].type == T::Null || d["level"].type == T::Object);
    EXPECT_TRUE(d["hud"].type == T::Null || d["hud"].type == T::Object);
    EXPECT_EQ(d["overlays"].type, T::Array);
    const Json& audio = d["audio"];
    ASSERT_TRUE(audio.has("music") && audio.has("effects"));
    EXPECT_EQ(audio["effects"].type, T::Array);
    const std::string music = audio["music"].text;
    EXPECT_TRUE(music == "stopped" || music == "playing" || music == "paused") << music;
    for (const char* k : {"submitted", "unlocked", "opened"})
        EXPECT_EQ(d["services"].has(k) ? d["services"][k].type : T::Null, T::Array) << k;
    EXPECT_EQ(d["log"].type, T::Array);
}

const char* kScript =
    "# a short look at the first screen\n"
    "dump\n"
    "frames 10\n"
    "tap 375 567\n"
    "dump\n"
    "host ad-ready thread\n"
    "wait 1\n"
    "dump\n";

TEST(RunnerTest, PipedDumpsCarryEveryFieldAndASeedRepeatsTheRun) {
    // Each run has its own data directory, so the second cannot pick up anything the first one
    // saved.
    const fs::path a = scratch("seeded-a"), b = scratch("seeded-b");
    auto argsA = baseArgs(a), argsB = baseArgs(b);
    // The loop goes over pointers because a braced list of the vectors themselves would hold
    // copies, and the added options would be lost.
    for (auto* args : {&argsA, &argsB}) args->insert(args->end(), {"--seed", "7", "--script", "-"});
    const Outcome first = runGame(a, argsA, kScript);
    const Outcome second = runGame(b, argsB, kScript);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto dumps = lines(first.out);
    ASSERT_EQ(dumps.size(), 3u) << first.out;
    for (const auto& line : dumps) expectDumpShape(parse(line));

    const Json start = parse(dumps[0]), later = parse(dumps[1]), last = parse(dumps[2]);
    EXPECT_EQ(start["frame"].number, 0);
    // The script's 10 frames plus one taken by the tap make 11. The one-second wait then adds 60,
    // giving 71 in the last dump, while `dump` and `host` advance nothing.
    EXPECT_EQ(later["frame"].number, 11);
    EXPECT_EQ(last["frame"].number, 71);
    EXPECT_EQ(start["scene"].text, "menu");
    EXPECT_FALSE(start["data"]["isCacheRewardVideo"].boolean);
    EXPECT_TRUE(last["data"]["isCacheRewardVideo"].boolean);  // posted, then run by the engine

    EXPECT_EQ(second.status, 0) << second.err;
    // The outputs are compared byte for byte, so nothing in a dump may depend on the data path or
    // the real clock.
    EXPECT_EQ(first.out, second.out);
}

TEST(RunnerTest, ABadOptionExitsTwoWithOneLine) {
    const fs::path dir = scratch("bad-option");
    auto args = baseArgs(dir);
    args.insert(args.end(), {"--speed", "9"});
    const Outcome run = runGame(dir, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
    // The message has to name the option that was refused, while its other wording is left free.
    EXPECT_NE(run.err.find("--speed"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(RunnerTest, ABadScriptLineExitsTwoBeforeAnythingRuns) {
    const fs::path dir = scratch("bad-script");
    const fs::path script = dir / "run.txt";
    std::ofstream(script) << "dump\nframes 3\nwiat 2\ndump\n";
    auto args = baseArgs(dir);
    args.insert(args.end(), {"--script", script.string()});
    const Outcome run = runGame(dir, args);
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // "starts with" test for the script's path and line number.
    EXPECT_EQ(run.err.rfind(script.string() + ":3: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");  // the dump on line 1 never ran
    // The game stopped before it had even made its data directory.
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST(RunnerTest, APipedScriptAnswersUntilItsBadLine) {
    const fs::path dir = scratch("bad-piped");
    auto args = baseArgs(dir);
    args.insert(args.end(), {"--script", "-"});
    const Outcome run = runGame(dir, args, "dump\nframes 2\nsing\ndump\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lines(run.out).size(), 1u);
    const auto errors = lines(run.err);
    ASSERT_FALSE(errors.empty());
    // Only the last line is checked, since a game already running may have written others before
    // it. Standard input goes by the name `-` in the message.
    EXPECT_EQ(errors.back().rfind("-:3: ", 0), 0u) << run.err;
}

}  // namespace
