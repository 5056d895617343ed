#pragma once
// The one launcher of the end-to-end tests: the real game binary (or a helper program such as
// Xvfb or xdotool) as a child process, started without a shell, with its own environment,
// fed a script on its standard input (all at once, or line by line over a pipe), its output
// collected line by line (with or without a time limit); its memory read from /proc.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

struct Outcome {
    /// Exit status, or 128 + the signal that ended it.
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A fresh, empty scratch folder REDHOOD_TEST_TMP/folder/name-PID: of this process alone, so
/// a test run alone and the whole binary run at the same time never share one.
inline std::filesystem::path scratch(const std::string& folder, const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(REDHOOD_TEST_TMP) / folder / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

/// The environment of this process with some variables changed: a value sets one, nullopt
/// removes it. Variables whose names start with dropPrefix (when not empty) are left out too.
inline std::vector<std::string> environmentWith(
    const std::map<std::string, std::optional<std::string>>& changes, const std::string& dropPrefix = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (!dropPrefix.empty() && name.starts_with(dropPrefix)) continue;
        if (!changes.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    return env;
}

/// A program other than the game, found on PATH when its name has no slash.
struct Program {
    std::string name;
};

/// Whether a program is on PATH.
inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

class GameProcess {
public:
    /// Starts the game with args. Its standard output is a pipe read by readLine(); its
    /// standard error goes to errFile (nowhere when empty); standard input is a pipe written
    /// by send().
    GameProcess(const std::vector<std::string>& args, const std::filesystem::path& errFile,
                const std::vector<std::string>& env = environmentWith({}))
        : GameProcess(Program{REDHOOD_BINARY}, args, errFile, env) {}

    /// Starts another program the same way.
    GameProcess(const Program& program, const std::vector<std::string>& args,
                const std::filesystem::path& errFile = {},
                const std::vector<std::string>& env = environmentWith({}))
        : errFile_(errFile) {
        // A child that has gone shows as a failed send(), not as a signal ending the test.
        ::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (::pipe(in) != 0) return;
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                         errFile.empty() ? "/dev/null" : errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<std::string> all{program.name};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envCopy = env;
        for (auto& e : envCopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toGame_ = in[1];
        fromGame_ = out[0];
    }
    /// A process still running is asked to end (SIGTERM), then killed after 3 s.
    ~GameProcess() {
        closeInput();
        if (fromGame_ >= 0) ::close(fromGame_);
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGTERM);
            if (!waitFor(3.0)) {
                ::kill(pid_, SIGKILL);
                wait();
            }
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    /// Writes text to the game's standard input (false once the game has closed it).
    bool send(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(toGame_, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void closeInput() {
        if (toGame_ >= 0) ::close(toGame_);
        toGame_ = -1;
    }
    /// The next line the game prints; nullopt at the end of its output, or when the line has
    /// not come within `seconds` (when given).
    std::optional<std::string> readLine(std::optional<double> seconds = std::nullopt) {
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::duration<double>(seconds.value_or(0));
        for (;;) {
            if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return line;
            }
            if (seconds) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
                if (left.count() <= 0) return std::nullopt;
                pollfd p{fromGame_, POLLIN, 0};
                if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            }
            char chunk[65536];
            const ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (pending_.empty()) return std::nullopt;
                return std::exchange(pending_, std::string());
            }
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    /// Everything the game still prints, until it closes its output.
    std::string readRest() {
        std::string rest;
        while (auto line = readLine()) rest += *line + "\n";
        return rest;
    }
    void kill(int signal = SIGKILL) {
        if (pid_ > 0 && status_ < 0) ::kill(pid_, signal);
    }
    /// Waits at most `seconds` for the game to end; its exit status (as wait()), or nullopt.
    std::optional<int> waitFor(double seconds) {
        if (pid_ <= 0) return std::nullopt;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (status_ < 0) {
            int raw = 0;
            const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
            if (r == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }
    /// Waits for the game to end; its exit status, or 128 + the signal that ended it.
    int wait() {
        if (pid_ <= 0) return -1;
        if (status_ >= 0) return status_;
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }
    std::string errors() const { return errFile_.empty() ? std::string() : slurp(errFile_); }

    /// A field of /proc/<pid>/status in kB ("VmHWM" is the peak resident size so far); -1 when
    /// it cannot be read.
    long memoryKb(const std::string& field) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
        return -1;
    }

    /// Runs the game to its end with input on its standard input (written while its output is
    /// read, so neither side waits on a full pipe); its standard error in dir/"stderr.txt".
    static Outcome run(const std::vector<std::string>& args, const std::filesystem::path& dir,
                       const std::string& input = "",
                       const std::vector<std::string>& env = environmentWith({})) {
        std::filesystem::create_directories(dir);
        GameProcess game(args, dir / "stderr.txt", env);
        Outcome outcome;
        if (!game.started()) return outcome;
        std::thread writer([&game, &input] {
            game.send(input);
            game.closeInput();
        });
        outcome.out = game.readRest();
        writer.join();
        outcome.status = game.wait();
        outcome.err = game.errors();
        return outcome;
    }

private:
    pid_t pid_ = -1;
    int toGame_ = -1, fromGame_ = -1;
    int status_ = -1;
    std::string pending_;
    std::filesystem::path errFile_;
};

}  // namespace e2e
