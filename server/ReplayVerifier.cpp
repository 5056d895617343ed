/*
 * Judges a claimed run by having the game play it again and comparing the end state with the
 * claims. The run's inputs become a script, which goes either to a long-lived worker or to a
 * process started for that one run. Both ways end in a WorkerProcess::Reply, which refusal() turns
 * into a reason; only an empty reason lets the dumps go on to judge(). The verify methods are
 * const and share nothing but the settings fixed in the constructor, while the worker is passed in
 * by the caller.
 */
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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "ReplayBounds.h"
#include "Secrets.h"

using nlohmann::json;

namespace {

// Each dump is a few kilobytes; a run's script asks for one at its end, perhaps a few more.
constexpr std::size_t kMaxOutput = 8u << 20;

// {0, 3} becomes "[0, 3]" and an empty list "[]", for the reason judge() gives about achievements.
std::string listText(const std::vector<int>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
    return out + "]";
}

// What became of one process. status is the raw value from waitpid, to be read with WIFSIGNALED
// and its kin, and the two flags come before it: a process stopped for either of them was sent
// SIGKILL and would otherwise look like a crash.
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
    // Close-on-exec keeps both ends out of processes that other threads start meanwhile; a stray
    // copy of the write end would hold back the end of file the loop below waits for. The dup2 in
    // the child makes a copy without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    // These arrays only point into argv and env, and execve needs the closing null. They are
    // filled before the vfork because the child may not allocate in memory it shares with the
    // server.
    std::vector<char*> args, envs;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    // RLIMIT_CPU counts whole seconds, so the time is cut down to seconds and one is added: 20000
    // ms gives 21, and so does 20500 ms. The cap is thus never below the configured time.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.processorTime).count() + 1;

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
        // Standard input reads as empty and standard error is dropped, so the pipe carries
        // standard output alone.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        // The server's sockets and database stay with the server.
        close_range(3, ~0u, 0);
        // _exit and not exit: exit would run the server's own exit handlers and flush its streams
        // in the shared memory. A failed chdir or execve shows up as exit status 127, which
        // refusal() words as a failed replay.
        if (chdir(dir.c_str()) != 0) _exit(127);
        rlimit cpu{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds)};
        setrlimit(RLIMIT_CPU, &cpu);
        boundReplayProcess(limits.memoryBytes);
        execve(args[0], args.data(), envs.data());
        _exit(127);
    }
    // Without this the server would itself hold a write end, and read would never report the end
    // of the output.
    close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    char buffer[65536];
    for (;;) {
        // The time left is worked out afresh in each round, so output that arrives in small pieces
        // or an interrupted poll cannot push the deadline back. A poll that runs out just comes
        // round again and ends here.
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
        // Zero means that no write end is open any more, usually because the process has ended; a
        // read error ends the loop as well.
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
        // Checked after appending, so the output can pass kMaxOutput by at most one buffer of 64
        // KiB.
        if (result.output.size() > kMaxOutput) {
            result.tooMuchOutput = true;
            break;
        }
    }
    close(pipeFds[0]);
    // The kill has to come before the wait, which would otherwise block on a process still
    // running. The pid cannot have passed to another process, since this child has not been waited
    // for yet.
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
    // The error_code form of remove_all reports failure without throwing, as a destructor must not
    // throw. It also runs when verify() returns early or throws.
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

ReplayVerifier::ReplayVerifier(std::string game, std::string version, std::string scratch, Limits limits)
    : game_(std::move(game)), version_(std::move(version)), scratch_(std::move(scratch)), limits_(limits) {
    // A replay's data folder is written and thrown away: memory is the place for it.
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    // Falls back to the scratch folder when /dev/shm is missing or not writable. Only workers use
    // this root; a replay in a process of its own stays under scratch_.
    workerRoot_ =
        std::filesystem::is_directory(shm, ec) && access(shm.c_str(), W_OK) == 0 ? shm.string() : scratch_;
}

