#pragma once
// One long-lived `redhood --replay-worker` process that replays runs one at a time, started
// when the first run comes and started again whenever it is gone. Started bounded as a
// replay process always was: a clean environment, none of the server's descriptors, limits on
// address space and file size, no core files, and ended if the server goes. Each run is
// bounded too: a time limit and a budget of processor time (the worker's own, read from
// /proc before, during and after the run, and its processor-time limit raised to the budget
// before the run, so that it ends a run that overruns even when the server is gone). A run that overruns,
// ends the worker, or gets an answer that is not one is refused with the reason, and its worker is killed:
// the next run has a fresh one. After some runs the worker is replaced anyway, so that a slow leak stays
// small. Used by one thread at a time.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class WorkerProcess {
public:
    struct Setup {
        /// The redhood binary.
        std::string game;
        /// The worker's own folder (the runs' data folders go in it): made by the worker, and
        /// removed when it ends (by the worker, or after it was killed).
        std::string folder;
        std::vector<std::string> environment;
        /// Address space, 0 for no limit.
        std::size_t memoryBytes = 0;
        /// Runs a worker replays before it is replaced.
        std::uint64_t runsPerProcess = 500;
    };

    struct Reply {
        enum class Kind {
            /// The worker answered: status is what the headless process would have exited with.
            Answered,
            TimedOut,
            OverBudget,
            /// The worker ended during the run: signal (or exit status) in status.
            Signalled,
            Exited,
            /// It wrote something that is not an answer.
            Garbage,
            TooMuchOutput,
        };
        Kind kind = Kind::Answered;
        int status = 0;
        std::string dumps;
        /// Processor time the run took, in seconds.
        double processorSeconds = 0;
    };

    explicit WorkerProcess(Setup setup);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    /// Replays script (a whole run, ending in its dump) with the hearts and the video setting.
    Reply replay(const std::string& script, std::int64_t hearts, bool videoAds,
                 std::chrono::milliseconds time, std::chrono::milliseconds processorTime);

    /// The worker process now, 0 when none runs.
    pid_t pid() const { return pid_.load(); }
    /// True from the moment a run is handed over until its answer is in.
    bool busy() const { return busy_.load(); }
    /// Processes started so far.
    std::uint64_t started() const { return started_; }
    /// Kills the worker (if one runs) and removes its folder.
    void stop();

    /// The most a run's answer may hold.
    static constexpr std::size_t kMaxOutput = 8u << 20;

private:
    void start();
    /// True when the worker is still there (one that ended between runs is reaped).
    bool alive();

    Setup setup_;
    std::atomic<pid_t> pid_{0};
    std::atomic<bool> busy_{false};
    int socket_ = -1;
    std::uint64_t runs_ = 0;
    std::uint64_t started_ = 0;
};
