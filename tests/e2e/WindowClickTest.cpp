// The real binary in a real window under Xvfb, driven by real mouse clicks (xdotool): from the
// menu's start button and a mode button into level 1, checked through the game's own dump.
// Skipped when Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

TEST(WindowClickTest, RealClicksOnStartAndAModeStartLevelOne) {
    if (!e2e::onPath("Xvfb") || !e2e::onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "e2e-window" / std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);

    // A display of its own: Xvfb picks a free number and writes it on its standard output.
    e2e::GameProcess xvfb(e2e::Program{"Xvfb"},
                          {"-displayfd", "1", "-screen", "0", "1024x1400x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.started());
    const auto number = xvfb.readLine(20.0);
    ASSERT_TRUE(number.has_value()) << "Xvfb did not start";
    const std::string display = ":" + *number;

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
