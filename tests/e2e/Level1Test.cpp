// Level 1 in the real binary: driven over a pipe with taps timed from the dumps in each mode
// (the dumps' score, combo and judgement counts follow the taps exactly, and the level ends
// on its complete picture), played by the autoplay bot in hard mode without a life lost, and
// a windowed run recorded and replayed headless to the same state.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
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

fs::path scratch(const std::string& name) {
    return e2e::scratch("e2e-level1", name);
}

// The game on the other end of two pipes: commands go in, each dump comes back as a line.
class GamePipe {
public:
    explicit GamePipe(const std::vector<std::string>& args) : game_(args, {}) {}

    void send(const std::string& line) { game_.send(line + "\n"); }
    /// Sends "dump" and reads the answer.
    Json dump() {
        send("dump");
        return Json::parse(game_.readLine().value_or("")).value_or(Json{});
    }
    /// Closes the script and waits; the exit status.
    int finish() {
        game_.closeInput();
        game_.readRest();
        return game_.wait();
    }

private:
    e2e::GameProcess game_;
};

// Runs the game to its end with these arguments (no shell) and nothing on its standard input.
e2e::Outcome runToEnd(const std::vector<std::string>& args) {
    return e2e::GameProcess::run(args, scratch("run-to-end"));
}

// What happened before the two runs' last dumps differs only in the log (a window opens
// its audio device, a headless run has none); everything else must agree.
std::string withoutLog(const std::string& dumpLine) {
    const auto at = dumpLine.find("\"log\":");
    return at == std::string::npos ? dumpLine : dumpLine.substr(0, at);
}

// What one tap on a target does, judged from a dump exactly as the level judges it.
struct Judgement {
    int perfect = 0, good = 0, miss = 0;
    bool hit = false;
};

Judgement judgeTap(const Json& dump, const Json& target) {
    Judgement j;
    const double line = target["y"].number;
    const double zoneBottom = line - target["h"].number / 2, zoneTop = line + target["h"].number / 2;
    for (const Json& c : dump["level"]["characters"].items) {
        if (c["dead"].boolean || std::abs(c["x"].number - target["x"].number) > 1) continue;
        const double bottom = c["screenY"].number - c["h"].number / 2, top = bottom + c["h"].number;
        if (top < zoneBottom || bottom > zoneTop) continue;
        if (line < bottom || line > top) {
            ++j.miss;
            continue;
        }
        const double band = 0.3 * c["h"].number;
        (bottom + band < line && line < top - band ? j.perfect : j.good) += 1;
        j.hit = true;
        break;
    }
    return j;
}

// How a lane is being played: every character in turn gets a Perfect, a Good, or a Miss
// first and then a Perfect.
enum class Plan { Perfect, Good, MissFirst };

struct Expected {
    int perfect = 0, good = 0, miss = 0, score = 0, combo = 0;
};

class Level1Test : public ::testing::TestWithParam<const char*> {};

