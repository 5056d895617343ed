// The whole game, played by the autoplay bot in the real binary: from level 1 through level 5
// in every mode, ending on the final screen, and each later level in play showing its own
// picture and only its own kinds of characters.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::string out;
};

// Runs the game binary with these arguments (no shell) and collects its standard output.
GameRun runGame(const std::vector<std::string>& args) {
    std::vector<std::string> all{REDHOOD_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    GameRun run;
    if (spawned == 0) {
        std::array<char, 65536> buffer{};
        for (ssize_t n; (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0;)
            run.out.append(buffer.data(), static_cast<std::size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeFds[0]);
    return run;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) result.push_back(line);
    return result;
}

// The value text after "key": in a one-line dump (up to the next comma or closing bracket).
std::string field(const std::string& json, const std::string& key) {
    const std::string marker = "\"" + key + "\":";
    const auto at = json.find(marker);
    if (at == std::string::npos) return "";
    auto start = at + marker.size();
    while (start < json.size() && json[start] == ' ') ++start;
    auto end = start;
    if (json[start] == '"')
        end = json.find('"', start + 1) + 1;
    else
        while (end < json.size() && json[end] != ',' && json[end] != '}' && json[end] != ']') ++end;
    return json.substr(start, end - start);
}

// Every "kind" named in the dump's character list.
std::set<std::string> characterKinds(const std::string& json) {
    std::set<std::string> kinds;
    const auto from = json.find("\"characters\":");
    const auto to = json.find("\"items\":", from);
    if (from == std::string::npos || to == std::string::npos) return kinds;
    const std::string list = json.substr(from, to - from);
    for (auto at = list.find("\"kind\":"); at != std::string::npos; at = list.find("\"kind\":", at + 1)) {
        const std::string value = field(list.substr(at), "kind");
        if (value.size() >= 2) kinds.insert(value.substr(1, value.size() - 2));
    }
    return kinds;
}

class FullGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(REDHOOD_TEST_TMP) / "full-game" / info->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

TEST_F(FullGameTest, TheBotPlaysFromLevelOneToTheFinalScreenInEveryMode) {
    for (const char* mode : {"easy", "medium", "hard"}) {
        SCOPED_TRACE(mode);
        const fs::path data = dir_ / mode;
        const GameRun run =
            runGame({"--headless", "--autoplay", "--mode", mode, "--seed", "7", "--data-dir", data.string()});
        ASSERT_EQ(run.status, 0);
        const auto dumps = lines(run.out);
        ASSERT_FALSE(dumps.empty());
        const std::string& last = dumps.back();
        EXPECT_EQ(field(last, "scene"), "\"finish\"");
        EXPECT_EQ(field(last, "Level"), "6");
    }
}

// A whole hard game dumped every second: while a level is in play (not fading), the wolves
// walk at the speed that level's own set-up wrote, whichever level came before it; and the
// bot takes lightnings on the way (only they raise the fever gauge).
TEST_F(FullGameTest, EachLevelOfAHardGameKeepsItsOwnWolfSpeedInPlay) {
    const std::string wolfSpeed[] = {"500", "500", "550", "550", "550"};
    std::string script;
    for (int i = 0; i < 400; ++i) script += "wait 1\ndump\n";
    const fs::path file = dir_ / "game.txt";
    std::ofstream(file) << script;
    const GameRun run = runGame({"--headless", "--autoplay", "--mode", "hard", "--seed", "5", "--data-dir",
                                 (dir_ / "data").string(), "--script", file.string()});
    ASSERT_EQ(run.status, 0);
    const auto dumps = lines(run.out);
    ASSERT_EQ(dumps.size(), 400u);
    std::set<std::string> levelsSeen;
    int feverRises = 0;
    int previousFever = 0;
    for (const std::string& dump : dumps) {
        const int fever = std::stoi(field(dump, "Fever"));
        if (fever > previousFever) ++feverRises;
        previousFever = fever;
        if (field(dump, "scene") != "\"level\"" || field(dump, "fading") != "false") continue;
        const std::string level = field(dump, "Level");
        levelsSeen.insert(level);
        EXPECT_EQ(field(dump, "Wolf"), wolfSpeed[std::stoi(level) - 1]) << "level " << level;
    }
    EXPECT_EQ(levelsSeen, (std::set<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_GT(feverRises, 0);
    EXPECT_EQ(field(dumps.back(), "scene"), "\"finish\"");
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
        const GameRun run =
            runGame({"--headless", "--autoplay", "--mode", "hard", "--level", std::to_string(level), "--seed",
                     "11", "--data-dir", (dir_ / "data").string(), "--script", script.string()});
        ASSERT_EQ(run.status, 0);
        const auto dumps = lines(run.out);
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(field(dumps[0], "scene"), "\"level\"");
        EXPECT_EQ(field(dumps[0], "Level"), std::to_string(level));
        const std::set<std::string> seen = characterKinds(dumps[0]);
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
