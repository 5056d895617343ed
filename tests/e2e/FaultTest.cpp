// The real binary on a player's machine with faults: art, sheets, particle files, the font and
// sounds missing or damaged; no audio device; no display; the app sent to the background in
// the middle of a level; a second copy of the game on the same data directory; the game killed
// while it saves. The game goes on each time, says what is wrong once, and what it saved before
// is still there afterwards.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Json.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameProcess;
using e2e::Json;

fs::path scratch(const std::string& name) {
    return e2e::scratch("e2e-fault", name);
}

std::size_t linesNaming(const std::string& text, const std::string& name) {
    std::size_t n = 0;
    for (const std::string& line : e2e::lines(text)) n += line.find(name) != std::string::npos;
    return n;
}

std::optional<Json> lastDump(const std::string& out) {
    const auto all = e2e::lines(out);
    if (all.empty()) return std::nullopt;
    return Json::parse(all.back());
}

std::vector<fs::path> movedAside(const fs::path& data) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data, ec))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            out.push_back(entry.path());
    return out;
}

// What a later, healthy launch on the same data directory finds.
Json savedState(const fs::path& data, const fs::path& dir) {
    const auto run =
        GameProcess::run({"--headless", "--script", "-", "--data-dir", data.string()}, dir, "dump\n");
    EXPECT_EQ(run.status, 0) << run.err;
    auto dump = lastDump(run.out);
    EXPECT_TRUE(dump) << run.out;
    return dump ? *dump : Json();
}

