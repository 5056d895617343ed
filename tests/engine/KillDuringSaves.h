#pragma once
// A process killed in the middle of a burst of saves: a forked child runs save(i) for
// i = from + 1, from + 2 ... and reports each finished i on a pipe; it is killed (SIGKILL) as
// soon as it has reported from + progress. What the next launch finds is the test's to check.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct KilledBurst {
    bool reachedProgress = false;  ///< false: the child stopped before it reported enough
    std::int64_t reported = 0;     ///< the last i it reported as finished
    int status = 0;                ///< its wait status
};

/// open runs once in the child before the burst (false: it exits with status 3); a save that
/// returns false ends it with status 4.
inline KilledBurst killDuringSaves(std::int64_t from, int progress, const std::function<bool()>& open,
                                   const std::function<bool(std::int64_t)>& save) {
    KilledBurst burst;
    burst.reported = from;
    int fds[2];
    if (::pipe(fds) != 0) return burst;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return burst;
    if (pid == 0) {
        ::close(fds[0]);
        if (!open()) ::_exit(3);
        for (std::int64_t i = from + 1;; ++i) {
            if (!save(i)) ::_exit(4);
            const std::string line = std::to_string(i) + "\n";
            if (::write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(5);
        }
    }
    ::close(fds[1]);
    std::string buffer;
    char chunk[256];
    while (burst.reported < from + progress) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1))
            burst.reported = std::stoll(buffer.substr(0, nl));
    }
    burst.reachedProgress = burst.reported >= from + progress;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &burst.status, 0);
    ::close(fds[0]);
    return burst;
}
