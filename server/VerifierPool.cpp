/*
 * Run ids wait in a queue in memory until a thread takes one, loads its run from storage, replays
 * it and stores the verdict. The queue holds ids alone, and the stored status decides whether
 * there is work left. mutex_ guards the queue, the count and the stop flag, and is free during
 * replays and storage calls.
 */
#include "VerifierPool.h"

#include <iostream>

VerifierPool::VerifierPool(Storage& storage, const ReplayVerifier& verifier, std::size_t workers)
    : storage_(storage), verifier_(verifier) {
    // Zero workers still gives one thread, or nothing would empty the queue.
    for (std::size_t i = 0; i < std::max<std::size_t>(1, workers); ++i)
        threads_.emplace_back([this] { work(); });
}

VerifierPool::~VerifierPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a thread about to sleep cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void VerifierPool::enqueue(const std::string& run) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(run);
    }
    wake_.notify_one();
}

void VerifierPool::resume() {
    for (const RunRecord& r : storage_.queuedRuns(100000)) enqueue(r.id);
}

std::size_t VerifierPool::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t VerifierPool::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void VerifierPool::work() {
    // Each thread keeps a worker process of its own (ended with the thread).
    const std::unique_ptr<WorkerProcess> worker = verifier_.makeWorker();
    for (;;) {
        std::string id;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over a queue that still holds ids; those runs stay queued in storage.
            if (stopping_) return;
            id = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            const auto run = storage_.run(id);
            // An id queued twice is dropped here once its run is decided, and not counted.
            if (!run || run->status != "queued") continue;
            std::string error;
            const auto request = RunRequest::parse(run->body, error);
            if (!request) {
                storage_.refuseRun(id, error);
            } else {
                const Verdict verdict = verifier_.verify(*request, *worker);
                if (verdict.accepted)
                    storage_.verifyRun(id, verdict.outcome);
                else
                    storage_.refuseRun(id, verdict.reason);
            }
            // Reached only after the verdict is stored, so a run that threw is not counted.
            std::lock_guard lock(mutex_);
            ++done_;
        } catch (const std::exception& e) {
            // The run stays queued in the database; a restart picks it up again.
            std::cerr << "redhood-services: run " << id << " not verified yet: " << e.what() << std::endl;
        }
    }
}