// A copy of the built assets made of hard links: cheap, and a damaged file is written as a new
// file in place of its link, never through it.
fs::path assetCopy(const fs::path& dir) {
    const fs::path copy = dir / "assets";
    std::error_code ec;
    fs::copy(REDHOOD_ASSET_DIR, copy, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {  // another file system: a plain copy
        fs::remove_all(copy);
        fs::copy(REDHOOD_ASSET_DIR, copy, fs::copy_options::recursive);
    }
    return copy;
}

void replaceFile(const fs::path& file, const std::string& bytes) {
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << bytes;
}

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

TEST(FaultTest, MissingOrDamagedAssetsAreNamedOnceAndTheWholeGameStillPlays) {
    struct Case {
        const char* what;
        const char* file;  // under the asset root
        std::function<void(const fs::path&)> damage;
    };
    const auto remove = [](const fs::path& f) { fs::remove(f); };
    const auto cut = [](const fs::path& f) {
        const std::string whole = e2e::slurp(f);
        replaceFile(f, whole.substr(0, whole.size() / 3));
    };
    const auto scribble = [](const fs::path& f) { replaceFile(f, std::string(4096, '\x5a')); };
    // A frame the game asks for is gone from its sheet (renamed in the list).
    const auto dropWalkFrame = [](const fs::path& f) {
        std::string list = e2e::slurp(f);
        const std::string key = "<key>wolf_walk_3.png</key>";
        if (const auto at = list.find(key); at != std::string::npos)
            list.replace(at, key.size(), "<key>renamed_frame.png</key>");
        replaceFile(f, list);
    };
    struct Named {
        const char* what;
        const char* file;
        std::function<void(const fs::path&)> damage;
        std::string named;  // the name the one log line holds
    };
    std::vector<Named> named = {
        {"a frame missing from its sheet", "wolf/wolf.plist", dropWalkFrame, "wolf_walk_3.png"}};
    const std::vector<Case> cases = {
        {"a sheet's frame list missing", "wolf/wolf.plist", remove},
        {"a sheet's picture missing", "bat/bat.png", remove},
        {"a level background missing", "fight1Bg.png", remove},
        {"a button picture missing", "pause_btn.png", remove},
        {"a frame list cut short", "fox/fox.plist", cut},
        {"a sheet picture scribbled over", "item/item.png", scribble},
        {"a particle file cut short", "particle/particle_touch.plist", cut},
        {"a particle picture missing", "particle/particle_touch.png", remove},
        {"the font missing", "fonts/Marker Felt.ttf", remove},
        {"the services identifiers damaged", "android_ids.plist", cut},
    };
    for (const Case& c : cases)
        named.push_back({c.what, c.file, c.damage, fs::path(c.file).filename().string()});
    for (const Named& c : named) {
        SCOPED_TRACE(c.what);
        const fs::path dir = scratch(std::string("assets-") + fs::path(c.file).filename().string());
        const fs::path assets = assetCopy(dir);
        ASSERT_TRUE(fs::exists(assets / c.file)) << "the game no longer ships " << c.file;
        c.damage(assets / c.file);
        const fs::path data = dir / "data";
        const auto run = GameProcess::run({"--headless", "--autoplay", "--mode", "hard", "--seed", "7",
                                           "--assets", assets.string(), "--data-dir", data.string()},
                                          dir);
        ASSERT_EQ(run.status, 0) << run.err.substr(0, 3000);
        const auto dump = lastDump(run.out);
        ASSERT_TRUE(dump);
        const std::string scene = (*dump)["scene"].text;
        EXPECT_TRUE(scene == "finish" || scene == "gameover") << "the game stopped on " << scene;
        EXPECT_EQ(linesNaming(run.err, c.named), 1u) << run.err.substr(0, 3000);
        // What the game saved on the way is there for the next launch.
        const double best = (*dump)["data"]["bestScore"].number;
        EXPECT_GT(best, 0);
        EXPECT_EQ(savedState(data, dir)["data"]["bestScore"].number, best);
    }
}

TEST(FaultTest, WithoutADisplayHeadlessRunsAndAWindowIsRefusedInOneLine) {
    const fs::path dir = scratch("no-display");
    const auto env = e2e::environmentWith({{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    const auto headless = GameProcess::run(
        {"--headless", "--script", "-", "--data-dir", (dir / "data").string()}, dir, "wait 1\ndump\n", env);
    EXPECT_EQ(headless.status, 0) << headless.err;
    ASSERT_TRUE(lastDump(headless.out));
    EXPECT_EQ((*lastDump(headless.out))["scene"].text, "menu");

    const auto window = GameProcess::run({"--script", "-", "--data-dir", (dir / "data").string()}, dir,
                                         "wait 1\ndump\n", env);
    EXPECT_EQ(window.status, 1) << window.err;
    EXPECT_EQ(window.out, "");
    EXPECT_EQ(linesNaming(window.err, "--headless"), 1u) << window.err;
}

// In a real window (under a virtual display in CI), with SDL's audio asked for a driver that
// does not exist, or with the dummy driver and the hit sound missing while the bot hits.
TEST(FaultTest, NoAudioDeviceOrAMissingSoundLeavesTheGameSilentButPlaying) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    {
        const fs::path dir = scratch("no-audio");
        const auto run = GameProcess::run(
            {"--window", "375x567", "--script", "-", "--data-dir", (dir / "data").string()}, dir,
            "start 1 hard\nwait 1\ndump\n", e2e::environmentWith({{"SDL_AUDIODRIVER", "no-such-driver"}}));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesNaming(run.err, "no audio"), 1u) << run.err;
        const auto dump = lastDump(run.out);
        ASSERT_TRUE(dump);
        EXPECT_EQ((*dump)["scene"].text, "level");
    }
    {
        const fs::path dir = scratch("missing-sound");
        const fs::path assets = assetCopy(dir);
        ASSERT_TRUE(fs::exists(assets / "sound" / "sound_hit.mp3"));
        fs::remove(assets / "sound" / "sound_hit.mp3");
        const auto run = GameProcess::run({"--window", "375x567", "--autoplay", "--script", "-", "--assets",
                                           assets.string(), "--data-dir", (dir / "data").string()},
                                          dir, "start 1 hard\nwait 7\ndump\n",
                                          e2e::environmentWith({{"SDL_AUDIODRIVER", "dummy"}}));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesNaming(run.err, "sound_hit.mp3"), 1u) << run.err;
        const auto dump = lastDump(run.out);
        ASSERT_TRUE(dump);
        EXPECT_EQ((*dump)["scene"].text, "level");
        EXPECT_GT((*dump)["data"]["Perfect"].number + (*dump)["data"]["Good"].number, 0) << "nothing was hit";
    }
}

// Going to the background stops the game where it is (the level does not move, the music
// pauses); coming back goes on from there, and the level is won as if nothing happened.
TEST(FaultTest, SentToTheBackgroundMidLevelTheGameWaitsAndGoesOnWhenItComesBack) {
    const fs::path dir = scratch("background");
    GameProcess game({"--headless", "--autoplay", "--level", "1", "--mode", "hard", "--seed", "3", "--script",
                      "-", "--data-dir", (dir / "data").string()},
                     dir / "stderr.txt");
    ASSERT_TRUE(game.started());
    const auto step = [&game](const std::string& commands) {
        game.send(commands + "\ndump\n");
        const auto line = game.readLine();
        return line ? Json::parse(*line) : std::nullopt;
    };
    const auto before = step("wait 8");
    ASSERT_TRUE(before);
    ASSERT_EQ((*before)["hud"]["state"].text, "playing");
    ASSERT_EQ((*before)["audio"]["music"].text, "playing");
    const auto away = step("background\nwait 20");
    ASSERT_TRUE(away);
    EXPECT_EQ((*away)["frame"].number, (*before)["frame"].number);
    EXPECT_EQ((*away)["level"]["y"].number, (*before)["level"]["y"].number);
    EXPECT_EQ((*away)["audio"]["music"].text, "paused");
    const auto back = step("foreground\nwait 1");
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["audio"]["music"].text, "playing");
    EXPECT_GT((*back)["frame"].number, (*away)["frame"].number);
    auto later = back;
    for (int i = 0; i < 20 && later && (*later)["data"]["Level"].number == 1; ++i) later = step("wait 5");
    ASSERT_TRUE(later);
    EXPECT_EQ((*later)["data"]["Level"].number, 2) << "level 1 was not won after coming back";
    game.send("quit\n");
    game.closeInput();
    game.readRest();
    EXPECT_EQ(game.wait(), 0) << game.errors();
}

