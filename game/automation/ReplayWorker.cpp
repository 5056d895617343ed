#include "automation/ReplayWorker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include <engine/Files.h>
#include <engine/Log.h>
#include <engine/QuitSignals.h>
#include <engine/Random.h>
#include <engine/Runtime.h>
#include <engine/Settings.h>

#include "app/GameApplication.h"
#include "automation/GameSession.h"
#include "automation/ProcessReset.h"
#include "automation/ScriptFile.h"
#include "automation/ScriptParser.h"
#include "automation/ScriptRunner.h"
#include "platform/Platform.h"
#include "platform/ServiceSettings.h"

namespace fs = std::filesystem;

namespace {

// The name a run's script has in its error lines (the server wrote it to run.txt before).
constexpr const char* kScriptName = "run.txt";

std::uint64_t freshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) | device();
}

bool parseScript(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error) {
    std::istringstream in(text);
    ScriptParser parser(kScriptName);
    for (std::string line; ScriptParser::readLine(in, line);) {
        auto command = parser.feed(line);
        if (parser.failed()) {
            error = parser.error();
            return false;
        }
        if (command) commands.push_back(std::move(*command));
    }
    return true;
}

/// The game from start-up to the end of the script, as the desktop entry runs a headless
/// script: the same steps in the same order, without the recorder, the services and the bot.
int playSession(const std::string& assets, const std::string& dataDir, std::vector<ScriptCommand> commands,
                std::ostream& out, std::ostream& err) {
    engine::Files::instance().setAssetRoot(assets);
    engine::Files::instance().setWritablePath(dataDir);

    GameSession session;
    ScriptFile source(std::move(commands));
    ScriptRunner runner(source, kScriptName, session.scriptHooks(), out, err, false);
    const std::optional<std::uint64_t> seed = runner.takeLeadingSeed();
    engine::Random::seed(seed ? *seed : freshSeed());

    engine::sdl::DesktopOptions desktop;
    desktop.headless = true;
    desktop.audio = false;
    desktop.ignoreFocus = true;
    if (!session.openHost(desktop)) {
        err << "redhood: cannot start the headless host" << std::endl;
        return 1;
    }
    if (!session.app().applicationDidFinishLaunching()) return 1;
    int code = session.host().run([&runner](std::uint64_t) { return runner.beforeStep(); });
    if (runner.exitCode() != 0) code = runner.exitCode();
    return code;
}

/// Reads the requests: lines and blocks of bytes from a descriptor, through a buffer.
class RequestReader {
public:
    explicit RequestReader(int fd) : fd_(fd) {}

    enum class Got { Data, End, Signal, Bad };

    /// One line without its end, at most max bytes long.
    Got line(std::string& text, std::size_t max) {
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                if (end > max) return Got::Bad;
                text = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return Got::Data;
            }
            if (buffer_.size() > max) return Got::Bad;
            if (const Got got = fill(); got != Got::Data)
                return got == Got::End && !buffer_.empty() ? Got::Bad : got;
        }
    }

    Got bytes(std::size_t count, std::string& out) {
        while (buffer_.size() < count)
            if (const Got got = fill(); got != Got::Data) return got == Got::End ? Got::Bad : got;
        out = buffer_.substr(0, count);
        buffer_.erase(0, count);
        return Got::Data;
    }

private:
    Got fill() {
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(got));
                return Got::Data;
            }
            if (got == 0) return Got::End;
            if (errno != EINTR) return Got::Bad;
            if (engine::QuitSignals::received()) return Got::Signal;
        }
    }

    int fd_;
    std::string buffer_;
};

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

/// "replay HEARTS VIDEO_ADS BYTES", every part there and nothing more.
bool parseHeader(const std::string& header, std::int64_t& hearts, bool& videoAds, std::size_t& bytes) {
    std::istringstream in(header);
    std::string verb, rest;
    int ads = -1;
    if (!(in >> verb >> hearts >> ads >> bytes) || verb != "replay" || (ads != 0 && ads != 1)) return false;
    if (in >> rest) return false;
    videoAds = ads == 1;
    return bytes <= ReplayWorker::kMaxScriptBytes;
}

