#include "ReplayVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <engine/Settings.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "Secrets.h"

using nlohmann::json;

namespace {

// Each dump is a few kilobytes; a run's script asks for one at its end, perhaps a few more.
constexpr std::size_t kMaxOutput = 8u << 20;

std::string listText(const std::vector<int>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
    return out + "]";
}

struct Child {
    int status = 0;
    bool timedOut = false;
    bool tooMuchOutput = false;
    std::string output;
};

/// Runs argv with its output in a pipe, killed at the deadline.
Child runBounded(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& dir, const ReplayVerifier::Limits& limits) {
    Child result;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    std::vector<char*> args, envs;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.time).count() + 1;

    // vfork: the child borrows the server's memory until it execs. A fork copied the page
    // tables of the whole server and left its request threads faulting on copied pages, a
    // stall of many milliseconds on every board query near a replay's start.
    const pid_t pid = vfork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw std::system_error(errno, std::generic_category(), "vfork");
    }
    if (pid == 0) {
        // In the child only system calls on values made before the vfork, until exec.
        dup2(pipeFds[1], 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        // The server's sockets and database stay with the server.
        close_range(3, ~0u, 0);
        if (chdir(dir.c_str()) != 0) _exit(127);
        rlimit cpu{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds)};
        setrlimit(RLIMIT_CPU, &cpu);
        if (limits.memoryBytes) {
            rlimit as{limits.memoryBytes, limits.memoryBytes};
            setrlimit(RLIMIT_AS, &as);
        }
        rlimit files{16u << 20, 16u << 20};
        setrlimit(RLIMIT_FSIZE, &files);
        rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
        execve(args[0], args.data(), envs.data());
        _exit(127);
    }
    close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
        if (result.output.size() > kMaxOutput) {
            result.tooMuchOutput = true;
            break;
        }
    }
    close(pipeFds[0]);
    if (result.timedOut || result.tooMuchOutput) kill(pid, SIGKILL);
    while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

/// The replay's data folder, removed when the replay is done.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const std::string& root)
        : path(std::filesystem::path(root) / ("replay-" + Secrets::randomHex(8))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

ReplayVerifier::ReplayVerifier(std::string game, std::string version, std::string scratch, Limits limits)
    : game_(std::move(game)), version_(std::move(version)), scratch_(std::move(scratch)), limits_(limits) {}

Verdict ReplayVerifier::verify(const RunRequest& run) const {
    Verdict refused;
    if (run.version != version_) {
        refused.reason = "game version differs";
        return refused;
    }
    ScratchDir dir(scratch_);
    const std::string data = (dir.path / "data").string();
    const std::string script = (dir.path / "run.txt").string();
    std::filesystem::create_directories(data);
    {
        std::ofstream out(script, std::ios::binary);
        // The call-backs of a replay come from the run's host lines alone, never also from the
        // game's local stand-ins: right after the seed, the script says so.
        std::istringstream lines(run.inputs);
        bool replaying = false;
        for (std::string line; std::getline(lines, line);) {
            out << line << '\n';
            std::string verb;
            std::istringstream(line) >> verb;
            if (!replaying && verb == "seed") {
                out << "replay\n";
                replaying = true;
            }
        }
        // Whatever the inputs end with, the state where they end is what is compared.
        out << "dump\n";
        if (!out) throw std::runtime_error("cannot write " + script);
    }
    // The replay starts with the hearts the player held (the game reads them at start-up).
    {
        engine::Settings settings;
        settings.open((std::filesystem::path(data) / "settings.db").string());
        settings.setInt("HEART", run.hearts);
    }
    std::vector<std::string> env = {"HOME=" + dir.path.string(), "XDG_DATA_HOME=" + dir.path.string(),
                                    "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
    if (!run.videoAds) env.push_back("REDHOOD_VIDEO_ADS=off");
    // A sanitized build's settings (where reports go, what ends a process) hold for its replays.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    const Child child = runBounded({game_, "--headless", "--script", script, "--data-dir", data}, env,
                                   dir.path.string(), limits_);
    if (child.timedOut) {
        refused.reason = "replay took longer than " + std::to_string(limits_.time.count() / 1000) + " s";
        return refused;
    }
    if (child.tooMuchOutput) {
        refused.reason = "replay wrote too much";
        return refused;
    }
    if (WIFSIGNALED(child.status)) {
        refused.reason = "replay stopped by signal " + std::to_string(WTERMSIG(child.status));
        return refused;
    }
    if (WEXITSTATUS(child.status) == 2) {
        refused.reason = "inputs are not a script the game accepts";
        return refused;
    }
    if (WEXITSTATUS(child.status) != 0) {
        refused.reason = "replay failed (exit status " + std::to_string(WEXITSTATUS(child.status)) + ")";
        return refused;
    }
    return judge(run, child.output);
}

Verdict ReplayVerifier::judge(const RunRequest& run, const std::string& dumps) {
    Verdict v;
    json last;
    std::set<int> unlocked;
    std::istringstream lines(dumps);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{') continue;
        json dump = json::parse(line, nullptr, false);
        if (dump.is_discarded() || !dump.is_object()) continue;
        // The services lists hold what happened since the previous dump.
        if (dump.contains("services") && dump["services"].contains("unlocked"))
            for (const json& a : dump["services"]["unlocked"])
                if (a.is_number_integer()) unlocked.insert(a.get<int>());
        last = std::move(dump);
    }
    if (!last.is_object() || !last.contains("data") || !last["data"].is_object()) {
        v.reason = "replay gave no state to compare";
        return v;
    }
    const json& data = last["data"];
    const auto field = [&](const char* name) -> std::int64_t {
        return data.contains(name) && data[name].is_number_integer() ? data[name].get<std::int64_t>() : -1;
    };
    const std::string scene = last.value("scene", "");
    const bool finished = scene == "finish";
    if (field("Mode") != run.mode) {
        v.reason = std::string("mode ") + RunRequest::modeName(run.mode) + " claimed, " +
                   RunRequest::modeName(static_cast<int>(field("Mode"))) + " replayed";
        return v;
    }
    if (run.final && !finished) {
        v.reason = "replay ends on level " + std::to_string(field("Level")) + ", not on the final screen";
        return v;
    }
    if (!run.final && finished) {
        v.reason = "replay reaches the final screen, the run says it did not";
        return v;
    }
    static const char* names[] = {"score", "perfect", "good", "miss"};
    static const char* fields[] = {"totalScore", "Perfect", "Good", "Miss"};
    for (int b = 0; b < kBoardCount; ++b) {
        const std::int64_t replayed = field(fields[b]);
        if (replayed != run.claimed[b]) {
            v.reason = std::string(names[b]) + " " + std::to_string(run.claimed[b]) + " claimed, " +
                       std::to_string(replayed) + " replayed";
            return v;
        }
        v.outcome.values[b] = replayed;
    }
    const std::vector<int> got(unlocked.begin(), unlocked.end());
    if (got != run.achievements) {
        v.reason = "achievements " + listText(run.achievements) + " claimed, " + listText(got) + " replayed";
        return v;
    }
    v.outcome.finished = finished;
    v.outcome.achievements = got;
    v.accepted = true;
    return v;
}