// Two copies of the game play on one data directory at the same time, one winning and saving
// its best score, the other losing and spending its heart. Neither damages the store: each key
// holds a value one of them saved, and the next launch reads it without a complaint.
TEST(FaultTest, TwoCopiesOfTheGameOnOneDataDirectoryLeaveTheStoreWhole) {
    const fs::path dir = scratch("two-copies");
    const fs::path data = dir / "data";
    const std::vector<std::string> common = {"--headless", "--mode", "hard", "--data-dir", data.string()};
    std::vector<std::unique_ptr<GameProcess>> games;
    for (int i = 0; i < 4; ++i) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--seed", std::to_string(40 + i)});
        if (i % 2 == 0) args.push_back("--autoplay");
        games.push_back(std::make_unique<GameProcess>(args, dir / ("stderr-" + std::to_string(i) + ".txt")));
        games.back()->closeInput();
    }
    std::vector<double> bests;
    for (auto& game : games) {
        const std::string out = game->readRest();
        EXPECT_EQ(game->wait(), 0) << game->errors();
        const auto dump = lastDump(out);
        ASSERT_TRUE(dump);
        bests.push_back((*dump)["data"]["bestScore"].number);
        EXPECT_EQ(linesNaming(game->errors(), "Saved data"), 0u) << game->errors();
    }
    EXPECT_TRUE(movedAside(data).empty());
    // The next launch checks the whole store as it opens it: damage would be moved aside.
    const Json saved = savedState(data, dir);
    EXPECT_TRUE(movedAside(data).empty());
    EXPECT_NE(std::find(bests.begin(), bests.end(), saved["data"]["bestScore"].number), bests.end())
        << "the saved best score is none that a copy saved";
    EXPECT_EQ(saved["data"]["bestScore"].number, *std::max_element(bests.begin(), bests.end()))
        << "a copy's lower best score replaced a higher one";
}

// A game that saves (it loses, spends its heart and ends) is killed at moments spread over its
// run, again and again on the same data directory: every next launch opens the store without
// finding it damaged, and reads hearts that one of the saves wrote.
TEST(FaultTest, KilledAtAnyMomentTheGameNeverLeavesADamagedStore) {
    const fs::path dir = scratch("killed");
    const fs::path data = dir / "data";
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        GameProcess game({"--headless", "--mode", "hard", "--seed", std::to_string(attempt), "--script", "-",
                          "--data-dir", data.string()},
                         dir / "stderr.txt");
        ASSERT_TRUE(game.started());
        // Far enough to reach the first loss (about 10 s of play), then killed while it runs on.
        game.send("wait " + std::to_string(8 + attempt * 1.7) + "\ndump\nwait 30\n");
        ASSERT_TRUE(game.readLine());
        game.kill();
        game.wait();

        const auto check =
            GameProcess::run({"--headless", "--script", "-", "--data-dir", data.string()}, dir, "dump\n");
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(linesNaming(check.err, "damaged"), 0u) << check.err;
        EXPECT_TRUE(movedAside(data).empty());
        const auto dump = lastDump(check.out);
        ASSERT_TRUE(dump);
        const double hearts = (*dump)["data"]["Heart"].number;
        EXPECT_TRUE(hearts == 0 || hearts == 1) << hearts;
    }
}