void quietLog() {
    // The terminal gets warnings and errors, as a headless run's does; the dumps keep every line.
    engine::Log::setEchoLevel(engine::LogPriority::Warn);
}

}  // namespace

ReplayWorker::ReplayWorker(std::string assets, std::string scratch)
    : assets_(std::move(assets)), scratch_(std::move(scratch)) {
    std::error_code ec;
    if (!scratch_.empty()) {
        // A folder that was there before stays when the worker ends; one it made goes.
        ownScratch_ = !fs::exists(scratch_, ec);
        fs::create_directories(scratch_, ec);
        if (ec) throw std::system_error(ec, "cannot make " + scratch_);
        return;
    }
    // The runs' data folders are written and thrown away: memory is the place for them.
    fs::path base = "/dev/shm";
    if (!fs::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path(ec);
    std::string pattern = (base / "redhood-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot make a folder in " + base.string());
    scratch_ = pattern;
    ownScratch_ = true;
}

ReplayWorker::~ReplayWorker() {
    if (!ownScratch_) return;
    std::error_code ec;
    fs::remove_all(scratch_, ec);
}

ReplayWorker::Result ReplayWorker::play(const std::string& script, std::int64_t hearts, bool videoAds) {
    Result result;
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!parseScript(script, commands, error)) {
        std::cerr << ScriptParser::printable(error) << std::endl;
        result.status = 2;
        return result;
    }
    const fs::path data = fs::path(scratch_) / ("run-" + std::to_string(++runs_));
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data, ec);
    {
        // The run starts with the hearts the player held (the game reads them at start-up).
        engine::Settings settings;
        settings.open((data / "settings.db").string());
        settings.setInt("HEART", hearts);
    }
    // As REDHOOD_VIDEO_ADS would have it in a process of its own.
    ServiceSettings services = ServiceSettings::fromEnvironment();
    services.videoAds = videoAds;
    Platform::install(services);

    std::ostringstream out;
    quietLog();
    result.status = playSession(assets_, data.string(), std::move(commands), out, std::cerr);
    result.dumps = out.str();

    // The next run starts as a new process would.
    resetProcessState();
    quietLog();
    fs::remove_all(data, ec);
    return result;
}

int ReplayWorker::serve(int in, int out) {
    // Only the answers go to out: anything else the game prints there goes to standard error.
    std::cout.flush();
    const int answers = ::fcntl(out, F_DUPFD_CLOEXEC, 3);
    if (answers < 0) {
        std::cerr << "redhood: --replay-worker: cannot keep its output" << std::endl;
        return 1;
    }
    ::dup2(2, out);
    quietLog();
    RequestReader reader(in);
    int status = 0;
    for (;;) {
        std::string header, script;
        RequestReader::Got got = reader.line(header, 128);
        std::int64_t hearts = 0;
        bool videoAds = true;
        std::size_t bytes = 0;
        if (got == RequestReader::Got::Data) {
            if (!parseHeader(header, hearts, videoAds, bytes)) got = RequestReader::Got::Bad;
        }
        if (got == RequestReader::Got::Data) got = reader.bytes(bytes, script);
        if (got == RequestReader::Got::End) break;
        if (got == RequestReader::Got::Signal) {
            status = engine::QuitSignals::exitStatus();
            break;
        }
        if (got == RequestReader::Got::Bad) {
            std::cerr << "redhood: --replay-worker: a request that is not \"replay HEARTS VIDEO_ADS BYTES\" "
                         "and its script"
                      << std::endl;
            status = 2;
            break;
        }
        Result result;
        try {
            result = play(script, hearts, videoAds);
        } catch (const std::bad_alloc&) {
            std::cerr << "redhood: --replay-worker: the replay ran out of memory" << std::endl;
            status = 3;
            break;
        }
        if (engine::QuitSignals::received()) {
            status = engine::QuitSignals::exitStatus();
            break;
        }
        if (!writeAll(answers, "result " + std::to_string(result.status) + " " +
                                   std::to_string(result.dumps.size()) + "\n" + result.dumps)) {
            status = 1;
            break;
        }
    }
    ::close(answers);
    return status;
}
