// The whole game, played by the autoplay bot in the real binary: from level 1 through level 5
// in every mode, ending on the final screen, and each later level in play showing its own
// picture and only its own kinds of characters.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Json.h"

namespace {

namespace fs = std::filesystem;

using e2e::Json;

struct GameRun {
    int status = -1;
    std::vector<Json> dumps;  ///< every line of its output, read as JSON
};

// Runs the game binary with these arguments (no shell) and reads its dumps.
GameRun runGame(const fs::path& dir, const std::vector<std::string>& args) {
    const e2e::Outcome outcome = e2e::GameProcess::run(args, dir);
    GameRun run{outcome.status, {}};
    for (const std::string& line : e2e::lines(outcome.out))
        if (!line.empty()) run.dumps.push_back(Json::parse(line).value_or(Json{}));
    return run;
}

// Every "kind" in the dump's character list.
std::set<std::string> characterKinds(const Json& dump) {
    std::set<std::string> kinds;
    for (const Json& c : dump["level"]["characters"].items) kinds.insert(c["kind"].text);
    return kinds;
}

class FullGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = e2e::scratch("full-game", info->name());
    }
    fs::path dir_;
};

TEST_F(FullGameTest, TheBotPlaysFromLevelOneToTheFinalScreenInEveryMode) {
    for (const char* mode : {"easy", "medium", "hard"}) {
        SCOPED_TRACE(mode);
        const fs::path data = dir_ / mode;
        const GameRun run = runGame(
            dir_, {"--headless", "--autoplay", "--mode", mode, "--seed", "7", "--data-dir", data.string()});
        ASSERT_EQ(run.status, 0);
        ASSERT_FALSE(run.dumps.empty());
        const Json& last = run.dumps.back();
        EXPECT_EQ(last["scene"].text, "finish");
        EXPECT_EQ(last["data"]["Level"].integer(), 6);
    }
}

// A whole hard game dumped every second: while a level is in play (not fading), the wolves
// walk at the speed that level's own set-up wrote, whichever level came before it; and the
// bot takes lightnings on the way (only they raise the fever gauge).
TEST_F(FullGameTest, EachLevelOfAHardGameKeepsItsOwnWolfSpeedInPlay) {
    const int wolfSpeed[] = {500, 500, 550, 550, 550};
    std::string script;
    for (int i = 0; i < 400; ++i) script += "wait 1\ndump\n";
    const fs::path file = dir_ / "game.txt";
    std::ofstream(file) << script;
    const GameRun run = runGame(dir_, {"--headless", "--autoplay", "--mode", "hard", "--seed", "5",
                                       "--data-dir", (dir_ / "data").string(), "--script", file.string()});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.dumps.size(), 400u);
    std::set<int> levelsSeen;
    int feverRises = 0;
    int previousFever = 0;
    for (const Json& dump : run.dumps) {
        ASSERT_EQ(dump.type, Json::Type::Object);
        const int fever = dump["data"]["Fever"].integer();
        if (fever > previousFever) ++feverRises;
        previousFever = fever;
        if (dump["scene"].text != "level" || dump["fading"].boolean) continue;
        const int level = dump["data"]["Level"].integer();
        ASSERT_TRUE(level >= 1 && level <= 5) << level;
        levelsSeen.insert(level);
        EXPECT_EQ(dump["speed"]["Wolf"].integer(), wolfSpeed[level - 1]) << "level " << level;
    }
    EXPECT_EQ(levelsSeen, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_GT(feverRises, 0);
    EXPECT_EQ(run.dumps.back()["scene"].text, "finish");
}

// A few seconds into each level: its own background and walls on screen (the pictures differ
// level by level) and only its own kinds on the path.
TEST_F(FullGameTest, EachLevelInPlayShowsItsOwnPictureAndKinds) {
    const std::set<std::string> kinds[] = {
        {"Wolf"},
        {"Wolf", "Hunter"},
        {"Wolf", "Fox", "Hunter"},
        {"Wolf", "Fox", "Bird", "Hunter"},
        {"Wolf", "Fox", "Bat", "Bird", "Hunter"},
    };
    std::set<std::string> pictures;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const fs::path shot = dir_ / ("level" + std::to_string(level) + ".png");
        const fs::path script = dir_ / ("level" + std::to_string(level) + ".txt");
        std::ofstream(script) << "wait 12\nscreenshot " << shot.string() << "\ndump\n";
        const GameRun run = runGame(
            dir_, {"--headless", "--autoplay", "--mode", "hard", "--level", std::to_string(level), "--seed",
                   "11", "--data-dir", (dir_ / "data").string(), "--script", script.string()});
        ASSERT_EQ(run.status, 0);
        ASSERT_EQ(run.dumps.size(), 1u);
        EXPECT_EQ(run.dumps[0]["scene"].text, "level");
        EXPECT_EQ(run.dumps[0]["data"]["Level"].integer(), level);
        const std::set<std::string> seen = characterKinds(run.dumps[0]);
        EXPECT_FALSE(seen.empty());
        for (const std::string& kind : seen) EXPECT_TRUE(kinds[level - 1].count(kind)) << kind;

        std::ifstream in(shot, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1000u);
        pictures.insert(bytes);
    }
    EXPECT_EQ(pictures.size(), 5u);
}

}  // namespace