// A game killed the moment it has shown its final screen, in a data folder it made itself,
// keeps the best score it just reached: the saves of a game's end are committed before it
// goes on, whatever the state of the freshly made stores.
TEST(FaultTest, KilledRightAfterAGamesEndTheGameKeepsItsBestScore) {
    const fs::path dir = scratch("killed-at-the-end");
    const fs::path data = dir / "data";
    fs::remove_all(data);
    GameProcess game({"--headless", "--autoplay", "--mode", "hard", "--seed", "1", "--script", "-",
                      "--data-dir", data.string()},
                     dir / "stderr.txt");
    ASSERT_TRUE(game.started());
    game.send("wait 250\ndump\nwait 30\n");
    const auto line = game.readLine();
    ASSERT_TRUE(line) << game.errors();
    game.kill();
    game.wait();
    const std::optional<Json> end = Json::parse(*line);
    ASSERT_TRUE(end) << *line;
    ASSERT_EQ((*end)["scene"].text, "finish") << *line;
    const double best = (*end)["data"]["bestScore"].number;
    ASSERT_GT(best, 0);
    const Json saved = savedState(data, dir);
    EXPECT_EQ(saved["data"]["bestScore"].number, best);
    EXPECT_TRUE(movedAside(data).empty());
}

}  // namespace

namespace {

// SIGTERM, SIGINT and SIGHUP end the game in every mode as its own end does: it says so in one
// line, closes its stores (no journal is left behind) and its status is 128 + the signal. The
// game is in its frame loop (it has answered a dump) and the script on standard input is still
// open: nothing it waits on keeps it from ending.
TEST(FaultTest, QuitSignalsEndEveryModeCleanlyWithTheSignalInTheStatus) {
    struct Mode {
        const char* what;
        std::vector<std::string> args;
        bool window;
    };
    const Mode modes[] = {
        {"headless script", {"--headless", "--script", "-"}, false},
        {"headless autoplay", {"--headless", "--autoplay", "--mode", "hard", "--script", "-"}, false},
        {"window", {"--script", "-", "--window", "300x454"}, true},
    };
    for (const Mode& mode : modes) {
        if (mode.window && !haveDisplay()) continue;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(mode.what) + ", signal " + std::to_string(signal));
            const fs::path dir = scratch("signal");
            const fs::path data = dir / "data";
            std::vector<std::string> args = mode.args;
            args.insert(args.end(), {"--data-dir", data.string()});
            GameProcess game(args, dir / "stderr.txt");
            ASSERT_TRUE(game.started());
            game.send("wait 0.2\ndump\n");
            ASSERT_TRUE(game.readLine()) << game.errors();
            game.kill(signal);
            EXPECT_EQ(game.wait(), 128 + signal) << game.errors();
            EXPECT_EQ(linesNaming(game.errors(), "ended by signal " + std::to_string(signal)), 1u)
                << game.errors();
            for (const auto& entry : fs::directory_iterator(data))
                EXPECT_FALSE(entry.path().string().ends_with("-wal"))
                    << entry.path() << " left: a store not closed";
        }
    }
}

// A windowed game whose store is damaged tells the player inside the game and goes on: a
// script runs to its end instead of waiting for someone to close a box.
TEST(FaultTest, ADamagedStoreInAWindowNeverStopsTheGame) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const fs::path dir = scratch("window-notice");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::ofstream(data / "settings.db", std::ios::binary) << std::string(4096, 'x');
    const auto run = GameProcess::run({"--script", "-", "--window", "300x454", "--data-dir", data.string()},
                                      dir, "wait 1\ndump\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(lastDump(run.out)) << run.out;
    EXPECT_EQ(linesNaming(run.err, "Saved data"), 1u) << run.err;
    EXPECT_EQ(movedAside(data).size(), 1u);
}

}  // namespace
