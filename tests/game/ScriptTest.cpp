// The scripted runner's parts: the command line, script lines and their errors, the runner's
// timing of commands over simulated frames, streamed scripts, and the JSON writer.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <engine/Engine.h>

#include "GameTest.h"
#include "LevelTestWorld.h"
#include "app/GameData.h"
#include "automation/CommandLine.h"
#include "automation/CompactJson.h"
#include "automation/ScriptFile.h"
#include "automation/ScriptParser.h"
#include "automation/ScriptRunner.h"
#include "automation/ScriptStream.h"
#include "automation/StateDump.h"
#include "characters/Bat.h"
#include "characters/Wolf.h"
#include "level/BaseGameScene.h"
#include "services/LanterraAudioPlayer.h"

namespace {

namespace fs = std::filesystem;
using K = ScriptCommand::Kind;

// --- command line ------------------------------------------------------------------------

TEST(CommandLineTest, ReadsEveryOptionInBothSpellings) {
    // An option takes its value from the next argument or after an equals sign, while flags stand
    // alone. The "-" has to pass as the value of --script although it begins like an option.
    const auto r = CommandLine::parse(
        {"--headless", "--script", "-", "--seed=7", "--data-dir", "/d", "--assets=/a", "--mode", "hard",
         "--level=3", "--autoplay", "--record", "r.txt", "--window", "500x756", "--fullscreen"},
        "/default-data", "/default-assets");
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless && o.autoplay && o.fullscreen);
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.assets, "/a");
    EXPECT_EQ(o.mode, 2);
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.record, "r.txt");
    EXPECT_EQ(o.windowWidth, 500);
    EXPECT_EQ(o.windowHeight, 756);

    // The last two arguments of parse() are the fallbacks for the two folders, used when the
    // command line does not name them.
    const auto defaults = CommandLine::parse({}, "/default-data", "/default-assets");
    EXPECT_EQ(defaults.options.dataDir, "/default-data");
    EXPECT_EQ(defaults.options.assets, "/default-assets");
    EXPECT_FALSE(defaults.options.headless || defaults.options.seed || defaults.options.script);
}

