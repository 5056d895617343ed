// The desktop entry: reads the command line, opens the host (a window, or none when headless),
// enters the game through its native entry and runs it, driven by a script when one is given.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <engine/Files.h>
#include <engine/Log.h>
#include <engine/QuitSignals.h>
#include <engine/Random.h>
#include <engine/Runtime.h>
#include <engine/sdl/DesktopHost.h>

#include "app/GameApplication.h"
#include "app/GameData.h"
#include "automation/Autoplay.h"
#include "automation/CommandLine.h"
#include "automation/GameSession.h"
#include "automation/InputRecorder.h"
#include "automation/ReplayWorker.h"
#include "automation/RunReporter.h"
#include "automation/ScriptFile.h"
#include "automation/ScriptParser.h"
#include "automation/ScriptRunner.h"
#include "automation/ScriptStream.h"
#include "automation/StateDump.h"
#include "platform/ConnectedGameServices.h"
#include "platform/NativeCallbacks.h"
#include "platform/Platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <engine/Settings.h>

#include "app/SavedDataNotice.h"
#include "automation/ScriptQueue.h"
#endif

namespace {

// Headless without a script: the longest a run may take, in game time.
constexpr double kUnscriptedLimitSeconds = 30.0 * 60.0;

std::uint64_t freshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) | device();
}

bool gameHasEnded() {
    const std::string kind = StateDump::sceneKind(engine::Runtime::instance().runningScene());
    return kind == "gameover" || kind == "finish";
}

#ifdef __EMSCRIPTEN__
// The page's window.redhood reaches the game through these (web/pre.js).
ScriptQueue* pageScript = nullptr;
StateDump* pageDump = nullptr;
std::string pageAnswer;
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* redhood_dump() {
    pageAnswer = pageDump ? pageDump->capture() : "null";
    return pageAnswer.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* redhood_run(const char* line) {
    pageAnswer = pageScript ? pageScript->push(line) : "the game has not started yet";
    return pageAnswer.c_str();
}
// The browser's lasting storage refused the saved files: the player is told once.
EMSCRIPTEN_KEEPALIVE void redhood_storage_not_kept(const char* why) {
    engine::Runtime::instance().post([why = std::string(why)] {
        engine::Settings::instance().reportNotKept(why);
        SavedDataNotice::check();
    });
}
}
#endif

int main(int argc, char** argv) {
    // From the first moment: a script read from standard input may already be waiting.
    engine::QuitSignals::install();
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine::Result parsed =
        CommandLine::parse(args, CommandLine::defaultDataDir(), REDHOOD_DEFAULT_ASSETS);
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << std::endl;
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::cout << CommandLine::help();
        return 0;
    }
    // The terminal gets warnings and errors; the in-memory log (and the dump) keeps every line.
    const char* logLevel = std::getenv("REDHOOD_LOG");
    const bool debugLog = options.verbose || (logLevel && std::string(logLevel) == "debug");
    engine::Log::setEchoLevel(debugLog ? engine::LogPriority::Verbose : engine::LogPriority::Warn);
    std::error_code ec;
    if (!std::filesystem::is_directory(options.assets, ec)) {
        std::cerr << "redhood: option --assets: no such directory \""
                  << CommandLine::printable(options.assets) << "\"" << std::endl;
        return 2;
    }
    if (options.replayWorker) {
        // Never in the player's own folder: the runs' data folders go where --data-dir says,
        // else in a new folder of their own.
        const bool dataDirGiven = options.dataDir != CommandLine::defaultDataDir();
        try {
            ReplayWorker worker(options.assets, dataDirGiven ? options.dataDir : "");
            return worker.serve(0, 1);
        } catch (const std::exception& e) {
            std::cerr << "redhood: --replay-worker: " << e.what() << std::endl;
            return 1;
        }
    }

    // A script file is checked whole before anything runs; standard input is read as it comes.
    std::unique_ptr<ScriptSource> source;
    const std::string sourceName = options.script.value_or("");
    if (sourceName == "-") {
        // Always read by a thread of its own: the game then never sits in a read it cannot
        // leave, and a quit signal ends a run waiting for its next line at once.
        source = std::make_unique<ScriptStream>(std::cin, sourceName, true);
    } else if (options.script) {
        std::vector<ScriptCommand> commands;
        std::string error;
        if (!ScriptParser::parseFile(*options.script, commands, error)) {
            std::cerr << CommandLine::printable(error) << std::endl;
            return 2;
        }
        source = std::make_unique<ScriptFile>(std::move(commands));
    }

    std::filesystem::create_directories(options.dataDir, ec);
    if (ec)
        std::cerr << "redhood: cannot create the data dir " << options.dataDir << ": " << ec.message()
                  << std::endl;
    engine::Files::instance().setAssetRoot(options.assets);
    engine::Files::instance().setWritablePath(options.dataDir);

    std::unique_ptr<InputRecorder> recorder;
    // With a services server, the session is recorded for the run reports too.
    std::unique_ptr<RunReporter> reporter;
    GameSession session([&recorder, &reporter](const std::string& line) {
        if (recorder) recorder->noteCommand(line);
        if (reporter) reporter->recorder().noteCommand(line);
    });
    engine::sdl::DesktopHost& host = session.host();
    StateDump& dump = session.dump();
    std::unique_ptr<ScriptRunner> runner;
    std::optional<std::uint64_t> seed = options.seed;
