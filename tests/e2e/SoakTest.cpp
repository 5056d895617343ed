// Whole games, one after the other in one process of the real binary, driven over its standard
// input: the autoplay bot wins games in every mode with several seeds, and games left to
// themselves are lost, taking the replay for a heart and, once a video is ready, the rewarded
// video. Memory must stay flat: after two games that fill the caches, the engine holds exactly
// as many objects at the same point after each game, and the peak resident size stops growing.

#include <gtest/gtest.h>

#include <cstdlib>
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

// Growth of the peak resident size allowed from the baseline game to the last: allocator noise,
// below what a game's worth of lost frames or objects would add.
constexpr long kPeakGrowthKb = 1024;

fs::path scratch(const std::string& name) {
    return e2e::scratch("e2e-soak", name);
}

// The child's environment: under AddressSanitizer freed memory is held back in a quarantine
// that grows up to 256 MB and would look like growth; a small one (full within the first game)
// keeps the check meaningful.
std::vector<std::string> soakEnvironment() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options =
        std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=1";
    return e2e::environmentWith({{"ASAN_OPTIONS", options}});
}

bool has(const Json& list, const std::string& name) {
    for (const Json& item : list.items)
        if (item.text == name) return true;
    return false;
}

bool logged(const Json& dump, const std::string& text) {
    for (const Json& line : dump["log"].items)
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

// What is measured at the same point after each game.
struct Checkpoint {
    long liveObjects = -1;
    long peakKb = -1;
};

class Soak {
public:
    Soak(const std::vector<std::string>& args, const fs::path& dir)
        : game_(args, dir / "stderr.txt", soakEnvironment()) {}

    /// Runs commands, then dumps; the dump, or nullopt when the game ended or the dump is
    /// not JSON.
    std::optional<Json> step(const std::string& commands) {
        if (!game_.send(commands + "\ndump\n")) return std::nullopt;
        const auto line = game_.readLine();
        if (!line) return std::nullopt;
        return Json::parse(*line);
    }
    Checkpoint measure(const Json& dump) const {
        return {static_cast<long>(dump["engine"]["liveObjects"].number), game_.memoryKb("VmHWM")};
    }
    int finish() {
        game_.send("quit\n");
        game_.closeInput();
        game_.readRest();
        return game_.wait();
    }
    std::string errors() const { return game_.errors(); }
    bool started() const { return game_.started(); }

private:
    GameProcess game_;
};

std::string describe(const std::vector<Checkpoint>& points) {
    std::string s;
    for (const Checkpoint& p : points)
        s += "[" + std::to_string(p.liveObjects) + " objects, peak " + std::to_string(p.peakKb) + " kB] ";
    return s;
}

// The first games fill what is filled once: caches (pictures first shown, the sponsor card) and
// bounded buffers (the log). The third is the baseline that every later game must return to.
constexpr std::size_t kWarmUpGames = 2;

void expectFlat(const std::vector<Checkpoint>& points) {
    ASSERT_GE(points.size(), kWarmUpGames + 3);
    const Checkpoint& baseline = points[kWarmUpGames];
    for (std::size_t i = kWarmUpGames + 1; i < points.size(); ++i) {
        EXPECT_EQ(points[i].liveObjects, baseline.liveObjects)
            << "game " << i + 1 << " left engine objects behind: " << describe(points);
        EXPECT_LE(points[i].peakKb, baseline.peakKb + kPeakGrowthKb)
            << "the peak resident size grew by game " << i + 1 << ": " << describe(points);
    }
}

// Seconds of game time a game may take before the test gives up on it: longer than five
// levels of the longest scroll.
constexpr double kGameLimitSeconds = 30 * 60;

class SoakTest : public ::testing::TestWithParam<int> {};

// Won games in every mode: level 1 to the final screen, then its menu button back to the menu,
// where each game is measured.
TEST_P(SoakTest, WonGamesInEveryModeLeaveMemoryFlat) {
    const int seed = GetParam();
    const fs::path dir = scratch("won-" + std::to_string(seed));
    Soak soak({"--headless", "--autoplay", "--script", "-", "--seed", std::to_string(seed), "--data-dir",
               (dir / "data").string()},
              dir);
    ASSERT_TRUE(soak.started());
    std::vector<Checkpoint> points;
    for (const std::string mode : {"hard", "easy", "medium", "hard", "easy", "medium"}) {
        SCOPED_TRACE(mode);
        auto dump = soak.step("start 1 " + mode);
        ASSERT_TRUE(dump) << soak.errors();
        const double started = (*dump)["time"].number;
        while ((*dump)["scene"].text != "finish" || (*dump)["fading"].boolean) {
            ASSERT_NE((*dump)["scene"].text, "gameover") << "the bot lost a game";
            ASSERT_LT((*dump)["time"].number - started, kGameLimitSeconds) << "the game never ended";
            dump = soak.step("wait 5");
            ASSERT_TRUE(dump) << soak.errors();
        }
        EXPECT_EQ((*dump)["data"]["Level"].number, 6);
        // The final screen's menu button grows in at 15 % of the screen's height.
        dump = soak.step("wait 2\ntap 375 170\nwait 2");
        ASSERT_TRUE(dump) << soak.errors();
        ASSERT_EQ((*dump)["scene"].text, "menu");
        ASSERT_FALSE((*dump)["fading"].boolean);
        points.push_back(soak.measure(*dump));
    }
    EXPECT_EQ(soak.finish(), 0) << soak.errors();
    expectFlat(points);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(11, 29, 47));

// Games nobody plays are lost: the heart pays for one replay, then, with no heart left, the
// game offers a rewarded video once one is ready (from the second game on). The first offer of
// a game is taken and watched to the end, which earns hearts and another replay; a later offer
// is declined, which ends the game. Each game is measured on its game-over screen, and the next
// one started from there.
TEST(SoakLostTest, LostGamesThroughTheReplayAndTheRewardedVideoLeaveMemoryFlat) {
    const fs::path dir = scratch("lost");
    Soak soak({"--headless", "--script", "-", "--seed", "5", "--data-dir", (dir / "data").string()}, dir);
    ASSERT_TRUE(soak.started());
    std::vector<Checkpoint> points;
    int replays = 0, videosWatched = 0;
    for (const std::string mode : {"hard", "hard", "easy", "medium", "hard", "easy"}) {
        SCOPED_TRACE(mode);
        auto dump = soak.step("start 1 " + mode);
        ASSERT_TRUE(dump) << soak.errors();
        const double started = (*dump)["time"].number;
        bool offerTaken = false;
        std::string lastState;
        while ((*dump)["scene"].text != "gameover" || (*dump)["fading"].boolean) {
            ASSERT_LT((*dump)["time"].number - started, kGameLimitSeconds) << "the game never ended";
            const Json& hud = (*dump)["hud"];
            const Json& overlays = (*dump)["overlays"];
            std::string commands = "wait 0.5";
            if (hud["state"].text == "waiting" && !(*dump)["fading"].boolean) {
                if (lastState == "lost") ++replays;
                commands = "tap 375 700\n" + commands;  // the first touch starts the level
            } else if (has(overlays, "PopupNotification") && !has(overlays, "SponsorCard")) {
                // The popup's yes button sits at 60 % of the width on the board's lower edge.
                commands = (offerTaken ? "key escape\n" : "tap 450 397\n") + commands;
                offerTaken = true;
            }
            if (!hud.isNull()) lastState = hud["state"].text;
            dump = soak.step(commands);
            ASSERT_TRUE(dump) << soak.errors();
            if (logged(*dump, "rewarded video: watched to the end")) ++videosWatched;
        }
        dump = soak.step("wait 3");
        ASSERT_TRUE(dump) << soak.errors();
        ASSERT_EQ((*dump)["scene"].text, "gameover");
        points.push_back(soak.measure(*dump));
    }
    EXPECT_EQ(soak.finish(), 0) << soak.errors();
    EXPECT_GE(replays, 4) << "lost levels were not replayed";
    EXPECT_GE(videosWatched, 2) << "the rewarded video was not taken";
    expectFlat(points);
}

}  // namespace