TEST_P(Level1Test, TapsTimedFromTheDumpsAreJudgedAndCountedAsTheyWereAimed) {
    const std::string mode = GetParam();
    const int modeIndex = mode == "easy" ? 0 : mode == "medium" ? 1 : 2;
    const int perfectPoints[] = {10, 15, 20}, goodPoints[] = {5, 10, 15};
    const fs::path dir = scratch("taps-" + mode);
    GamePipe game({"--headless", "--seed", "11", "--data-dir", dir.string(), "--level", "1", "--mode", mode,
                   "--script", "-"});

    Expected expected;
    const Plan cycle[] = {Plan::Perfect, Plan::Good, Plan::Perfect, Plan::MissFirst};
    int planned[4] = {0, 1, 2, 3};  // each lane starts at a different place in the cycle
    bool missDone[4] = {};
    int lastLife = 5;
    bool lifeLost = false;
    bool sawWin = false, sawPicture = false;
    Json d = game.dump();
    for (int frame = 0; frame < 60 && d["fading"].boolean; ++frame) {
        game.send("frames 1");
        d = game.dump();
    }
    for (int frame = 0; frame < 60 * 60 && !sawPicture; ++frame) {
        ASSERT_EQ(d["scene"].text, "level") << "frame " << d["frame"].number;
        const Json& hud = d["hud"];
        ASSERT_FALSE(hud.isNull());
        const std::string state = hud["state"].text;
        if (state == "waiting") game.send("tap 375 700");
        if (state == "won") {
            sawWin = true;
            for (const Json& effect : d["audio"]["effects"].items)
                sawPicture |= effect.text == "sound/sound_win.mp3";
        }
        std::vector<int> tapped;
        if (state == "playing") {
            for (int lane = 0; lane < 4; ++lane) {
                const Json& target = hud["targets"][static_cast<std::size_t>(lane)];
                const Judgement j = judgeTap(d, target);
                if (!j.hit && j.miss == 0) continue;
                // The character the tap would reach first: how far its centre is from the line.
                double offset = 1e9, h = 0;
                for (const Json& c : d["level"]["characters"].items)
                    if (!c["dead"].boolean && std::abs(c["x"].number - target["x"].number) <= 1 &&
                        std::abs(c["screenY"].number - target["y"].number) < std::abs(offset)) {
                        offset = c["screenY"].number - target["y"].number;
                        h = c["h"].number;
                    }
                const Plan plan = cycle[planned[lane] % 4];
                bool tap = false;
                if (plan == Plan::MissFirst && !missDone[lane])
                    tap = j.miss > 0 && !j.hit;
                else if (plan == Plan::Good)
                    tap = j.good > 0 && offset < 0;
                else
                    tap = j.perfect > 0 && offset <= 0.1 * h;
                if (!tap) continue;
                tapped.push_back(lane);
                expected.perfect += j.perfect;
                expected.good += j.good;
                expected.miss += j.miss;
                expected.score += j.perfect * perfectPoints[modeIndex] + j.good * goodPoints[modeIndex];
                if (j.miss > 0) expected.combo = 0;
                if (j.hit) ++expected.combo;
                if (plan == Plan::MissFirst && !missDone[lane] && !j.hit) {
                    missDone[lane] = true;
                } else if (j.hit) {
                    ++planned[lane];
                    missDone[lane] = false;
                }
                game.send("down " + std::to_string(target["x"].number) + " " +
                          std::to_string(target["y"].number) + " " + std::to_string(10 + lane));
            }
        }
        game.send("frames 1");
        for (int lane : tapped) game.send("up 0 0 " + std::to_string(10 + lane));
        // A life lost in a frame breaks the combo when the HUD next looks, in the frame after.
        if (lifeLost) expected.combo = 0;
        d = game.dump();
        lifeLost = d["data"]["Life"].integer() < lastLife;
        lastLife = d["data"]["Life"].integer();
        const Json& data = d["data"];
        ASSERT_EQ(data["Perfect"].integer(), expected.perfect) << "frame " << d["frame"].number;
        ASSERT_EQ(data["Good"].integer(), expected.good) << "frame " << d["frame"].number;
        ASSERT_EQ(data["Miss"].integer(), expected.miss) << "frame " << d["frame"].number;
        ASSERT_EQ(data["totalScore"].integer(), expected.score) << "frame " << d["frame"].number;
        if (!sawWin) {
            ASSERT_EQ(data["totalCombo"].integer(), expected.combo) << "frame " << d["frame"].number;
        }
        if (!tapped.empty() && !d["hud"].isNull() && d["hud"]["state"].text == "playing") {
            EXPECT_FALSE(d["hud"]["label"].isNull()) << "a judged tap shows its picture";
        }
    }
    EXPECT_TRUE(sawWin);
    EXPECT_TRUE(sawPicture) << "the level-complete picture came with its sound";
    EXPECT_GE(expected.perfect, 5) << "the level was played, not skipped";
    EXPECT_GE(expected.good, 1);
    EXPECT_GE(expected.miss, 1);
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachMode, Level1Test, ::testing::Values("easy", "medium", "hard"));