#ifdef __EMSCRIPTEN__
    // In a page the commands come from its JavaScript, one line at a time.
    if (!source) {
        auto queue = std::make_unique<ScriptQueue>("page");
        pageScript = queue.get();
        source = std::move(queue);
    }
    pageDump = &dump;
#endif
    // A level started as a mode button would: the level first, then the mode.
    const auto startLevel = [&recorder, &reporter](int level, int mode) {
        if (recorder) recorder->noteStart(level, mode);
        if (reporter) reporter->recorder().noteStart(level, mode);
        GameSession::startLevel(level, mode);
    };
    if (source) {
        runner = std::make_unique<ScriptRunner>(*source, sourceName, session.scriptHooks(startLevel),
                                                std::cout, std::cerr, !options.headless);
        if (auto leading = runner->takeLeadingSeed()) seed = leading;
    }
    const std::uint64_t seedInForce = seed ? *seed : freshSeed();
    engine::Random::seed(seedInForce);
    if (options.record) recorder = std::make_unique<InputRecorder>(seedInForce);
    std::optional<std::string> servicesUrl = options.services;
    if (const char* env = std::getenv("REDHOOD_SERVICES_URL"); !servicesUrl && env && *env) {
        if (const std::string bad = ServicesClient::checkUrl(env); bad.empty())
            servicesUrl = env;
        else
            std::cerr << "redhood: REDHOOD_SERVICES_URL " << bad << "; nothing is sent" << std::endl;
    }
    ConnectedGameServices* connected = nullptr;
    if (servicesUrl) {
        auto services = std::make_unique<ConnectedGameServices>(
            (std::filesystem::path(options.dataDir) / "services.db").string(), *servicesUrl,
            engine::Settings::instance());
        connected = services.get();
        Platform::install(std::move(services));
        reporter = std::make_unique<RunReporter>(*connected, seedInForce);
    }
    if (recorder || reporter) {
        engine::Runtime::instance().setInputObserver(
            [&recorder, &reporter](const engine::QueuedInput& input) {
                if (recorder) recorder->noteInput(input);
                if (reporter) reporter->recorder().noteInput(input);
            });
        NativeCallbacks::setObserver([&recorder, &reporter](const std::string& name) {
            if (recorder) recorder->noteCallback(name);
            if (reporter) reporter->recorder().noteCallback(name);
        });
    }

    engine::sdl::DesktopOptions desktop;
    desktop.headless = options.headless;
    desktop.windowWidth = options.windowWidth;
    desktop.windowHeight = options.windowHeight;
    desktop.fullscreen = options.fullscreen;
    desktop.renderer = options.renderer;
    desktop.audio = !options.headless;
    // A script stands for the player: its background and foreground commands are the focus.
    desktop.ignoreFocus = static_cast<bool>(runner);
    const auto noWindow = [] {
        std::cerr << "redhood: cannot open the window (no display?); --headless runs without one"
                  << std::endl;
        return 1;
    };
    if (!session.openHost(desktop)) return noWindow();
    // The menu is built before the window opens: its pictures are decoded meanwhile.
    if (!session.app().applicationDidFinishLaunching()) return 1;
    if (!host.open()) return noWindow();
    if (reporter) {
        // The settings store is open now: the outbox left by an earlier session goes out first.
        reporter->begin(GameData::Heart, Platform::settings().videoAds);
        connected->client().start();
    }
    if (options.level || options.mode) startLevel(options.level.value_or(1), options.mode.value_or(0));

    // The bot looks at the frame about to run after the script's commands for it.
    Autoplay bot;
    const auto withBot = [&bot, &options, &reporter](bool goOn) {
        if (reporter) reporter->watch();
        if (goOn && options.autoplay) bot.beforeStep();
        return goOn;
    };
    int code = 0;
    if (runner) {
        code = host.run([&](std::uint64_t) { return withBot(runner->beforeStep()); });
        if (runner->exitCode() != 0) code = runner->exitCode();
    } else if (options.headless) {
        const std::uint64_t limit = ScriptParser::framesFor(kUnscriptedLimitSeconds);
        code = host.run([&](std::uint64_t) {
            return withBot(!gameHasEnded() && engine::Runtime::instance().frameCount() < limit);
        });
        std::cout << dump.capture() << std::endl;
    } else {
        code = host.run([&](std::uint64_t) { return withBot(true); });
    }
    if (recorder || reporter) {
        engine::Runtime::instance().setInputObserver({});
        NativeCallbacks::setObserver({});
    }
    if (reporter) reporter->finish();
    // A quit signal ends the run like its end: the recording is written, the stores close as
    // the program returns, and the status names the signal.
    if (const int signal = engine::QuitSignals::received()) {
        engine::Log::write(engine::LogPriority::Warn, "redhood", "ended by signal " + std::to_string(signal));
        code = engine::QuitSignals::exitStatus();
    }
    if (recorder) {
        std::string error;
        if (!recorder->write(*options.record, engine::Runtime::instance().frameCount(), error)) {
            std::cerr << error << std::endl;
            if (code == 0) code = 1;
        }
    }
    return code;
}
