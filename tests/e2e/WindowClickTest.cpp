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

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../sdl/Pictures.h"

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

namespace {

using engine::test::Picture;

// Where a design point lands in a window of w x h pixels: the design area keeps its aspect, as
// large as fits, centred (a window within a pixel of the design aspect is filled exactly).
struct Area {
    double x, y, w, h;
    static Area in(double ww, double wh) {
        const double s = std::min(ww / 750, wh / 1134);
        const double aw = std::round(750 * s), ah = std::round(1134 * s);
        if (ww - aw <= 1 && wh - ah <= 1) return {0, 0, ww, wh};
        return {std::floor((ww - aw) / 2), std::floor((wh - ah) / 2), aw, ah};
    }
    double px(double designX) const { return x + designX * w / 750; }
    double py(double designY) const { return y + (1134 - designY) * h / 1134; }
};

struct Box {
    int x0, y0, x1, y1;
};

// The red rings' extent inside a box round a target: the target as it is drawn.
std::optional<Box> redExtent(const Picture& p, const Box& around) {
    Box b{around.x1, around.y1, around.x0 - 1, around.y0 - 1};
    for (int y = std::max(0, around.y0); y <= std::min(p.height - 1, around.y1); ++y)
        for (int x = std::max(0, around.x0); x <= std::min(p.width - 1, around.x1); ++x) {
            const auto c = p.at(x, y);
            if (c[0] > 80 && c[0] - std::max(c[1], c[2]) > 35) {
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
            }
        }
    if (b.x1 < b.x0) return std::nullopt;
    return b;
}

long difference(const Picture& a, const Picture& b, const Box& in) {
    long sum = 0;
    for (int y = std::max(0, in.y0); y <= std::min(a.height - 1, in.y1); ++y)
        for (int x = std::max(0, in.x0); x <= std::min(a.width - 1, in.x1); ++x)
            for (int k = 0; k < 3; ++k) sum += std::abs(a.at(x, y)[k] - b.at(x, y)[k]);
    return sum;
}

}  // namespace