TEST(Level1Autoplay, TheBotWinsLevelOneInHardModeWithoutLosingALife) {
    const fs::path dir = scratch("autoplay");
    GamePipe game({"--headless", "--seed", "5", "--data-dir", dir.string(), "--level", "1", "--mode", "hard",
                   "--autoplay", "--script", "-"});
    bool won = false;
    for (int second = 0; second < 60 && !won; ++second) {
        game.send("wait 1");
        const Json d = game.dump();
        ASSERT_EQ(d["data"]["Life"].integer(), 5) << "at " << d["time"].number << " s";
        won = d["data"]["Level"].integer() == 2 || (!d["hud"].isNull() && d["hud"]["state"].text == "won");
        if (!won) {
            ASSERT_EQ(d["data"]["Level"].integer(), 1);
        }
    }
    EXPECT_TRUE(won);
    const Json last = game.dump();
    EXPECT_GE(last["data"]["Perfect"].integer() + last["data"]["Good"].integer(), 30)
        << "the whole level was played";
    EXPECT_GE(last["time"].number, 20.0);
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

TEST(Level1Record, ARecordedRunReplaysToTheSameDumps) {
    const fs::path dir = scratch("record-headless");
    const fs::path script = dir / "play.txt", record = dir / "record.txt";
    std::ofstream(script) << "wait 6\ndump\nkey p\nwait 1\nkey space\nwait 3\ndump\nquit\n";
    const e2e::Outcome played =
        runToEnd({"--headless", "--autoplay", "--level", "1", "--mode", "medium", "--seed", "9", "--data-dir",
                  (dir / "played").string(), "--record", record.string(), "--script", script.string()});
    ASSERT_EQ(played.status, 0);
    const e2e::Outcome replay =
        runToEnd({"--headless", "--data-dir", (dir / "replay").string(), "--script", record.string()});
    ASSERT_EQ(replay.status, 0);
    // The replay gives the recorded run's dumps, at the same frames.
    const std::string first = played.out.substr(0, played.out.find('\n'));
    const std::string last = played.out.substr(first.size() + 1);
    EXPECT_EQ(replay.out, played.out);
    const auto dump = Json::parse(last.substr(0, last.find('\n')));
    ASSERT_TRUE(dump.has_value());
    EXPECT_GE((*dump)["data"]["Perfect"].integer(), 3);
    EXPECT_EQ((*dump)["hud"]["state"].text, "playing") << "paused and played on by keys";
}

TEST(Level1Record, AWindowedRunRecordedReplaysHeadlessToTheSameState) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a window";
    const fs::path dir = scratch("record");
    const fs::path script = dir / "play.txt", record = dir / "record.txt";
    std::ofstream(script) << "wait 7\ndump\nquit\n";
    const e2e::Outcome window = runToEnd({"--autoplay", "--level", "1", "--mode", "hard", "--seed", "3",
                                          "--window", "375x567", "--data-dir", (dir / "window").string(),
                                          "--record", record.string(), "--script", script.string()});
    ASSERT_EQ(window.status, 0);
    std::ifstream in(record);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "seed 3");

    const e2e::Outcome replay =
        runToEnd({"--headless", "--data-dir", (dir / "replay").string(), "--script", record.string()});
    ASSERT_EQ(replay.status, 0);
    const auto windowDump = Json::parse(window.out.substr(0, window.out.find('\n')));
    ASSERT_TRUE(windowDump.has_value());
    EXPECT_GT((*windowDump)["data"]["Perfect"].integer(), 0) << "the bot's taps were recorded";
    EXPECT_EQ(withoutLog(replay.out), withoutLog(window.out));
}

}  // namespace