// runBounded gives this list to execve as the whole environment, so no other variable of the
// server reaches that process. HOME and XDG_DATA_HOME both point into the replay's folder, and
// SDL's dummy drivers need neither screen nor sound device.
std::vector<std::string> ReplayVerifier::environment(const std::string& home, bool videoAds) const {
    std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home, "SDL_AUDIODRIVER=dummy",
                                    "SDL_VIDEODRIVER=dummy"};
    if (!videoAds) env.push_back("REDHOOD_VIDEO_ADS=off");
    // A sanitized build's settings (where reports go, what ends a process) hold for its replays.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

// Inputs "seed 7", "frames 60" become "seed 7", "replay", "frames 60", "dump". Each line gets its
// newline back, so the closing dump stands on a line of its own even if the inputs end without
// one.
std::string ReplayVerifier::scriptFor(const RunRequest& run) {
    std::string script;
    // The call-backs of a replay come from the run's host lines alone, never also from the
    // game's local stand-ins: right after the seed, the script says so.
    std::istringstream lines(run.inputs);
    bool replaying = false;
    for (std::string line; std::getline(lines, line);) {
        script += line + '\n';
        std::string verb;
        std::istringstream(line) >> verb;
        if (!replaying && verb == "seed") {
            script += "replay\n";
            replaying = true;
        }
    }
    // Whatever the inputs end with, the state where they end is what is compared.
    return script + "dump\n";
}

// The caller owns the worker. Its folder name is random, so workers under the same root do not
// share data.
std::unique_ptr<WorkerProcess> ReplayVerifier::makeWorker() const {
    WorkerProcess::Setup setup;
    setup.game = game_;
    setup.folder =
        (std::filesystem::path(workerRoot_) / ("redhood-replay-" + Secrets::randomHex(8))).string();
    // The video setting goes with each run.
    setup.environment = environment(setup.folder, true);
    setup.memoryBytes = limits_.memoryBytes;
    // A setting of 0 counts as 1, so a worker is always allowed at least one run.
    setup.runsPerProcess = std::max<std::uint64_t>(1, limits_.runsPerWorker);
    return std::make_unique<WorkerProcess>(std::move(setup));
}

// An empty string means there are dumps to judge, so every ending without a usable state has to
// yield some text here.
std::string ReplayVerifier::refusal(const WorkerProcess::Reply& reply) const {
    using Kind = WorkerProcess::Reply::Kind;
    // Whole seconds print plainly and others with one decimal: 20000 ms is "20", 1500 ms is "1.5".
    const auto seconds = [](std::chrono::milliseconds t) {
        if (t.count() % 1000 == 0) return std::to_string(t.count() / 1000);
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(t.count()) / 1000);
        return std::string(text);
    };
    switch (reply.kind) {
        case Kind::TimedOut:
            return "replay took longer than " + seconds(limits_.time) + " s";
        case Kind::OverBudget:
            return "replay used more than " + seconds(limits_.processorTime) + " s of processor time";
        case Kind::TooMuchOutput:
            return "replay wrote too much";
        case Kind::Garbage:
            return "replay answered with something that is not a replay's result";
        case Kind::Signalled:
            return "replay crashed (signal " + std::to_string(reply.status) + ")";
        case Kind::Exited:
            // Status 3 is read as lack of memory only for a process that exited; as an answer it
            // is an ordinary failure.
            if (reply.status == 3) return "replay ran out of memory";
            return "replay failed (exit status " + std::to_string(reply.status) + ")";
        case Kind::Answered:
            if (reply.status == 2) return "inputs are not a script the game accepts";
            if (reply.status != 0) return "replay failed (exit status " + std::to_string(reply.status) + ")";
            return "";
    }
    return "";
}

Verdict ReplayVerifier::verify(const RunRequest& run, WorkerProcess& worker) const {
    Verdict refused;
    // Compared first, so a run from another game version costs no replay.
    if (run.version != version_) {
        refused.reason = "game version differs";
        return refused;
    }
    const WorkerProcess::Reply reply =
        worker.replay(scriptFor(run), run.hearts, run.videoAds, limits_.time, limits_.processorTime);
    refused.reason = refusal(reply);
    if (!refused.reason.empty()) return refused;
    return judge(run, reply.dumps);
}

