#pragma once
// Plays a run again in the game itself (redhood --headless --script) and compares what it
// earned with what the run claims. Each replay is its own process in a fresh data folder,
// bounded in time, memory and output; the game keeps process-wide state, so replays never
// share a process.

#include <chrono>
#include <cstddef>
#include <string>

#include "Records.h"

#ifndef REDHOOD_REPLAY_MEMORY_MIB
#define REDHOOD_REPLAY_MEMORY_MIB 1024
#endif
#include "RunRequest.h"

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
        /// Address space of a replay, 0 for no limit (sanitizer builds need far more).
        std::size_t memoryBytes = std::size_t{REDHOOD_REPLAY_MEMORY_MIB} << 20;
    };

    /// game: the redhood binary; version: the game version it is; scratch: a folder for the
    /// replays' data folders.
    ReplayVerifier(std::string game, std::string version, std::string scratch, Limits limits);

    Verdict verify(const RunRequest& run) const;

    /// Compares a replay's dumps (one JSON object a line, the last one at the end of the run)
    /// with the run's claims.
    static Verdict judge(const RunRequest& run, const std::string& dumps);

private:
    std::string game_;
    std::string version_;
    std::string scratch_;
    Limits limits_;
};
