// The real binary in a real window under Xvfb, driven by real mouse clicks (xdotool): from the
// menu's start button and a mode button into level 1, checked through the game's own dump.
// Skipped when Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../sdl/Pictures.h"
#include "GameProcess.h"
#include "Json.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using e2e::Json;

// Runs a command to its end and returns what it printed.
std::string output(const std::vector<std::string>& args, const std::string& display) {
    e2e::GameProcess command(e2e::Program{args.at(0)}, {args.begin() + 1, args.end()}, {},
                             e2e::environmentWith({{"DISPLAY", display}}));
    command.closeInput();
    std::string text = command.readRest();
    command.waitFor(10);
    return text;
}

// The number after key in xdotool's "KEY=value" lines; -1 when it is not there.
double numberAfter(const std::string& text, const std::string& key) {
    const auto at = text.find(key);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size());
}

// The game's window on display, waited for up to 20 s; "" when none came.
std::string gameWindow(const std::string& display) {
    std::string window;
    for (const auto until = Clock::now() + std::chrono::seconds(20);
         window.empty() && Clock::now() < until;) {
        window = output({"xdotool", "search", "--name", "Lanterra"}, display);
        if (window.empty()) ::usleep(100000);
    }
    return window.substr(0, window.find('\n'));
}

// A display of its own: Xvfb picks a free number and writes it on its standard output.
struct OwnDisplay {
    e2e::GameProcess xvfb;
    std::string name;  ///< ":N", or "" when Xvfb did not start
    explicit OwnDisplay(const std::string& screen)
        : xvfb(e2e::Program{"Xvfb"}, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}) {
        if (!xvfb.started()) return;
        if (const auto number = xvfb.readLine(20.0)) name = ":" + *number;
    }
};

TEST(WindowClickTest, RealClicksOnStartAndAModeStartLevelOne) {
    if (!e2e::onPath("Xvfb") || !e2e::onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const fs::path dir = e2e::scratch("e2e-window", "clicks");
    const OwnDisplay own("1024x1400x24");
    ASSERT_FALSE(own.name.empty()) << "Xvfb did not start";
    const std::string display = own.name;

    e2e::GameProcess game(
        {"--script", "-", "--window", "500x756", "--data-dir", (dir / "data").string(), "--seed", "11"}, {},
        e2e::environmentWith({{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(game.started());
    const auto send = [&game](const std::string& line) { return game.send(line + "\n"); };
    const auto dump = [&]() -> Json {
        if (!send("dump")) return {};
        return Json::parse(game.readLine(10.0).value_or("")).value_or(Json{});
    };

    // The game reads the script's first line before it opens its window.
    ASSERT_TRUE(send("frames 1"));
    const std::string id = gameWindow(display);
    ASSERT_FALSE(id.empty()) << "no game window";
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
        Json state;
        for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
            state = dump();
            if (state["time"].number >= t) break;
            ::usleep(100000);
        }
        return state;
    };

    // The splash goes at 7 s, the panel has popped in by about 8.2 s.
    Json state = at(8.6);
    ASSERT_EQ(state["scene"].text, "menu");
    ASSERT_TRUE(state["data"]["isFirstTimeOpen"].boolean);
    click(375, 0.27 * 1134 + 100 + 0.7 * 100);  // start
    at(state["time"].number + 0.8);
    click(375, 0.27 * 1134 + 1.2 * 80);  // easy, above medium
    state = at(dump()["time"].number + 1.0);
    EXPECT_EQ(state["scene"].text, "level");
    EXPECT_EQ(state["data"]["Level"].integer(), 1);
    EXPECT_EQ(state["data"]["Mode"].integer(), 0);
    EXPECT_EQ(state["hud"]["state"].text, "waiting") << "level 1 waits for its first touch";

    // A click on the path starts the countdown: the level takes the mouse too.
    click(375, 700);
    state = at(state["time"].number + 0.5);
    EXPECT_EQ(state["hud"]["state"].text, "countdown");

    send("screenshot " + (dir / "level.png").string());
    send("quit");
    game.closeInput();
    EXPECT_EQ(game.waitFor(20), std::optional<int>(0));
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
    if (!e2e::onPath("Xvfb") || !e2e::onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const fs::path dir = e2e::scratch("e2e-window", "shapes");
    const OwnDisplay own("1280x1024x24");
    ASSERT_FALSE(own.name.empty()) << "Xvfb did not start";
    const std::string display = own.name;

    e2e::GameProcess game({"--script", "-", "--window", "500x756", "--level", "1", "--mode", "easy",
                           "--data-dir", (dir / "data").string(), "--seed", "5"},
                          {}, e2e::environmentWith({{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(game.started());
    const auto send = [&game](const std::string& line) { return game.send(line + "\n"); };
    const auto dump = [&]() -> std::string {
        if (!send("dump")) return "";
        return game.readLine(10.0).value_or("");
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
    const std::string id = gameWindow(display);
    ASSERT_FALSE(id.empty()) << "no game window";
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
    game.closeInput();
    EXPECT_EQ(game.waitFor(20), std::optional<int>(0));
    if (!HasFailure()) fs::remove_all(dir);
}
