#include "WorkerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "ReplayBounds.h"

namespace {

using Clock = std::chrono::steady_clock;

/// User and system time of a process so far, in seconds (-1 when it cannot be read).
double processorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The name in parentheses may hold spaces: the fields are counted after its end.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    static const long ticks = sysconf(_SC_CLK_TCK);
    return static_cast<double>(user + system) / static_cast<double>(ticks > 0 ? ticks : 100);
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

WorkerProcess::WorkerProcess(Setup setup) : setup_(std::move(setup)) {}

WorkerProcess::~WorkerProcess() {
    stop();
}

void WorkerProcess::start() {
    // The worker makes its folder itself (and removes it when it ends); it starts beside it.
    std::error_code ec;
    std::filesystem::remove_all(setup_.folder, ec);
    const std::string beside = std::filesystem::path(setup_.folder).parent_path().string();
    std::filesystem::create_directories(beside, ec);
    // One socket both ways: a send to a worker that is gone fails instead of raising SIGPIPE.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    const std::vector<std::string> argv = {setup_.game, "--replay-worker", "--data-dir", setup_.folder};
    std::vector<char*> args, envs;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : setup_.environment) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    const pid_t server = getpid();

    const pid_t pid = fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (pid == 0) {
        // In the child only async-signal-safe calls until exec.
        dup2(ends[1], 0);
        dup2(ends[1], 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 2);
        // The server's sockets and database stay with the server.
        close_range(3, ~0u, 0);
        // A worker never outlives the server (the thread that started it, to be exact): it
        // ends as a quit signal ends the game, and takes its folder with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != server) _exit(127);
        if (chdir(beside.c_str()) != 0) _exit(127);
        // The signals as a process of its own has them (the server blocks its stop signals in
        // its threads and ignores SIGPIPE).
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        boundReplayProcess(setup_.memoryBytes);
        execve(args[0], args.data(), envs.data());
        _exit(127);
    }
    ::close(ends[1]);
    socket_ = ends[0];
    fcntl(socket_, F_SETFL, O_NONBLOCK);
    pid_ = pid;
    runs_ = 0;
    ++started_;
}

bool WorkerProcess::alive() {
    const pid_t pid = pid_;
    if (pid == 0) return false;
    int status = 0;
    char byte = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    // Still there, and with nothing more to say than its last answer.
    if (ended == 0 && recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
        (errno == EAGAIN || errno == EWOULDBLOCK))
        return true;
    // It ended, or wrote unasked, while it had nothing to do: no fault of the next run. One
    // that has been reaped is not killed (its number may be another process's by now).
    if (ended == pid) pid_ = 0;
    stop();
    return false;
}

void WorkerProcess::stop() {
    if (const pid_t pid = pid_.exchange(0)) {
        kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closeFd(socket_);
    std::error_code ec;
    std::filesystem::remove_all(setup_.folder, ec);
}

WorkerProcess::Reply WorkerProcess::replay(const std::string& script, std::int64_t hearts, bool videoAds,
                                           std::chrono::milliseconds time,
                                           std::chrono::milliseconds processorTime) {
    using Kind = Reply::Kind;
    if (!alive()) start();
    const pid_t pid = pid_;
    Reply reply;
    const double budget = std::chrono::duration<double>(processorTime).count();
    const double before = processorSeconds(pid);
    // The worker's own limit stops the run too, even if the server is gone by then: its
    // processor time may not pass what it has used so far and the budget (SIGXCPU).
    rlimit cpu{};
    if (before >= 0 && prlimit(pid, RLIMIT_CPU, nullptr, &cpu) == 0) {
        const auto most = static_cast<rlim_t>(before + budget) + 2;
        cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY ? most : std::min(most, cpu.rlim_max);
        prlimit(pid, RLIMIT_CPU, &cpu, nullptr);
    }
    const std::string request = "replay " + std::to_string(hearts) + " " + (videoAds ? "1" : "0") + " " +
                                std::to_string(script.size()) + "\n" + script;
    std::size_t sent = 0;
    std::string answer;
    std::size_t headerEnd = std::string::npos, expected = 0;
    bool ended = false;
    busy_ = true;
    const auto begun = Clock::now();
    const auto deadline = begun + time;
    // Now and then the processor time a long run has taken is looked at.
    auto nextLook = begun + std::chrono::milliseconds(100);
    char buffer[65536];
    for (;;) {
        const auto now = Clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) {
            reply.kind = Kind::TimedOut;
            break;
        }
        if (now >= nextLook) {
            nextLook = now + std::chrono::milliseconds(100);
            if (processorSeconds(pid) - before > budget) {
                reply.kind = Kind::OverBudget;
                break;
            }
        }
        pollfd fd{socket_, static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
        const int wait = static_cast<int>(std::min<long long>(left.count(), 100));
        if (poll(&fd, 1, wait) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        if (sent < request.size() && (fd.revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t wrote = ::send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (wrote > 0) sent += static_cast<std::size_t>(wrote);
            // A worker that is gone is noticed on its output.
            if (wrote < 0 && errno != EAGAIN && errno != EINTR) sent = request.size();
        }
        if (!(fd.revents & (POLLIN | POLLERR | POLLHUP))) continue;
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got <= 0) {
            ended = true;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
        if (headerEnd == std::string::npos) {
            headerEnd = answer.find('\n');
            if (headerEnd == std::string::npos) {
                if (answer.size() > 64) {
                    reply.kind = Kind::Garbage;
                    break;
                }
                continue;
            }
            // "result STATUS BYTES"
            std::istringstream header(answer.substr(0, headerEnd));
            std::string verb, rest;
            if (!(header >> verb >> reply.status >> expected) || verb != "result" || (header >> rest)) {
                reply.kind = Kind::Garbage;
                break;
            }
            if (expected > kMaxOutput) {
                reply.kind = Kind::TooMuchOutput;
                break;
            }
        }
        const std::size_t body = answer.size() - headerEnd - 1;
        if (body > expected || (body < expected && sent < request.size())) {
            // More than it said, or an answer before the whole question: nothing comes unasked.
            reply.kind = Kind::Garbage;
            break;
        }
        if (body == expected) {
            if (sent < request.size()) {
                reply.kind = Kind::Garbage;
                break;
            }
            reply.dumps = answer.substr(headerEnd + 1);
            break;
        }
    }
    if (ended) {
        // It closed its output: it has ended or is about to. Its status tells how.
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 200 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == pid) {
            pid_ = 0;
            reply.kind = WIFSIGNALED(status) ? Kind::Signalled : Kind::Exited;
            reply.status = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
            if (reply.kind == Kind::Signalled && reply.status == SIGXCPU) reply.kind = Kind::OverBudget;
        } else {
            reply.kind = Kind::Garbage;
        }
    }
    if (const double after = processorSeconds(pid); after >= 0 && before >= 0)
        reply.processorSeconds = after - before;
    if (reply.kind == Kind::Answered && reply.processorSeconds > budget) reply.kind = Kind::OverBudget;
    busy_ = false;
    if (reply.kind != Kind::Answered || ++runs_ >= setup_.runsPerProcess) stop();
    return reply;
}
