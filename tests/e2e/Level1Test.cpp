// Level 1 in the real binary: driven over a pipe with taps timed from the dumps in each mode
// (the dumps' score, combo and judgement counts follow the taps exactly, and the level ends
// on its complete picture), played by the autoplay bot in hard mode without a life lost, and
// a windowed run recorded and replayed headless to the same state.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A reader of the dump's JSON: objects, arrays, strings, numbers, true, false, null.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    const Json& operator[](const std::string& key) const {
        static const Json none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    const Json& operator[](std::size_t i) const { return items.at(i); }
    bool isNull() const { return type == Type::Null; }
    double num() const { return number; }
    int integer() const { return static_cast<int>(std::lround(number)); }

    static std::optional<Json> parse(const std::string& s) {
        std::size_t at = 0;
        Json j;
        if (!value(s, at, j)) return std::nullopt;
        return j;
    }

private:
    static void space(const std::string& s, std::size_t& at) {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    }
    static bool string(const std::string& s, std::size_t& at, std::string& out) {
        if (s[at] != '"') return false;
        for (++at; at < s.size() && s[at] != '"'; ++at) {
            if (s[at] == '\\' && at + 1 < s.size()) {
                const char e = s[++at];
                if (e == 'u') {
                    at += 4;
                    out += '?';
                } else {
                    out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
            } else {
                out += s[at];
            }
        }
        return at++ < s.size();
    }
    static bool value(const std::string& s, std::size_t& at, Json& j) {
        space(s, at);
        if (at >= s.size()) return false;
        const char c = s[at];
        if (c == '{') {
            j.type = Type::Object;
            ++at;
            space(s, at);
            if (s[at] == '}') return ++at, true;
            for (;;) {
                space(s, at);
                std::string key;
                if (!string(s, at, key)) return false;
                space(s, at);
                if (s[at++] != ':') return false;
                if (!value(s, at, j.fields[key])) return false;
                space(s, at);
                if (s[at] == ',') {
                    ++at;
                    continue;
                }
                return s[at++] == '}';
            }
        }
        if (c == '[') {
            j.type = Type::Array;
            ++at;
            space(s, at);
            if (s[at] == ']') return ++at, true;
            for (;;) {
                j.items.emplace_back();
                if (!value(s, at, j.items.back())) return false;
                space(s, at);
                if (s[at] == ',') {
                    ++at;
                    continue;
                }
                return s[at++] == ']';
            }
        }
        if (c == '"') {
            j.type = Type::String;
            return string(s, at, j.text);
        }
        for (const auto& [word, type, flag] :
             {std::tuple{"true", Type::Bool, true}, std::tuple{"false", Type::Bool, false},
              std::tuple{"null", Type::Null, false}})
            if (s.compare(at, std::strlen(word), word) == 0) {
                j.type = type;
                j.flag = flag;
                at += std::strlen(word);
                return true;
            }
        char* end = nullptr;
        j.number = std::strtod(s.c_str() + at, &end);
        if (end == s.c_str() + at) return false;
        j.type = Type::Number;
        at = static_cast<std::size_t>(end - s.c_str());
        return true;
    }
};

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "e2e-level1" / (name + "." + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The game on the other end of two pipes: commands go in, each dump comes back as a line.
class GamePipe {
public:
    explicit GamePipe(std::vector<std::string> args) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), REDHOOD_BINARY);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, REDHOOD_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~GamePipe() { finish(); }

    void send(const std::string& line) {
        std::fputs((line + "\n").c_str(), to_);
        std::fflush(to_);
    }
    /// Sends "dump" and reads the answer.
    Json dump() {
        send("dump");
        std::string line;
        for (int c; (c = std::fgetc(from_)) != EOF && c != '\n';) line += static_cast<char>(c);
        auto json = Json::parse(line);
        return json ? *json : Json{};
    }
    /// Closes the script and waits; the exit status.
    int finish() {
        if (pid_ <= 0) return -1;
        if (to_) std::fclose(to_), to_ = nullptr;
        if (from_) std::fclose(from_), from_ = nullptr;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// Runs the game to its end with these arguments (no shell); its standard output.
struct Finished {
    int status = -1;
    std::string out;
};

Finished runToEnd(std::vector<std::string> args) {
    const fs::path out = fs::path(REDHOOD_TEST_TMP) / ("e2e-level1-out." + std::to_string(getpid()) + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), REDHOOD_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Finished run;
    pid_t pid = 0;
    if (posix_spawn(&pid, REDHOOD_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(out);
    return run;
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
    const double line = target["y"].num();
    const double zoneBottom = line - target["h"].num() / 2, zoneTop = line + target["h"].num() / 2;
    for (const Json& c : dump["level"]["characters"].items) {
        if (c["dead"].flag || std::abs(c["x"].num() - target["x"].num()) > 1) continue;
        const double bottom = c["screenY"].num() - c["h"].num() / 2, top = bottom + c["h"].num();
        if (top < zoneBottom || bottom > zoneTop) continue;
        if (line < bottom || line > top) {
            ++j.miss;
            continue;
        }
        const double band = 0.3 * c["h"].num();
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
    for (int frame = 0; frame < 60 && d["fading"].flag; ++frame) {
        game.send("frames 1");
        d = game.dump();
    }
    for (int frame = 0; frame < 60 * 60 && !sawPicture; ++frame) {
        ASSERT_EQ(d["scene"].text, "level") << "frame " << d["frame"].num();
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
                    if (!c["dead"].flag && std::abs(c["x"].num() - target["x"].num()) <= 1 &&
                        std::abs(c["screenY"].num() - target["y"].num()) < std::abs(offset)) {
                        offset = c["screenY"].num() - target["y"].num();
                        h = c["h"].num();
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
                game.send("down " + std::to_string(target["x"].num()) + " " +
                          std::to_string(target["y"].num()) + " " + std::to_string(10 + lane));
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
        ASSERT_EQ(data["Perfect"].integer(), expected.perfect) << "frame " << d["frame"].num();
        ASSERT_EQ(data["Good"].integer(), expected.good) << "frame " << d["frame"].num();
        ASSERT_EQ(data["Miss"].integer(), expected.miss) << "frame " << d["frame"].num();
        ASSERT_EQ(data["totalScore"].integer(), expected.score) << "frame " << d["frame"].num();
        if (!sawWin) {
            ASSERT_EQ(data["totalCombo"].integer(), expected.combo) << "frame " << d["frame"].num();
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
        ASSERT_EQ(d["data"]["Life"].integer(), 5) << "at " << d["time"].num() << " s";
        won = d["data"]["Level"].integer() == 2 || (!d["hud"].isNull() && d["hud"]["state"].text == "won");
        if (!won) {
            ASSERT_EQ(d["data"]["Level"].integer(), 1);
        }
    }
    EXPECT_TRUE(won);
    const Json last = game.dump();
    EXPECT_GE(last["data"]["Perfect"].integer() + last["data"]["Good"].integer(), 30)
        << "the whole level was played";
    EXPECT_GE(last["time"].num(), 20.0);
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

TEST(Level1Record, ARecordedRunReplaysToTheSameDumps) {
    const fs::path dir = scratch("record-headless");
    const fs::path script = dir / "play.txt", record = dir / "record.txt";
    std::ofstream(script) << "wait 6\ndump\nkey p\nwait 1\nkey space\nwait 3\ndump\nquit\n";
    const Finished played =
        runToEnd({"--headless", "--autoplay", "--level", "1", "--mode", "medium", "--seed", "9", "--data-dir",
                  (dir / "played").string(), "--record", record.string(), "--script", script.string()});
    ASSERT_EQ(played.status, 0);
    const Finished replay =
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
    const Finished window = runToEnd({"--autoplay", "--level", "1", "--mode", "hard", "--seed", "3",
                                      "--window", "375x567", "--data-dir", (dir / "window").string(),
                                      "--record", record.string(), "--script", script.string()});
    ASSERT_EQ(window.status, 0);
    std::ifstream in(record);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "seed 3");

    const Finished replay =
        runToEnd({"--headless", "--data-dir", (dir / "replay").string(), "--script", record.string()});
    ASSERT_EQ(replay.status, 0);
    const auto windowDump = Json::parse(window.out.substr(0, window.out.find('\n')));
    ASSERT_TRUE(windowDump.has_value());
    EXPECT_GT((*windowDump)["data"]["Perfect"].integer(), 0) << "the bot's taps were recorded";
    EXPECT_EQ(withoutLog(replay.out), withoutLog(window.out));
}

}  // namespace
