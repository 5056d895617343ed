// The real binary driven over its command line and a piped script: dumps parse as JSON with
// every field of the contract, a seeded run repeats itself dump for dump, and bad input stops
// it with exit status 2 and one line.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "e2e-runner" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the game with args, input on its standard input; no shell is involved.
Outcome runGame(const fs::path& dir, std::vector<std::string> args, const std::string& input = "") {
    const fs::path in = dir / "stdin.txt", out = dir / "stdout.txt", err = dir / "stderr.txt";
    std::ofstream(in, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), REDHOOD_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, REDHOOD_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A strict reader of the JSON the dump writes, enough to check its shape.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    double number = 0;
    bool boolean = false;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    bool has(const std::string& k) const { return members.count(k) != 0; }
    const Json& at(const std::string& k) const { return members.at(k); }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}
    bool read(Json& out) {
        if (!value(out)) return false;
        ws();
        return i_ == s_.size();
    }

private:
    void ws() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool literal(const char* word) {
        const std::string w(word);
        if (s_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }
    bool string(std::string& out) {
        if (s_[i_] != '"') return false;
        for (++i_; i_ < s_.size(); ++i_) {
            const char c = s_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= s_.size()) return false;
                const char e = s_[i_];
                if (e == 'u') {
                    if (i_ + 4 >= s_.size()) return false;
                    for (int k = 1; k <= 4; ++k)
                        if (!std::isxdigit(static_cast<unsigned char>(s_[i_ + k]))) return false;
                    i_ += 4;
                    out += '?';
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
                    return false;
                } else {
                    out += e;
                }
            } else {
                out += c;
            }
        }
        return false;
    }
    bool value(Json& v) {
        ws();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            v.type = Json::Type::Object;
            ++i_;
            ws();
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            for (;;) {
                ws();
                std::string k;
                if (i_ >= s_.size() || !string(k)) return false;
                ws();
                if (i_ >= s_.size() || s_[i_++] != ':') return false;
                if (!value(v.members[k])) return false;
                ws();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (s_[i_] == '}') return ++i_, true;
                return false;
            }
        }
        if (c == '[') {
            v.type = Json::Type::Array;
            ++i_;
            ws();
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            for (;;) {
                v.items.emplace_back();
                if (!value(v.items.back())) return false;
                ws();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (s_[i_] == ']') return ++i_, true;
                return false;
            }
        }
        if (c == '"') return v.type = Json::Type::String, string(v.text);
        if (literal("true")) return v.type = Json::Type::Bool, v.boolean = true, true;
        if (literal("false")) return v.type = Json::Type::Bool, true;
        if (literal("null")) return true;
        std::size_t used = 0;
        try {
            v.number = std::stod(s_.substr(i_), &used);
        } catch (...) {
            return false;
        }
        v.type = Json::Type::Number;
        i_ += used;
        return used > 0;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

Json parse(const std::string& line) {
    Json j;
    EXPECT_TRUE(JsonReader(line).read(j)) << line;
    return j;
}

std::vector<std::string> baseArgs(const fs::path& dir) {
    fs::create_directories(REDHOOD_ASSET_DIR);
    return {"--headless", "--data-dir", (dir / "data").string(), "--assets", REDHOOD_ASSET_DIR};
}

void expectDumpShape(const Json& d) {
    using T = Json::Type;
    ASSERT_EQ(d.type, T::Object);
    for (const char* k : {"frame", "time", "scene", "fading", "data", "speed", "level", "hud", "overlays",
                          "audio", "services", "log"})
        EXPECT_TRUE(d.has(k)) << k;
    EXPECT_EQ(d.at("frame").type, T::Number);
    EXPECT_EQ(d.at("time").type, T::Number);
    EXPECT_EQ(d.at("fading").type, T::Bool);
    const Json& data = d.at("data");
    for (const char* k : {"Level", "Life", "Heart", "timeLimit", "delayWave1", "delayWave2", "Fever",
                          "totalCombo", "totalScore", "bestScore", "Mode", "Perfect", "Good", "Miss"})
        EXPECT_EQ(data.has(k) ? data.at(k).type : T::Null, T::Number) << k;
    for (const char* k : {"isStartGame", "isWin", "turnOffMusic", "ultimateEnable", "isFirstTimeOpen",
                          "isCacheRewardVideo", "didCompleteReward"})
        EXPECT_EQ(data.has(k) ? data.at(k).type : T::Null, T::Bool) << k;
    for (const char* k : {"Wolf", "Fox", "Bat", "Hunter", "Bird"})
        EXPECT_EQ(d.at("speed").has(k) ? d.at("speed").at(k).type : T::Null, T::Number) << k;
    EXPECT_TRUE(d.at("level").type == T::Null || d.at("level").type == T::Object);
    EXPECT_TRUE(d.at("hud").type == T::Null || d.at("hud").type == T::Object);
    EXPECT_EQ(d.at("overlays").type, T::Array);
    const Json& audio = d.at("audio");
    ASSERT_TRUE(audio.has("music") && audio.has("effects"));
    EXPECT_EQ(audio.at("effects").type, T::Array);
    const std::string music = audio.at("music").text;
    EXPECT_TRUE(music == "stopped" || music == "playing" || music == "paused") << music;
    for (const char* k : {"submitted", "unlocked", "opened"})
        EXPECT_EQ(d.at("services").has(k) ? d.at("services").at(k).type : T::Null, T::Array) << k;
    EXPECT_EQ(d.at("log").type, T::Array);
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
    const fs::path a = scratch("seeded-a"), b = scratch("seeded-b");
    auto argsA = baseArgs(a), argsB = baseArgs(b);
    for (auto* args : {&argsA, &argsB}) args->insert(args->end(), {"--seed", "7", "--script", "-"});
    const Outcome first = runGame(a, argsA, kScript);
    const Outcome second = runGame(b, argsB, kScript);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto dumps = lines(first.out);
    ASSERT_EQ(dumps.size(), 3u) << first.out;
    for (const auto& line : dumps) expectDumpShape(parse(line));

    const Json start = parse(dumps[0]), later = parse(dumps[1]), last = parse(dumps[2]);
    EXPECT_EQ(start.at("frame").number, 0);
    EXPECT_EQ(later.at("frame").number, 11);
    EXPECT_EQ(last.at("frame").number, 71);
    EXPECT_EQ(start.at("scene").text, "menu");
    EXPECT_FALSE(start.at("data").at("isCacheRewardVideo").boolean);
    EXPECT_TRUE(last.at("data").at("isCacheRewardVideo").boolean);  // posted, then run by the engine

    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
}

TEST(RunnerTest, ABadOptionExitsTwoWithOneLine) {
    const fs::path dir = scratch("bad-option");
    auto args = baseArgs(dir);
    args.insert(args.end(), {"--speed", "9"});
    const Outcome run = runGame(dir, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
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
    EXPECT_EQ(run.err.rfind(script.string() + ":3: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");  // the dump on line 1 never ran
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
    EXPECT_EQ(errors.back().rfind("-:3: ", 0), 0u) << run.err;
}

}  // namespace