// Failing to make the folders, write the script or create the process throws, whereas a game
// binary that cannot be executed comes back as a refusal with exit status 127.
Verdict ReplayVerifier::verify(const RunRequest& run) const {
    Verdict refused;
    if (run.version != version_) {
        refused.reason = "game version differs";
        return refused;
    }
    // Declared before the process starts and destroyed after runBounded has waited for it, so the
    // folder outlives its user.
    ScratchDir dir(scratch_);
    const std::string data = (dir.path / "data").string();
    const std::string script = (dir.path / "run.txt").string();
    std::filesystem::create_directories(data);
    {
        // The inner block closes the stream, which flushes the script to disk before the game
        // opens it.
        std::ofstream out(script, std::ios::binary);
        out << scriptFor(run);
        if (!out) throw std::runtime_error("cannot write " + script);
    }
    // The replay starts with the hearts the player held (the game reads them at start-up).
    {
        engine::Settings settings;
        settings.open((std::filesystem::path(data) / "settings.db").string());
        settings.setInt("HEART", run.hearts);
    }
    const Child child = runBounded({game_, "--headless", "--script", script, "--data-dir", data},
                                   environment(dir.path.string(), run.videoAds), dir.path.string(), limits_);
    // The flags are looked at before the wait status, and SIGXCPU before signals in general,
    // because the later tests would match the earlier cases too.
    WorkerProcess::Reply reply;
    if (child.timedOut)
        reply.kind = WorkerProcess::Reply::Kind::TimedOut;
    else if (child.tooMuchOutput)
        reply.kind = WorkerProcess::Reply::Kind::TooMuchOutput;
    else if (WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGXCPU)
        reply.kind = WorkerProcess::Reply::Kind::OverBudget;
    else if (WIFSIGNALED(child.status))
        reply = {WorkerProcess::Reply::Kind::Signalled, WTERMSIG(child.status), {}, 0};
    else
        // The process's exit status is what a worker answers.
        reply.status = WEXITSTATUS(child.status);
    refused.reason = refusal(reply);
    if (!refused.reason.empty()) return refused;
    return judge(run, child.output);
}

// Checks state, mode, ending, the four boards and then achievements, and returns at the first
// difference. A refused verdict may already hold some board values, so outcome counts only when
// accepted is true.
Verdict ReplayVerifier::judge(const RunRequest& run, const std::string& dumps) {
    Verdict v;
    json last;
    std::set<int> unlocked;
    std::istringstream lines(dumps);
    for (std::string line; std::getline(lines, line);) {
        // Other text the game prints is passed over, and so is a line that starts like an object
        // but does not parse; the dump before it then remains the last one.
        if (line.empty() || line[0] != '{') continue;
        json dump = json::parse(line, nullptr, false);
        if (dump.is_discarded() || !dump.is_object()) continue;
        // The services lists hold what happened since the previous dump.
        if (dump.contains("services") && dump["services"].contains("unlocked"))
            for (const json& a : dump["services"]["unlocked"])
                if (a.is_number_integer()) unlocked.insert(a.get<int>());
        // Values come from the last dump alone, while unlocked gathers achievements over all of
        // them.
        last = std::move(dump);
    }
    if (!last.is_object() || !last.contains("data") || !last["data"].is_object()) {
        v.reason = "replay gave no state to compare";
        return v;
    }
    const json& data = last["data"];
    // A missing or non-integer field reads as -1. Claims that went through RunRequest::parse are
    // never negative, so such a field cannot match one.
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
    // The claim has to agree both ways: a run said to be final must end on the final screen, and
    // one said not to be must not.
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
    // The set yields sorted values without repeats, the same form RunRequest::parse gives the
    // claimed list, so comparing the vectors compares the contents.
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
