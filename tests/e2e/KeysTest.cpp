// Every button of the game from the keyboard, through the script's `key` command as a desktop
// player would press it: the waiting level, the pause board, the video offer, the game-over
// and the final screens.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Json.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameProcess;
using e2e::Json;

// Touched to start, then left alone until the life is gone and what follows the loss has come.
const std::string kLose = "tap 375 700\nwait 28\n";
// Two losses with one heart: the game-over screen, its buttons up.
const std::string kGameOver = "start 1 easy\nwait 1\n" + kLose + kLose + "wait 1.5\n";

// Each call gets its own game process with no saved data from the call before, because the
// directory is wiped first. Its name holds the process id, so test binaries running side by side
// do not wipe each other's files. Output lines that are not JSON are dropped, so callers check the
// count before they index the result.
std::vector<Json> dumpsOf(const std::string& script, const std::vector<std::string>& extra = {}) {
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "e2e-keys" / std::to_string(::getpid());
    fs::remove_all(dir);
    std::vector<std::string> args = {"--headless",           "--seed", "4", "--script", "-", "--data-dir",
                                     (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = GameProcess::run(args, dir, script);
    // This cannot be an ASSERT, which needs a function returning void. After a failed run the
    // dumps read so far are still returned.
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<Json> dumps;
    for (const std::string& line : e2e::lines(run.out))
        if (auto json = Json::parse(line)) dumps.push_back(*json);
    return dumps;
}

// Compares the whole text of each item, so part of a name does not match, and an empty list gives
// false.
bool holds(const Json& list, const std::string& text) {
    for (const Json& item : list.items)
        if (item.text == text) return true;
    return false;
}

}  // namespace

TEST(KeysTest, SpaceOrReturnStartAWaitingLevel) {
    for (const char* key : {"space", "return"}) {
        SCOPED_TRACE(key);
        // The wait after the key is kept short so that the second dump still falls inside the
        // countdown.
        const auto dumps =
            dumpsOf(std::string("start 1 easy\nwait 1\ndump\nkey ") + key + "\nwait 0.2\ndump\n");
        ASSERT_EQ(dumps.size(), 2u);
        EXPECT_EQ(dumps[0]["hud"]["state"].text, "waiting");
        EXPECT_EQ(dumps[1]["hud"]["state"].text, "countdown");
    }
}

TEST(KeysTest, ThePauseBoardPlaysOnGoesToTheMenuOrRestarts) {
    // Starting on level 2 lets the restart case below tell a new game from a replay of the same
    // level. The 4 seconds after the first key outlast the countdown, so that `p` is pressed
    // during play.
    const std::string playing = "start 2 easy\nwait 1\nkey space\nwait 4\nkey p\nwait 0.2\n";
    {
        // Play is back within 0.2 seconds, with no second countdown.
        const auto dumps = dumpsOf(playing + "dump\nkey space\nwait 0.2\ndump\n");
        ASSERT_EQ(dumps.size(), 2u);
        EXPECT_EQ(dumps[0]["hud"]["state"].text, "paused");
        EXPECT_TRUE(holds(dumps[0]["overlays"], "PauseScene"));
        EXPECT_EQ(dumps[1]["hud"]["state"].text, "playing");
    }
    {
        const auto dumps = dumpsOf(playing + "key m\nwait 1\ndump\n");
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0]["scene"].text, "menu");
    }
    {
        const auto dumps = dumpsOf(playing + "key r\nwait 1\ndump\n");
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0]["scene"].text, "level");
        EXPECT_EQ(dumps[0]["data"]["Level"].number, 1) << "a restart is a new game";
        EXPECT_EQ(dumps[0]["hud"]["state"].text, "waiting");
    }
}

TEST(KeysTest, TheGameOverScreenRestartsGoesToTheMenuOrShowsTheLeaderboards) {
    {
        // The first dump proves the game-over screen was up before the key, so the level in the
        // second one is the key's doing.
        const auto dumps = dumpsOf(kGameOver + "dump\nkey return\nwait 1\ndump\n");
        ASSERT_EQ(dumps.size(), 2u);
        EXPECT_EQ(dumps[0]["scene"].text, "gameover");
        EXPECT_EQ(dumps[1]["scene"].text, "level");
        EXPECT_EQ(dumps[1]["data"]["Level"].number, 1);
    }
    for (const char* key : {"escape", "m"}) {
        SCOPED_TRACE(key);
        const auto dumps = dumpsOf(kGameOver + "key " + key + "\nwait 1\ndump\n");
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0]["scene"].text, "menu");
    }
    {
        // The scene must stay on the game-over screen: the leaderboards show up as an entry in the
        // services' list of opened things.
        const auto dumps = dumpsOf(kGameOver + "key l\nwait 0.2\ndump\n");
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0]["scene"].text, "gameover");
        EXPECT_TRUE(holds(dumps[0]["services"]["opened"], "leaderboards"));
    }
}

TEST(KeysTest, TheVideoOfferAnswersYOrN) {
    // No heart left and a video ready: a loss brings the offer.
    const std::string offer = kGameOver + "key return\nwait 1\n" + kLose + "dump\n";
    {
        const auto dumps = dumpsOf(offer + "key y\nwait 1\ndump\n");
        ASSERT_EQ(dumps.size(), 2u);
        // Without the popup the key would have nothing to answer, so the test stops here.
        ASSERT_TRUE(holds(dumps[0]["overlays"], "PopupNotification"));
        EXPECT_TRUE(holds(dumps[1]["overlays"], "SponsorCard"));
    }
    {
        // Declining leads straight to the game-over screen, hence the shorter wait than for the
        // video.
        const auto dumps = dumpsOf(offer + "key n\nwait 0.2\ndump\n");
        ASSERT_EQ(dumps.size(), 2u);
        ASSERT_TRUE(holds(dumps[0]["overlays"], "PopupNotification"));
        EXPECT_EQ(dumps[1]["scene"].text, "gameover");
    }
}

TEST(KeysTest, TheFinalScreenGoesToTheMenuOnReturnOrEscape) {
    for (const char* key : {"return", "escape"}) {
        SCOPED_TRACE(key);
        // The bot starts on level 5 so that one win is enough to reach the final screen, and 100
        // seconds of game time leave it room to finish. The check on the first dump catches a run
        // that has not got there.
        const auto dumps = dumpsOf(std::string("wait 100\ndump\nkey ") + key + "\nwait 1\ndump\n",
                                   {"--level", "5", "--autoplay"});
        ASSERT_EQ(dumps.size(), 2u);
        ASSERT_EQ(dumps[0]["scene"].text, "finish");
        EXPECT_EQ(dumps[1]["scene"].text, "menu");
    }
}
