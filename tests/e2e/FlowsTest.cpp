// The game's flows end to end, in scripted headless runs of the real binary: launch, splash,
// panel, start, mode and level 1; a lost level retried for a heart; with no heart, the
// rewarded-video offer watched, closed early and declined; game over to a restart at level 1
// and to the menu with the scores submitted; a won level 5 to the final screen with its
// achievements; and the music setting kept across runs of the binary.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Json.h"

namespace {

namespace fs = std::filesystem;

using e2e::Json;

// The outcome of one finished run. Status is the exit code, or 128 plus the signal number, and
// stays -1 if the process could not be started; err is printed when a status assertion fails.
struct GameRun {
    int status = -1;
    std::vector<Json> dumps;
    std::string err;
};

fs::path scratch(const std::string& name) {
    return e2e::scratch("e2e-flows", name);
}

// Runs the binary headless on the script, with the data in dir/data and none of this
// process's REDHOOD_ settings (env adds its own); no shell is involved.
GameRun play(const fs::path& dir, const std::string& script, std::vector<std::string> extra = {},
             const std::map<std::string, std::optional<std::string>>& env = {}) {
    const fs::path file = dir / "script.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // binary therefore finds the complete script when it starts below.
    std::ofstream(file) << script;
    std::vector<std::string> args = {
        "--headless", "--script", file.string(), "--data-dir", (dir / "data").string(), "--seed", "7"};
    args.insert(args.end(), extra.begin(), extra.end());
    // Standard error lands in dir, and standard input is empty and closed at once, since the
    // commands come from the script file. The prefix drops inherited REDHOOD_ variables first;
    // entries in env are appended afterwards, so they survive the filter.
    const e2e::Outcome outcome = e2e::GameProcess::run(args, dir, "", e2e::environmentWith(env, "REDHOOD_"));
    GameRun run;
    run.status = outcome.status;
    // Only lines opening with a brace count as dumps, so other output is passed over. A dump that
    // does not parse is kept as a null value, which leaves the later dumps at their expected
    // indexes.
    for (const std::string& line : e2e::lines(outcome.out))
        if (!line.empty() && line[0] == '{') run.dumps.push_back(Json::parse(line).value_or(Json{}));
    run.err = outcome.err;
    return run;
}

// A picture's size, read from its PNG header in the built assets.
std::pair<float, float> pictureSize(const std::string& name) {
    std::ifstream in(fs::path(REDHOOD_ASSET_DIR) / name, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so width sits at byte 16 and height at byte 20. The zero fill makes an unreadable file give
    // a size of 0 by 0.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // PNG integers are big-endian: bytes 0, 0, 2, 238 give 2 * 256 + 238 = 750. Widening to 32
    // unsigned bits before the shift keeps a high first byte out of an int's sign bit.
    const auto be = [&header](int at) {
        return static_cast<float>((std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
                                  (std::uint32_t{header[at + 2]} << 8) | header[at + 3]);
    };
    return {be(16), be(20)};
}

constexpr float W = 750, H = 1134;

// Where the screens put their buttons, by their layout rules over the art's sizes.
struct Places {
    // Each place is kept as the "x y" text a tap command takes, for example "450 396.9" for yes.
    std::string start, easy, medium, hard, music, restart, menu, yes, no, close, path;
    Places() {
        const auto at = [](float x, float y) {
            std::ostringstream s;
            s << x << ' ' << y;
            return s.str();
        };
        // The panel's centre line, 0.27 * 1134 = 306.18; the start, mode and music buttons are all
        // placed relative to it.
        const float cy = 0.27f * H;
        start = at(0.5f * W, cy + 100 + 0.7f * pictureSize("start_btn.png").second);
        const float mode = pictureSize("mediummode.png").second;
        // The three modes share one x and are 1.2 button heights apart, with medium on the centre
        // line, so one picture height fixes all of them.
        medium = at(0.5f * W, cy);
        easy = at(0.5f * W, cy + 1.2f * mode);
        hard = at(0.5f * W, cy - 1.2f * mode);
        // The fixed part is 306.18 - 100 - 57.8 = 148.38, from which 0.44 of the button's height
        // is taken; x is 375 + 120 = 495.
        music = at(0.5f * W + 120, cy - 100 - 1.7f * 34 - 0.44f * pictureSize("musicon_btn.png").second);
        // Measured from the board's edge: half the screen height, 567, less half the board's
        // height, plus 1.8 button heights. The menu button shares this y and lies 2.5 of its own
        // widths to the side.
        const float restartY =
            0.5f * H - pictureSize("overBg.png").second / 2 + 1.8f * pictureSize("restart_btn.png").second;
        restart = at(0.5f * W, restartY);
        menu = at(0.5f * W - 2.5f * pictureSize("menu_btn.png").first, restartY);
        const float boardBottom = 0.35f * H;
        yes = at(0.6f * W, boardBottom);
        no = at(0.4f * W, boardBottom);
        close = at(W - 50, H - 50);
        path = at(375, 700);
    }
};

// The newline is part of the result, so taps and waits can be joined into a script without
// separators.
std::string tap(const std::string& where) {
    return "tap " + where + "\n";
}

// A level lost without a tap: touched to start, then left alone until the lives are gone and
// whatever follows the loss has come.
const char* kLoseALevel = "tap 375 700\nwait 28\n";

TEST(FlowsTest, LaunchShowsTheSplashThenThePanelAndStartAndAModeLeadToLevelOne) {
    const fs::path dir = scratch("launch");
    const Places p;
    // The first two dumps bracket the end of the splash at 6.9 s and 7.1 s. Start is tapped at 8.5
    // s, once the panel can take it, and the third dump comes just 0.1 s after the mode tap,
    // before the scene has changed.
    const GameRun run = play(dir, "wait 6.9\ndump\nwait 0.2\ndump\nwait 1.4\n" + tap(p.start) + "wait 0.7\n" +
                                      tap(p.medium) + "wait 0.1\ndump\nwait 0.8\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // An assertion rather than an expectation, because the checks below index the dumps and must
    // not run past a shorter list.
    ASSERT_EQ(run.dumps.size(), 4u);
    EXPECT_EQ(run.dumps[0]["scene"].text, "menu");
    EXPECT_FALSE(run.dumps[0]["data"]["isFirstTimeOpen"].boolean) << "the splash is still up at 6.9 s";
    EXPECT_TRUE(run.dumps[1]["data"]["isFirstTimeOpen"].boolean) << "gone at 7.1 s";
    EXPECT_EQ(run.dumps[2]["scene"].text, "menu");
    // Medium is mode 1, and the choice is already stored while the menu is still the current
    // scene.
    EXPECT_EQ(run.dumps[2]["data"]["Mode"].integer(), 1);
    EXPECT_EQ(run.dumps[3]["scene"].text, "level");
    EXPECT_EQ(run.dumps[3]["data"]["Level"].integer(), 1);
    EXPECT_EQ(run.dumps[3]["hud"]["state"].text, "waiting");
    bool clicked = false;
    for (const Json& effect : run.dumps[2]["audio"]["effects"].items)
        clicked |= effect.text == "sound/sound_button.mp3";
    EXPECT_TRUE(clicked);
}

TEST(FlowsTest, ALostLevelIsRetriedForAHeartAndWithNoneAWatchedVideoReplaysIt) {
    const fs::path dir = scratch("watched");
    const Places p;
    // Beginning at level 2 lets the checks tell a retry, which stays at level 2, from a restart,
    // which goes back to level 1.
    std::string script = "start 2 easy\nwait 1\n";
    script += kLoseALevel;  // the one heart: played again
    script += "dump\n";
    script += kLoseALevel;  // no heart and no video yet: game over, and a video is asked for
    script += "dump\nwait 1.5\ndump\n";
    // The 1.5 s wait before this tap gives the requested video time to become ready. Restarting
    // does not refill the hearts, so the next loss leads straight to the offer.
    script += tap(p.restart) + "wait 1\ndump\n";
    script += kLoseALevel;  // the offer
    script += "dump\n" + tap(p.yes) + "wait 1\ndump\nwait 5\ndump\n";
    const GameRun run = play(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;
    // In order: after the retry, at game over, 1.5 s later, after the restart, at the offer, 1 s
    // into the video, and 5 s after that.
    ASSERT_EQ(run.dumps.size(), 7u);

    const Json& retried = run.dumps[0];
    EXPECT_EQ(retried["scene"].text, "level");
    EXPECT_EQ(retried["hud"]["state"].text, "waiting");
    EXPECT_EQ(retried["data"]["Heart"].integer(), 0);
    EXPECT_EQ(retried["data"]["Level"].integer(), 2);

    EXPECT_EQ(run.dumps[1]["scene"].text, "gameover");
    // The hearts are gone, but no video is ready yet, so the loss goes to game over without an
    // offer.
    EXPECT_FALSE(run.dumps[1]["overlays"].holds("PopupNotification"));
    EXPECT_TRUE(run.dumps[2]["data"]["isCacheRewardVideo"].boolean) << "ready a second later";

    const Json& restarted = run.dumps[3];
    EXPECT_EQ(restarted["scene"].text, "level");
    EXPECT_EQ(restarted["data"]["Level"].integer(), 1) << "restart is level 1, not the lost level";
    EXPECT_EQ(restarted["hud"]["state"].text, "waiting") << "the restart's own tap does not start it";
    EXPECT_FALSE(restarted["audio"]["effects"].holds("sound/OneTwoThreeGo.mp3")) << "no countdown voice";
    ASSERT_EQ(restarted["services"]["submitted"].items.size(), 4u) << "the reset submitted the game";
    EXPECT_EQ(restarted["services"]["submitted"].items[0].items[0].integer(), 0);

    EXPECT_TRUE(run.dumps[4]["overlays"].holds("PopupNotification"));
    EXPECT_EQ(run.dumps[4]["hud"]["state"].text, "lost");
    EXPECT_TRUE(run.dumps[5]["overlays"].holds("SponsorCard"));
    const Json& replayed = run.dumps[6];
    EXPECT_EQ(replayed["scene"].text, "level");
    EXPECT_EQ(replayed["hud"]["state"].text, "waiting");
    EXPECT_FALSE(replayed["overlays"].holds("PopupNotification"));
    EXPECT_EQ(replayed["data"]["Heart"].integer(), 1) << "two hearts, one spent on the replay";
    EXPECT_EQ(replayed["data"]["Life"].integer(), 5);
    EXPECT_FALSE(replayed["data"]["didCompleteReward"].boolean);
    // Exactly one achievement, number 3, is expected after the watched video. The size test comes
    // first so that the item is read only when it exists.
    EXPECT_TRUE(replayed["services"]["unlocked"].items.size() == 1 &&
                replayed["services"]["unlocked"].items[0].integer() == 3);
}

TEST(FlowsTest, AVideoClosedEarlyOrADeclinedOfferEndsTheGameAndTheMenuGetsTheScores) {
    const fs::path dir = scratch("declined");
    const Places p;
    std::string script = "start 1 easy\nwait 1\n";
    script += kLoseALevel;
    script += kLoseALevel;  // game over; a video is asked for
    script += "wait 1.5\n" + tap(p.restart) + "wait 1\n";
    script += kLoseALevel;
    // Closing comes 2 s after accepting, well before the 6 s that the watched-video test allows
    // for the reward.
    script += tap(p.yes) + "wait 2\n" + tap(p.close) + "wait 0.2\ndump\n";  // closed early
    script += tap(p.restart) + "wait 1\n";
    script += kLoseALevel;  // no video ready: game over, and one is asked for
    script += "wait 1.5\n" + tap(p.restart) + "wait 1\n";
    script += kLoseALevel;
    // Captures the second offer, the game over that follows Escape, and finally the menu. Escape
    // is used here so that declining by key is covered as well as closing the video.
    script += "dump\nkey escape\nwait 0.2\ndump\n" + tap(p.menu) + "wait 1\ndump\n";
    const GameRun run = play(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 4u);
    EXPECT_EQ(run.dumps[0]["scene"].text, "gameover") << "closed early: no reward";
    EXPECT_EQ(run.dumps[0]["data"]["Heart"].integer(), 0);
    EXPECT_TRUE(run.dumps[1]["overlays"].holds("PopupNotification"));
    EXPECT_EQ(run.dumps[2]["scene"].text, "gameover") << "Escape answers no";
    EXPECT_EQ(run.dumps[2]["data"]["Heart"].integer(), 0);
    const Json& menu = run.dumps[3];
    EXPECT_EQ(menu["scene"].text, "menu");
    const auto& submitted = menu["services"]["submitted"].items;
    // Still four entries, although the script restarted three times before going to the menu: the
    // dump shows one set of submissions, not a running total.
    ASSERT_EQ(submitted.size(), 4u);
    // The first element of each submission is its number, and the four must arrive in the order 0
    // to 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(submitted[static_cast<std::size_t>(i)].items[0].integer(), i);
    EXPECT_EQ(menu["data"]["Level"].integer(), 1);
}

TEST(FlowsTest, WinningLevelFiveShowsTheFinalScreenWithTheAchievementsOfTheModeAndMisses) {
    for (const char* mode : {"hard", "easy"}) {
        SCOPED_TRACE(mode);
        // Each mode gets its own empty folder, so the second run cannot inherit the first one's
        // best score or achievements.
        const fs::path dir = scratch(std::string("finish-") + mode);
        const GameRun run = play(dir, "wait 100\ndump\n", {"--level", "5", "--mode", mode, "--autoplay"});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 1u);
        const Json& end = run.dumps[0];
        ASSERT_EQ(end["scene"].text, "finish");
        std::vector<int> unlocked;
        for (const Json& a : end["services"]["unlocked"].items)
            if (a.integer() != 4) unlocked.push_back(a.integer());  // 4: the fever gauge, during play
        // Vectors compare in order, so this also fixes the sequence of unlocking: a hard game
        // without a miss expects 5, 0, 2, and an easy one with misses just 0.
        std::vector<int> expected;
        if (end["data"]["Miss"].integer() == 0) expected.push_back(5);
        expected.push_back(0);
        if (std::string(mode) == "hard") expected.push_back(2);
        EXPECT_EQ(unlocked, expected);
        // With no earlier score in the data folder, the score just made must also be the best.
        EXPECT_EQ(end["data"]["bestScore"].integer(), end["data"]["totalScore"].integer());
    }
}

TEST(FlowsTest, TheMusicSettingSurvivesARestartOfTheGame) {
    // Taken once for all three runs, because scratch() empties the folder. play() rewrites the
    // script file but leaves the data folder alone, and that is what carries the setting over.
    const fs::path dir = scratch("music");
    const Places p;
    const std::string toggle = "wait 9\n" + tap(p.music) + "dump\n";
    GameRun first = play(dir, toggle);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.dumps.size(), 1u);
    EXPECT_TRUE(first.dumps[0]["data"]["turnOffMusic"].boolean);

    // The dump before the toggle shows what was loaded from the first run; the one after it shows
    // the setting switched back.
    GameRun second = play(dir, "dump\n" + toggle);
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.dumps.size(), 2u);
    EXPECT_TRUE(second.dumps[0]["data"]["turnOffMusic"].boolean) << "kept from the first run";
    EXPECT_FALSE(second.dumps[1]["data"]["turnOffMusic"].boolean);

    // No tap this time, so the value can come only from storage: switching music back on must be
    // saved just as switching it off was.
    GameRun third = play(dir, "dump\n");
    ASSERT_EQ(third.dumps.size(), 1u);
    EXPECT_FALSE(third.dumps[0]["data"]["turnOffMusic"].boolean);
}

TEST(FlowsTest, WithTheVideoSimulationOffNoOfferIsEverMade) {
    const fs::path dir = scratch("ads-off");
    std::string script = "start 1 easy\nwait 1\n";
    script += kLoseALevel;
    script += kLoseALevel;
    // The second loss is where a video would be requested, and 3 s is twice the wait after which
    // the other tests count on having one.
    script += "wait 3\ndump\n";
    const GameRun run = play(dir, script, {}, {{"REDHOOD_VIDEO_ADS", "off"}});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["scene"].text, "gameover");
    EXPECT_FALSE(run.dumps[0]["data"]["isCacheRewardVideo"].boolean);
}

}  // namespace