TEST(CommandLineTest, ABadOptionGivesOneLineNamingIt) {
    // The cases cover missing and empty values, a number with a sign or a tail, a level just
    // outside either end of the range, a window with a zero side, a value given to a flag and a
    // word that is no option.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "--bogus"},           {{"--seed"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},       {{"--seed", "12x"}, "--seed"},
        {{"--mode", "insane"}, "--mode"},   {{"--level", "6"}, "--level"},
        {{"--level", "0"}, "--level"},      {{"--window", "500"}, "--window"},
        {{"--window", "0x10"}, "--window"}, {{"--headless=yes"}, "--headless"},
        {{"--script="}, "--script"},        {{"stray"}, "stray"},
    };
    for (const auto& [args, option] : cases) {
        const auto r = CommandLine::parse(args, "d", "a");
        EXPECT_NE(r.error.find(option), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

// A window (or a headless picture) is at most 4096 pixels a side; past it the error says so.
TEST(CommandLineTest, TheWindowIsAtMost4096PixelsASide) {
    struct Case {
        const char* value;
        bool taken;
    };
    // The limit itself is accepted and one pixel more is not. Width and height are exceeded
    // separately, so checking one side alone would not pass.
    for (const Case c : {Case{"4096x4096", true}, Case{"4097x100", false}, Case{"100x4097", false},
                         Case{"16384x16384", false}, Case{"1x1", true}}) {
        const auto r = CommandLine::parse({"--window", c.value}, "d", "a");
        EXPECT_EQ(r.error.empty(), c.taken) << c.value << ": " << r.error;
        if (!c.taken) {
            EXPECT_NE(r.error.find("at most 4096 pixels a side"), std::string::npos) << r.error;
        }
    }
}

TEST(CommandLineTest, TheServicesOptionTakesAPlainHttpAddressOnly) {
    const auto on = CommandLine::parse({"--services", "http://127.0.0.1:8080"}, "d", "a");
    ASSERT_EQ(on.error, "");
    EXPECT_EQ(on.options.services, "http://127.0.0.1:8080");
    EXPECT_FALSE(CommandLine::parse({}, "d", "a").options.services) << "off unless asked for";
    // The refused values are, in order, another scheme, no host, a path, a space, a user name, no
    // scheme and a control byte. The \x1b escape ends before the bracket, which is no hex digit.
    for (const char* bad : {"ftp://host", "http://", "http://host/path", "http://a b", "http://user@host",
                            "127.0.0.1:8080", "http://host\x1b[2J"}) {
        const auto r = CommandLine::parse({"--services", bad}, "d", "a");
        EXPECT_NE(r.error.find("--services"), std::string::npos) << bad;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

TEST(CommandLineTest, RendererIsAutoSoftwareOrGl) {
    for (const std::string kind : {"auto", "software", "gl"}) {
        const auto r = CommandLine::parse({"--renderer", kind}, "d", "a");
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.options.renderer, kind);
    }
    // Without the option the text stays empty, so an unset renderer can be told from an explicit
    // "auto".
    EXPECT_EQ(CommandLine::parse({}, "d", "a").options.renderer, "");
    const auto bad = CommandLine::parse({"--renderer=opengl"}, "d", "a");
    EXPECT_NE(bad.error.find("--renderer"), std::string::npos) << bad.error;
}

// --- script lines ---------------------------------------------------------------------------

TEST(ScriptParserTest, ParsesEachCommand) {
    ScriptParser p("s.txt");
    EXPECT_FALSE(p.feed("   # only a comment"));
    EXPECT_FALSE(p.feed(""));
    auto seed = p.feed("seed 42");
    ASSERT_TRUE(seed);
    EXPECT_EQ(seed->kind, K::Seed);
    EXPECT_EQ(seed->count, 42u);
    EXPECT_EQ(seed->line, 3);

    const auto one = [&p](const char* line) {
        auto c = p.feed(line);
        EXPECT_TRUE(c) << line << ": " << p.error();
        // A refused line is reported by the check above and then replaced by a default command, so
        // the caller does not read an empty optional.
        return c.value_or(ScriptCommand{});
    };
    // Seconds become frames at 60 a second, so 0.5 gives 30.
    EXPECT_EQ(one("wait 0.5").count, 30u);
    EXPECT_EQ(one("wait 0.01").count, 1u);  // 0.6 of a frame rounds to one
    EXPECT_EQ(one("wait 0").count, 0u);
    EXPECT_EQ(one("frames 12  # a comment after").count, 12u);
    const auto down = one("down 87.5 337.25 3");
    EXPECT_EQ(down.kind, K::Down);
    EXPECT_FLOAT_EQ(down.x, 87.5f);
    EXPECT_FLOAT_EQ(down.y, 337.25f);
    EXPECT_EQ(down.id, 3);
    EXPECT_EQ(one("up 1 2").id, 0);
    EXPECT_EQ(one("tap 10 20").kind, K::Tap);
    EXPECT_EQ(one("tap-target 3").id, 3);
    EXPECT_EQ(one("key escape").key, engine::Key::Escape);
    EXPECT_EQ(one("key d").key, engine::Key::D);
    // The path runs on past the space without quotes.
    EXPECT_EQ(one("screenshot out/the menu.png").text, "out/the menu.png");
    const auto host = one("host ad-viewed thread");
    EXPECT_EQ(host.callback, ScriptCommand::Callback::AdViewed);
    EXPECT_TRUE(host.fromThread);
    EXPECT_FALSE(one("host score-ready").fromThread);
    EXPECT_EQ(one("background").kind, K::Background);
    EXPECT_EQ(one("quit").kind, K::Quit);
}

TEST(ScriptParserTest, ABadLineIsNamedAsFileAndLine) {
    // These lines have missing, extra, malformed or out-of-range arguments, or unknown words.
    // "seed 5" is well formed and is refused only because a command came before it.
    const char* bad[] = {
        "bogus",        "wait",         "wait -1",    "wait soon", "wait inf",    "frames 1.5",
        "frames -2",    "tap 1",        "tap 1 2 3",  "down a b",  "down 1 2 -1", "move 1 2 3 4",
        "tap-target 4", "tap-target x", "key nosuch", "key",       "host foo",    "host ad-ready later",
        "dump now",     "quit 1",       "screenshot", "seed 5",    "seed x",
    };
    for (const char* line : bad) {
        ScriptParser p("dir/run.txt");
        p.feed("# first");
        p.feed("dump");  // so that "seed" is no longer the first command
        EXPECT_FALSE(p.feed(line));
        EXPECT_TRUE(p.failed()) << line;
        // Searching backwards from position 0 can match only at the start, so the result 0 means
        // that the text begins with this prefix.
        EXPECT_EQ(p.error().rfind("dir/run.txt:3: ", 0), 0u) << line << " -> " << p.error();
    }
}

TEST(ScriptParserTest, AFileIsCheckedWholeAndItsFirstBadLineReported) {
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "script-parse";
    fs::create_directories(dir);
    const std::string path = (dir / "bad.txt").string();
    std::ofstream(path) << "seed 1\nframes 2\n\ndump\nwait x\nbogus\n";
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(ScriptParser::parseFile(path, commands, error));
    EXPECT_EQ(error.rfind(path + ":5: ", 0), 0u) << error;

    // Opening the file again truncates it, so the bad lines are gone. The seed, the frames and the
    // dump make three commands.
    std::ofstream(path) << "seed 1\nframes 2\n\ndump\n";
    commands.clear();
    EXPECT_TRUE(ScriptParser::parseFile(path, commands, error));
    EXPECT_EQ(commands.size(), 3u);

    EXPECT_FALSE(ScriptParser::parseFile((dir / "absent.txt").string(), commands, error));
    EXPECT_NE(error.find("absent.txt"), std::string::npos);
}

// --- the runner on simulated frames ------------------------------------------------------------

class ScriptRunnerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        listener_ = engine::TouchAllAtOnceListener::create();
        // Builds the handler for one phase. The inner lambda copies this and phase, because it is
        // called long after SetUp() has returned. An entry holds frame, phase and position, such
        // as "4 began 10,20", with the coordinates cut to whole numbers.
        const auto record = [this](const char* phase) {
            return [this, phase](const std::vector<engine::Touch*>& touches) {
                for (auto* t : touches)
                    events_.push_back(std::to_string(engine::Runtime::instance().frameCount()) + " " + phase +
                                      " " + std::to_string(static_cast<int>(t->location.x)) + "," +
                                      std::to_string(static_cast<int>(t->location.y)));
            };
        };
        listener_->onTouchesBegan = record("began");
        listener_->onTouchesMoved = record("moved");
        listener_->onTouchesEnded = record("ended");
        engine::Runtime::instance().events().addListenerWithFixedPriority(listener_, 1);
    }

    // The background hooks write into the same list as the touches, so one comparison checks their
    // order as well. The dump answers with the frame number, which shows when the runner asked for
    // it.
    ScriptRunner::Hooks hooks() {
        ScriptRunner::Hooks h;
        h.dump = [] { return "dump@" + std::to_string(engine::Runtime::instance().frameCount()); };
        h.enterBackground = [this] { events_.push_back("background"); };
        h.enterForeground = [this] { events_.push_back("foreground"); };
        return h;
    }
    // Runs the script the way the host does: beforeStep, then one frame, until it says stop.
    int run(ScriptSource& source, const std::string& name = "s") {
        ScriptRunner runner(source, name, hooks(), out_, err_, false);
        // beforeStep() runs the commands that are due, and a false answer ends the loop before
        // another frame is stepped. The guard stops a script that does not finish after 100000
        // frames.
        for (int guard = 0; runner.beforeStep() && guard < 100000; ++guard)
            engine::Runtime::instance().stepFrame();
        return runner.exitCode();
    }
    static std::vector<ScriptCommand> parse(const std::string& text) {
        ScriptParser p("s");
        std::vector<ScriptCommand> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (auto c = p.feed(line)) out.push_back(*c);
        EXPECT_FALSE(p.failed()) << p.error();
        return out;
    }

    engine::TouchAllAtOnceListener* listener_ = nullptr;
    std::vector<std::string> events_;
    std::ostringstream out_, err_;
};

TEST_F(ScriptRunnerTest, CommandsRunBetweenFramesAndInputArrivesAtTheNextFrame) {
    // The down is given at frame 3 and arrives in frame 4; wait 0.05 is three frames and leads to
    // 6. The move and the up given there arrive in frame 7, together with the start of the tap. A
    // tap spends one frame between its down and its up, so the next dump reads 7 and the tap ends
    // in frame 8.
    ScriptFile script(
        parse("dump\nframes 3\ndump\ndown 10 20\nwait 0.05\nmove 11 21\nup 12 22\ndump\n"
              "tap 30 40\ndump\nframes 1\nbackground\nforeground\ndump\n"));
    EXPECT_EQ(run(script), 0);
    EXPECT_EQ(out_.str(), "dump@0\ndump@3\ndump@6\ndump@7\ndump@8\n");
    const std::vector<std::string> expected = {"4 began 10,20", "7 moved 11,21", "7 ended 12,22",
                                               "7 began 30,40", "8 ended 30,40", "background",
                                               "foreground"};
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(ScriptRunnerTest, QuitStopsAtOnce) {
    // The counter staying at 2 shows that quit does not step a frame of its own, and the dump
    // behind it is not run.
    ScriptFile script(parse("frames 2\nquit\ndump\n"));
    EXPECT_EQ(run(script), 0);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(engine::Runtime::instance().frameCount(), 2u);
}

TEST_F(ScriptRunnerTest, TapTargetWithoutAHudFailsWithAClearError) {
    // The line parses well and fails only when it is run, which gives exit code 1. A line that
    // cannot be parsed gives 2 in the streamed test below.
    ScriptFile script(parse("frames 1\ntap-target 2\ndump\n"));
    EXPECT_EQ(run(script, "t.txt"), 1);
    EXPECT_EQ(err_.str(), "t.txt:2: tap-target: no HUD\n");
    EXPECT_EQ(out_.str(), "");
}

TEST_F(ScriptRunnerTest, AStreamedScriptAnswersUntilItsBadLine) {
    std::istringstream in("dump\nframes 2\ndump\nfly away\ndump\n");
    ScriptStream stream(in, "-", false);
    EXPECT_EQ(run(stream), 2);
    EXPECT_EQ(out_.str(), "dump@0\ndump@2\n");
    EXPECT_EQ(err_.str().rfind("-:4: ", 0), 0u) << err_.str();
}

TEST_F(ScriptRunnerTest, ALeadingSeedIsTakenBeforeTheRunAndALaterOneIsNot) {
    ScriptFile seeded(parse("# replay\nseed 99\ndump\n"));
    ScriptRunner runner(seeded, "s", hooks(), out_, err_, false);
    EXPECT_EQ(runner.takeLeadingSeed(), 99u);

    // A line taken from a stream cannot be read from it again, so the command examined for a seed
    // has to be held until beforeStep() runs it.
    std::istringstream in("dump\n");
    ScriptStream unseeded(in, "-", false);
    ScriptRunner other(unseeded, "-", hooks(), out_, err_, false);
    EXPECT_EQ(other.takeLeadingSeed(), std::nullopt);
    other.beforeStep();
    EXPECT_EQ(out_.str(), "dump@0\n");  // the command looked at is not lost
}

// --- JSON ---------------------------------------------------------------------------------

TEST(CompactJsonTest, EscapesStringsAndKeepsThemValidUtf8) {
    EXPECT_EQ(CompactJson::quote("plain"), "\"plain\"");
    EXPECT_EQ(CompactJson::quote("a\"b\\c\n\t\r"), R"("a\"b\\c\n\t\r")");
    EXPECT_EQ(CompactJson::quote(std::string("\x01\x1f\x7f", 3)), R"("\u0001\u001f\u007f")");
    // The length is passed because a string made from the literal alone would end at the NUL and
    // lose the x.
    EXPECT_EQ(CompactJson::quote(std::string("nul\0x", 5)), R"("nul\u0000x")");
    EXPECT_EQ(CompactJson::quote("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xBA"),
              "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xBA\"");
    // A stray continuation byte, a cut sequence, an overlong form and a surrogate.
    EXPECT_EQ(CompactJson::quote("a\x80z"), "\"a\xEF\xBF\xBDz\"");
    // Replacement goes byte by byte: the two bytes of the cut sequence give two U+FFFD, written EF
    // BF BD in UTF-8, and the three bytes of the surrogate below give three.
    EXPECT_EQ(CompactJson::quote("a\xE2\x82"), "\"a\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_EQ(CompactJson::quote("\xC0\xAF"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_EQ(CompactJson::quote("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

// What the game's own writer printed for every ASCII byte and for broken sequences nlohmann
// would replace by one U+FFFD each (a cut sequence before ASCII, past U+10FFFF, overlong).
TEST(CompactJsonTest, EscapesEveryAsciiByteAndEachBrokenByteAsBefore) {
    std::string ascii;
    for (int c = 0; c < 128; ++c) ascii += static_cast<char>(c);
    EXPECT_EQ(CompactJson::quote(ascii),
              R"("\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f)"
              R"(\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c\u001d)"
              R"(\u001e\u001f !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`)"
              R"(abcdefghijklmnopqrstuvwxyz{|}~\u007f")");
    const std::string r = "\xEF\xBF\xBD";
    // In the third case the x after the cut sequence must survive behind three U+FFFD. In the
    // fourth, the intact three-byte character before a cut one stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"\xE0\x80\xAF", r + r + r},
        {"\xF0\x9F\x90x", r + r + r + "x"},
        {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC" + r + r},
        {"\xFF\xFE", r + r},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CompactJson::quote(in), "\"" + out + "\"") << in;
}

TEST(CompactJsonTest, PlacesSeparatorsAndWritesNumbersShortAndFinite) {
    using Json = CompactJson::Document;
    // The 0.7f has to be written as a float, since widened to double it would read
    // 0.699999988079071. NaN and infinity become null because JSON has no number for them. The
    // largest 64-bit integer would be rounded if it passed through a double.
    const Json document = {
        {"a", 1},
        {"b", Json::array(
                  {CompactJson::number(0.7f), CompactJson::number(-512.0), CompactJson::number(1.0 / 3.0)})},
        {"c", Json::object()},
        {"d", Json::array({Json::array({0, 120}), Json::array()})},
        {"e", CompactJson::number(std::numeric_limits<double>::quiet_NaN())},
        {"f", CompactJson::number(std::numeric_limits<float>::infinity())},
        {"g", nullptr},
        {"h", true},
        {"i", std::uint64_t{18446744073709551615u}},
    };
    EXPECT_EQ(CompactJson::text(document),
              R"({"a":1,"b":[0.7,-512,0.3333333333333333],"c":{},"d":[[0,120],[]],"e":null,)"
              R"("f":null,"g":null,"h":true,"i":18446744073709551615})");
}

// The texts the game's own writer gave these floats and doubles: whole ones without ".0", the
// exponent forms std::to_chars picks when they are shorter, negative zero, ties Grisu2 rounds
// the other way (0.19726562), denormals and the largest float.
TEST(CompactJsonTest, NumbersReadAsTheirShortestTextAsBefore) {
    // std::to_chars takes the shorter of the plain and the exponent form, and the plain one on a
    // tie. 100000 has six characters against five for 1e+05. 0.0001234 and 1.234e-04 both have
    // nine, so the plain form stays, while 0.00001234 has ten against nine.
    const std::vector<std::pair<float, const char*>> floats = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {0.7f, "0.7"},
        {25.0f, "25"},
        {-512.0f, "-512"},
        {87.5f, "87.5"},
        {100000.0f, "1e+05"},
        {1.5e7f, "1.5e+07"},
        {12345678.0f, "12345678"},
        {0.0005f, "5e-04"},
        {0.0001234f, "0.0001234"},
        {0.00001234f, "1.234e-05"},
        {0.197265625f, "0.19726562"},
        {37726.3125f, "37726.312"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {1.17549435e-38f, "1.1754944e-38"},
        {-1007.59686f, "-1007.59686"},
        {16777216.0f, "16777216"},
        {1e10f, "1e+10"},
    };
    for (const auto& [x, text] : floats) EXPECT_EQ(CompactJson::text(CompactJson::number(x)), text) << text;
    // An exponent has at least two digits, hence 1e-07. The large whole number stays plain because
    // its 18 characters beat the 22 of 1.2345678901234568e+17.
    const std::vector<std::pair<double, const char*>> doubles = {
        {0.0, "0"},      {20.57, "20.57"}, {1234.5678, "1234.5678"},
        {1e21, "1e+21"}, {1e-7, "1e-07"},  {123456789012345680.0, "123456789012345680"},
    };
    for (const auto& [x, text] : doubles) EXPECT_EQ(CompactJson::text(CompactJson::number(x)), text) << text;
}

// Every float, sampled across its whole range of bit patterns, prints as std::to_chars writes
// it (the game's own writer did exactly that).
TEST(CompactJsonTest, FloatsAcrossTheirWholeRangePrintAsTheirShortestText) {
    std::size_t checked = 0;
    // The counter has 64 bits because a 32-bit one would wrap after 0xFFFFFFFF and the loop would
    // not end. The odd step varies the low bits and gives about 1.048 million patterns.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(x)) continue;
        char buffer[64];
        // std::to_chars writes no terminating NUL, so the string below is built from the two
        // pointers.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
        ASSERT_EQ(CompactJson::text(CompactJson::number(x)), std::string(buffer, end)) << bits;
        ++checked;
    }
    // About one pattern in 256 is an infinity or a NaN and is skipped, which leaves roughly 1.044
    // million. The bound catches a loop that skips many more.
    EXPECT_GT(checked, 1000000u);
}

// --- the state dump ---------------------------------------------------------------------------

class StateDumpTest : public LevelTestWorld {};

TEST_F(StateDumpTest, TheSceneIsNamedByItsLayers) {
    // A HUD layer alone gives no kind, just like an unknown name.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"GameScene_NAME", "level"}, {"GameMenu_NAME", "menu"}, {"HUD_NAME", ""}, {"Other", ""}};
    for (const auto& [layer, kind] : cases) {
        engine::Scene* s = engine::Scene::create();
        s->addChild(engine::Layer::create(), 0, layer);
        EXPECT_EQ(StateDump::sceneKind(s), kind) << layer;
    }
    EXPECT_EQ(StateDump::sceneKind(nullptr), "");
}

TEST_F(StateDumpTest, LevelFieldsComeFromTheRunningLevelLayer) {
    addCharacterFrames();
    writeLevelPictures(1, 1134);
    StateDump dump;
    // No level is in the scene yet, so the field is null. This capture also empties the record of
    // effects and log lines, so the next one holds what happens from here on.
    EXPECT_NE(dump.capture().find("\"level\":null"), std::string::npos);

    BaseGameScene* level = BaseGameScene::create();
    ASSERT_NE(level, nullptr);
    scene->addChild(level, 5);
    // The lanes lie 185 apart, and the dump is expected to list them in the order they are added
    // here.
    for (float x : {87.5f, 272.5f, 457.5f, 642.5f}) level->setPositionXToAppear(x);
    level->startGame();
    // Half a second must bring a first character and scroll the path, because the checks below
    // need both.
    stepSeconds(0.5);
    ASSERT_FALSE(level->characters.empty());
    LanterraAudioPlayer::getInstance()->playMiss();
    engine::Log::debug("test", "a line with \"quotes\"");

    const std::string text = dump.capture();
    const Enity* wolf = level->characters[0];
    // The expected entry goes through the same writer as the dump, so equal numbers give equal
    // text. screenY adds the layer's own offset to the character's y.
    const std::string expected = CompactJson::text({
        {"kind", "Wolf"},
        {"x", CompactJson::number(wolf->getPositionX())},
        {"y", CompactJson::number(wolf->getPositionY())},
        {"screenY", CompactJson::number(wolf->getPositionY() + level->getPositionY())},
        {"w", CompactJson::number(wolf->getBoundingBox().size.width)},
        {"h", CompactJson::number(wolf->getBoundingBox().size.height)},
        {"dead", false},
    });
    // The fragments are searched one by one, so fields not listed here may change without failing
    // the test. The effects fragment includes both brackets, so the miss sound must be the only
    // one recorded.
    for (const std::string& part :
         {std::string("\"scene\":\"level\""), std::string("\"lanes\":[87.5,272.5,457.5,642.5]"), expected,
          std::string("\"effects\":[\"sound/sound_miss.mp3\"]"),
          std::string("\"a line with \\\"quotes\\\"\"")})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_LT(level->getPositionY(), 0.0f);  // the path has scrolled, so screenY differs from y

    // What happened is told once: the next dump starts a new record.
    const std::string next = dump.capture();
    EXPECT_NE(next.find("\"effects\":[]"), std::string::npos) << next;
    EXPECT_NE(next.find("\"log\":[]"), std::string::npos) << next;
}

// A value that is not finite (a tuning value gone wrong) is null in the dump, which stays JSON.
TEST_F(StateDumpTest, ANumberThatIsNotFiniteIsNull) {
    GameData::timeLimit = std::numeric_limits<float>::quiet_NaN();
    Wolf::speed = std::numeric_limits<float>::infinity();
    Bat::speed = -std::numeric_limits<float>::infinity();
    const std::string text = StateDump().capture();
    // The comma after null shows that the value ends there. Fox keeps its 300, so a value that is
    // not finite leaves its neighbours alone.
    for (const char* part : {"\"timeLimit\":null,", "\"Wolf\":null,", "\"Bat\":null,", "\"Fox\":300,"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

}  // namespace
