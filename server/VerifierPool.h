#pragma once
// Replays queued runs on a few threads, each with a long-lived worker process of its own (see
// WorkerProcess), and records the verdicts; a pool that ends ends its workers. The queue lives in the
// database: a run is stored before it is acknowledged, and a restarted server picks up every run still
// queued.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ReplayVerifier.h"
#include "Storage.h"

class VerifierPool {
public:
    VerifierPool(Storage& storage, const ReplayVerifier& verifier, std::size_t workers);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    void enqueue(const std::string& run);
    /// Takes in the runs the database still has queued (at start-up).
    void resume();
    std::size_t waiting() const;
    /// Runs verified and refused since start.
    std::size_t done() const;

private:
    void work();

    Storage& storage_;
    const ReplayVerifier& verifier_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::size_t done_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
