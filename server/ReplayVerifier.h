#pragma once
// Plays a run again in the game itself and compares what it earned with what the run claims.
// A replay runs in a long-lived worker process (redhood --replay-worker, see WorkerProcess)
// that plays runs one after another, each in a fresh data folder from a freshly reset
// process state; or, the way it was first done, as a process of its own
// (redhood --headless --script). Either way bounded in time, processor time, memory and
// output.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Records.h"

#ifndef REDHOOD_REPLAY_MEMORY_MIB
#define REDHOOD_REPLAY_MEMORY_MIB 1024
#endif
#include "RunRequest.h"
#include "WorkerProcess.h"

struct Verdict {
    bool accepted = false;
    /// Why a run was refused ("score 1180 claimed, 1160 replayed").
    std::string reason;
    RunOutcome outcome;
};

class ReplayVerifier {
public:
    struct Limits {
        std::chrono::milliseconds time{20000};
        /// Processor time a replay may use.
        std::chrono::milliseconds processorTime{20000};
        /// Address space of a replay, 0 for no limit (sanitizer builds need far more).
        std::size_t memoryBytes = std::size_t{REDHOOD_REPLAY_MEMORY_MIB} << 20;
        /// Runs a worker process replays before a new one takes over.
        std::uint64_t runsPerWorker = 500;
    };

    /// game: the redhood binary; version: the game version it is; scratch: a folder for the
    /// replays' data folders.
    ReplayVerifier(std::string game, std::string version, std::string scratch, Limits limits);
    ReplayVerifier(const ReplayVerifier&) = delete;
    ReplayVerifier& operator=(const ReplayVerifier&) = delete;

    /// A worker for one thread's replays (its process starts with its first run).
    std::unique_ptr<WorkerProcess> makeWorker() const;
    /// Replays the run in the worker.
    Verdict verify(const RunRequest& run, WorkerProcess& worker) const;
    /// Replays the run in a process of its own.
    Verdict verify(const RunRequest& run) const;

    /// The script a replay plays: the run's inputs with "replay" after the seed (its host
    /// call-backs come from its host lines alone) and a dump at the end.
    static std::string scriptFor(const RunRequest& run);
    /// The reason a worker's reply refuses a run, "" when it answered with a state to judge.
    std::string refusal(const WorkerProcess::Reply& reply) const;

    /// Compares a replay's dumps (one JSON object a line, the last one at the end of the run)
    /// with the run's claims.
    static Verdict judge(const RunRequest& run, const std::string& dumps);

private:
    std::vector<std::string> environment(const std::string& home, bool videoAds) const;

    std::string game_;
    std::string version_;
    std::string scratch_;
    Limits limits_;
    /// Where the workers' folders go: in memory (/dev/shm) when there is such a place.
    std::string workerRoot_;
};