// A window of the design aspect, a landscape one, and full screen on a landscape display: the
// targets keep their shape (their drawn width:height stays that of the design-aspect window)
// and a real mouse press on a target's centre presses that target and no other.
TEST(WindowClickTest, ResizedAndFullScreenWindowsKeepTargetsRoundAndClicksOnThem) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    ::signal(SIGPIPE, SIG_IGN);
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "e2e-window-shapes" / std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    int displayPipe[2];
    ASSERT_EQ(::pipe(displayPipe), 0);
    Child xvfb;
    ASSERT_TRUE(xvfb.start({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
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
    ASSERT_TRUE(game.start({REDHOOD_BINARY, "--script", "-", "--window", "500x756", "--level", "1", "--mode",
                            "easy", "--data-dir", (dir / "data").string(), "--seed", "5"},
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
    // Some frames of the game's own time, so that events sent meanwhile have been handled.
    const auto settle = [&] {
        const double from = numberAfter(dump(), "\"time\":");
        for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
            if (numberAfter(dump(), "\"time\":") >= from + 0.3) return;
            ::usleep(50000);
        }
    };
    int shots = 0;
    const auto shoot = [&] {
        const fs::path file = dir / ("shot" + std::to_string(++shots) + ".png");
        send("screenshot " + file.string());
        dump();  // answered once the screenshot is written
        return Picture::load(file.string());
    };

    ASSERT_TRUE(send("frames 1"));
    std::string window;
    for (const auto until = Clock::now() + std::chrono::seconds(20);
         window.empty() && Clock::now() < until;) {
        window = output({"xdotool", "search", "--name", "Lanterra"}, display);
        if (window.empty()) ::usleep(100000);
    }
    ASSERT_FALSE(window.empty()) << "no game window";
    const std::string id = window.substr(0, window.find('\n'));
    std::string state;
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
        state = dump();
        if (state.find("\"state\":\"waiting\"") != std::string::npos &&
            state.find("\"fading\":false") != std::string::npos)
            break;
        ::usleep(100000);
    }
    ASSERT_NE(state.find("\"state\":\"waiting\""), std::string::npos) << state;
    // The targets' centres and sizes in design units, from the dump.
    std::vector<std::array<double, 4>> targets;
    for (std::size_t at = state.find("\"targets\":"); targets.size() < 4;) {
        at = state.find("{\"x\":", at);
        ASSERT_NE(at, std::string::npos) << state;
        const std::string t = state.substr(at, 80);
        targets.push_back({numberAfter(t, "\"x\":"), numberAfter(t, "\"y\":"), numberAfter(t, "\"w\":"),
                           numberAfter(t, "\"h\":")});
        ++at;
    }

    struct Shape {
        const char* what;
        int width, height;  // 0: full screen
        int pressed;        // the target pressed in it
    };
    const Shape shapes[] = {
        {"design aspect", 500, 756, 1}, {"landscape", 900, 600, 0}, {"full screen", 0, 0, 3}};
    double reference = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        if (shape.width > 0) {
            output({"xdotool", "windowsize", id, std::to_string(shape.width), std::to_string(shape.height)},
                   display);
        } else {
            send("key f11");
        }
        settle();
        const std::string geometry = output({"xdotool", "getwindowgeometry", "--shell", id}, display);
        const double ww = numberAfter(geometry, "WIDTH="), wh = numberAfter(geometry, "HEIGHT=");
        if (shape.width > 0) {
            EXPECT_EQ(ww, shape.width);
            EXPECT_EQ(wh, shape.height);
        } else {
            EXPECT_EQ(ww, 1280);
            EXPECT_EQ(wh, 1024);
        }
        const Area area = Area::in(ww, wh);
        const auto boxOf = [&](int i) {
            const auto& t = targets[static_cast<std::size_t>(i)];
            const double hw = 0.65 * t[2] * area.w / 750, hh = 0.65 * t[3] * area.h / 1134;
            const double cx = area.px(t[0]), cy = area.py(t[1]);
            return Box{static_cast<int>(cx - hw), static_cast<int>(cy - hh), static_cast<int>(cx + hw),
                       static_cast<int>(cy + hh)};
        };
        const Picture before = shoot();
        ASSERT_EQ(before.width, ww);
        ASSERT_EQ(before.height, wh);
        const auto ring = redExtent(before, boxOf(2));
        ASSERT_TRUE(ring) << "no target drawn where it belongs";
        const double ratio = static_cast<double>(ring->x1 - ring->x0 + 1) / (ring->y1 - ring->y0 + 1);
        if (reference == 0)
            reference = ratio;
        else
            EXPECT_NEAR(ratio / reference, 1.0, 0.04) << "the target is drawn " << ratio << " wide to 1 high";

        const auto& t = targets[static_cast<std::size_t>(shape.pressed)];
        output({"xdotool", "mousemove", "--window", id, std::to_string(std::lround(area.px(t[0]))),
                std::to_string(std::lround(area.py(t[1]))), "mousedown", "1"},
               display);
        settle();
        const Picture held = shoot();
        output({"xdotool", "mouseup", "1"}, display);
        settle();
        int most = -1;
        long largest = 0;
        for (int i = 0; i < 4; ++i)
            if (const long d = difference(before, held, boxOf(i)); d > largest) {
                largest = d;
                most = i;
            }
        EXPECT_EQ(most, shape.pressed) << "the press landed on another target";
    }
    send("key f11");
    settle();
    const std::string geometry = output({"xdotool", "getwindowgeometry", "--shell", id}, display);
    EXPECT_EQ(numberAfter(geometry, "WIDTH="), 900) << "leaving full screen gives the window back";
    EXPECT_EQ(numberAfter(geometry, "HEIGHT="), 600);
    send("quit");
    ::close(toGame[1]);
    EXPECT_EQ(game.wait(20), std::optional<int>(0));
    ::close(fromGame[0]);
    if (!HasFailure()) fs::remove_all(dir);
}
