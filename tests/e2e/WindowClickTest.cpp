// The real binary in a real window under Xvfb, driven by real mouse clicks (xdotool): from the
// menu's start button and a mode button into level 1, checked through the game's own dump.
// Skipped when Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A child process started without a shell; killed (by its id) and reaped when dropped.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    /// stdinFd / stdoutFd: descriptors the child gets as 0 and 1 (-1: /dev/null).
    bool start(std::vector<std::string> args, const std::vector<std::string>& env, int stdinFd,
               int stdoutFd) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdinFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (stdoutFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> environment = env;
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        auto argv = pointers(args);
        auto envp = pointers(environment);
        const bool ok = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ok) pid_ = -1;
        return ok;
    }
    /// Waits up to `seconds` for the child to end; its exit status, or nullopt.
    std::optional<int> wait(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() > until) return std::nullopt;
            ::usleep(20000);
        }
        return std::nullopt;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!wait(3.0) && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Reads lines from a descriptor, waiting at most a given time for each.
class Lines {
public:
    explicit Lines(int fd) : fd_(fd) {}
    std::optional<std::string> next(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    std::string buffer_;
};

// Runs a command to its end and returns what it printed.
std::string output(std::vector<std::string> args, const std::string& display) {
    int out[2];
    if (::pipe(out) != 0) return "";
    Child child;
    child.start(std::move(args), {"DISPLAY=" + display}, -1, out[1]);
    ::close(out[1]);
    std::string text;
    char chunk[1024];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    child.wait(10);
    return text;
}

double numberAfter(const std::string& text, const std::string& key) {
    const auto at = text.find(key);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size());
}

TEST(WindowClickTest, RealClicksOnStartAndAModeStartLevelOne) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    ::signal(SIGPIPE, SIG_IGN);  // a game that died shows as a failed write, not a dead test
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "e2e-window" / std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);

    // A display of its own: Xvfb picks a free number and writes it to the pipe.
    int displayPipe[2];
    ASSERT_EQ(::pipe(displayPipe), 0);
    Child xvfb;
    ASSERT_TRUE(xvfb.start({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x1400x24", "-nolisten", "tcp"},
                           {}, -1, displayPipe[1]));
    ::close(displayPipe[1]);
    Lines displayLine(displayPipe[0]);
    const auto number = displayLine.next(20);
    ::close(displayPipe[0]);
    ASSERT_TRUE(number.has_value()) << "Xvfb did not start";
    const std::string display = ":" + *number;

    int toGame[2], fromGame[2];
    ASSERT_EQ(::pipe(toGame), 0);
    ASSERT_EQ(::pipe(fromGame), 0);
    Child game;
    ASSERT_TRUE(game.start({REDHOOD_BINARY, "--script", "-", "--window", "500x756", "--data-dir",
                            (dir / "data").string(), "--seed", "11"},
                           {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, toGame[0], fromGame[1]));
    ::close(toGame[0]);
    ::close(fromGame[1]);
    Lines fromTheGame(fromGame[0]);
    const auto send = [&toGame](const std::string& line) {
        const std::string text = line + "\n";
        return ::write(toGame[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    const auto dump = [&]() -> std::string {
        if (!send("dump")) return "";
        return fromTheGame.next(10).value_or("");
    };

    // The game reads the script's first line before it opens its window.
    ASSERT_TRUE(send("frames 1"));
    std::string window;
    for (const auto until = Clock::now() + std::chrono::seconds(20);
         window.empty() && Clock::now() < until;) {
        window = output({"xdotool", "search", "--name", "Lanterra"}, display);
        if (window.empty()) ::usleep(100000);
    }
    ASSERT_FALSE(window.empty()) << "no game window";
    const std::string id = window.substr(0, window.find('\n'));
    const std::string geometry = output({"xdotool", "getwindowgeometry", "--shell", id}, display);
    const double width = numberAfter(geometry, "WIDTH="), height = numberAfter(geometry, "HEIGHT=");
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const auto click = [&](double x, double y) {
        const long px = std::lround(x * width / 750), py = std::lround((1134 - y) * height / 1134);
        output({"xdotool", "mousemove", "--window", id, std::to_string(px), std::to_string(py), "click", "1"},
               display);
    };
    // Waits (on the real clock) until the game's own time reaches t, then dumps.
    const auto at = [&](double t) {
        std::string state;
        for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
            state = dump();
            if (numberAfter(state, "\"time\":") >= t) break;
            ::usleep(100000);
        }
        return state;
    };

    // The splash goes at 7 s, the panel has popped in by about 8.2 s.
    std::string state = at(8.6);
    ASSERT_NE(state.find("\"scene\":\"menu\""), std::string::npos) << state;
    ASSERT_NE(state.find("\"isFirstTimeOpen\":true"), std::string::npos) << state;
    click(375, 0.27 * 1134 + 100 + 0.7 * 100);  // start
    at(numberAfter(state, "\"time\":") + 0.8);
    click(375, 0.27 * 1134 + 1.2 * 80);  // easy, above medium
    state = at(numberAfter(dump(), "\"time\":") + 1.0);
    EXPECT_NE(state.find("\"scene\":\"level\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"Level\":1,"), std::string::npos);
    EXPECT_NE(state.find("\"Mode\":0,"), std::string::npos);
    EXPECT_NE(state.find("\"state\":\"waiting\""), std::string::npos) << "level 1 waits for its first touch";

    // A click on the path starts the countdown: the level takes the mouse too.
    click(375, 700);
    state = at(numberAfter(state, "\"time\":") + 0.5);
    EXPECT_NE(state.find("\"state\":\"countdown\""), std::string::npos) << state;

    send("screenshot " + (dir / "level.png").string());
    send("quit");
    ::close(toGame[1]);
    EXPECT_EQ(game.wait(20), std::optional<int>(0));
    ::close(fromGame[0]);
    EXPECT_TRUE(fs::exists(dir / "level.png"));
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
