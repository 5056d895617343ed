/*
 * Turns a finished game into a JSON report for the services client's queue. watch(), called before
 * each frame, builds the report when an end screen appears and holds it in pending_. submit()
 * queues it when the services signal submitted scores, and finish() does so for a report still
 * held at exit. begin() must come before the first end screen, since the report carries its
 * values.
 */
#include "automation/RunReporter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

#include <engine/Runtime.h>

#include "app/GameData.h"
#include "automation/StateDump.h"
#include "platform/ConnectedGameServices.h"

#ifndef REDHOOD_VERSION
#define REDHOOD_VERSION "0"
#endif

namespace {

std::string freshRunId() {
    // Unique per run, so a run sent twice (an answer lost on the way) counts once.
    static const char* digits = "0123456789abcdef";
    std::random_device device;
    std::string id = "run-";
    // The low four bits pick one hex digit, so 24 digits carry 96 random bits.
    for (int i = 0; i < 24; ++i) id += digits[device() & 15];
    return id;
}

}  // namespace

RunReporter::RunReporter(ConnectedGameServices& services, std::uint64_t seed)
    : services_(services), seed_(seed), recorder_(seed) {
    services_.onScoresSubmitted = [this] { submit(); };
}

void RunReporter::begin(std::int64_t hearts, bool videoAds) {
    hearts_ = hearts;
    videoAds_ = videoAds;
}

std::string RunReporter::body(const std::string& runId, int mode, std::uint64_t seed, std::int64_t hearts,
                              bool videoAds, const std::string& inputs, const std::int64_t claimed[4],
                              const std::vector<int>& achievements, bool final) {
    // Same order as the modes of the script's start command; the clamp turns 7 into "hard" and -1
    // into "easy".
    static const char* modes[] = {"easy", "medium", "hard"};
    nlohmann::json run = {
        {"run", runId},
        {"mode", modes[std::clamp(mode, 0, 2)]},
        {"seed", seed},
        {"version", REDHOOD_VERSION},
        {"hearts", hearts},
        {"videoAds", videoAds},
        {"inputs", inputs},
        {"claimed",
         {{"score", claimed[0]},
          {"perfect", claimed[1]},
          {"good", claimed[2]},
          {"miss", claimed[3]},
          {"achievements", achievements},
          {"final", final}}},
    };
    // Invalid UTF-8 in a string is replaced, where the default handler would throw.
    return run.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void RunReporter::watch() {
    const std::string kind = StateDump::sceneKind(engine::Runtime::instance().runningScene());
    const bool ended = kind == "gameover" || kind == "finish";
    // Only the first frame on an end screen counts; otherwise each later frame there would build
    // another report under a new id.
    if (ended && !ended_) {
        const std::int64_t claimed[4] = {GameData::totalScore, GameData::Perfect, GameData::Good,
                                         GameData::Miss};
        const auto& unlocks = services_.sessionUnlocks();
        pending_ = body(freshRunId(), GameData::Mode, seed_, hearts_, videoAds_,
                        recorder_.script(engine::Runtime::instance().frameCount()), claimed,
                        std::vector<int>(unlocks.begin(), unlocks.end()), kind == "finish");
    }
    ended_ = ended;
}

void RunReporter::submit() {
    // Emptied once queued, so finish() does not queue the same report again.
    if (!pending_) return;
    services_.client().queueRun(*pending_);
    pending_.reset();
}

void RunReporter::finish() {
    submit();
    services_.client().drain(std::chrono::seconds(5));
}
