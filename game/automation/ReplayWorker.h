#pragma once
// --replay-worker: one process that plays runs one after another, each exactly as
// `redhood --headless --script` would in a fresh data folder, and answers with the dumps. The
// services server keeps a few of these instead of starting a process for every replay.
//
// One frame each way per run, on standard input and output:
//   in:  "replay HEARTS VIDEO_ADS BYTES\n" and then BYTES of script (VIDEO_ADS 1 or 0: the
//        rewarded-video stand-in on or off, as REDHOOD_VIDEO_ADS would set it)
//   out: "result STATUS BYTES\n" and then BYTES of what the script's dumps wrote
// STATUS is the exit status the headless process would have ended with: 0 the script ended
// or quit, 1 a command failed (or the game could not start), 2 a line the game does not
// accept. The end of the input ends the worker (status 0); a request it cannot read ends it
// with status 2 and no answer; a run that runs out of memory ends it with status 3.
//
// Each run starts from the state of a process that has just started: its data folder is new
// (a folder of its own under the worker's scratch folder, holding only the hearts the run
// starts with, removed after the run), and resetProcessState() runs after it. Nothing the
// game prints elsewhere reaches the answers: standard output is the protocol's alone.

#include <cstdint>
#include <string>

class ReplayWorker {
public:
    /// assets: the asset root; scratch: the folder the runs' data folders are made in ("":
    /// a new one in /dev/shm, else in the temporary folder). A folder the worker made itself
    /// is removed when it ends.
    ReplayWorker(std::string assets, std::string scratch);
    ~ReplayWorker();
    ReplayWorker(const ReplayWorker&) = delete;
    ReplayWorker& operator=(const ReplayWorker&) = delete;

    /// Serves runs from in until its end; returns the process's exit status.
    int serve(int in, int out);

    struct Result {
        int status = 0;
        std::string dumps;
    };
    /// One run: plays script with the hearts saved in its new data folder, then puts the
    /// process's state back as it was at start-up.
    Result play(const std::string& script, std::int64_t hearts, bool videoAds);

    /// The longest script a request may carry.
    static constexpr std::size_t kMaxScriptBytes = 16u << 20;

private:
    std::string assets_;
    std::string scratch_;
    bool ownScratch_ = false;
    std::uint64_t runs_ = 0;
};
