// The game logic of one frame, headless as `redhood --headless` runs it: hard mode, the bot
// playing, nothing drawn. BM_LevelFrame/N times the frames of level N in play (from the end of
// its countdown to the win); the level is started again, untimed, whenever it ends. The
// counter game_s_per_s is game seconds per second of this logic (1/60 s over the frame time).

#include <benchmark/benchmark.h>

#include <memory>

#include "GameSession.h"
#include "hud/HUD.h"

namespace {

GameSession& session() {
    static const std::unique_ptr<GameSession> s = std::make_unique<GameSession>(SessionOptions{});
    return *s;
}

bool playing(int level) {
    HUD* hud = GameSession::hud();
    return hud && hud->getPhase() == HUD::Phase::Playing && GameSession::level() &&
           !engine::Runtime::instance().isTransitioning() && level > 0;
}

void BM_LevelFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    GameSession& s = session();
    if (!s.ok()) {
        state.SkipWithError("the game did not start");
        return;
    }
    // A level ends by moving on (after a win, to the next level or the final screen): once that
    // has happened, the level is started again as a mode button starts it.
    // From an empty scene, so that nothing of a level left running (a win about to move on)
    // can follow.
    auto start = [&] {
        engine::Runtime::instance().replaceScene(engine::Scene::create());
        s.step();
        GameSession::startLevel(level, 2);
        return s.stepUntilPlaying(level);
    };
    auto restart = [&] {
        HUD* ended = GameSession::hud();
        for (int i = 0; i < 60 * 60; ++i) {
            if (GameSession::hud() != ended && !engine::Runtime::instance().isTransitioning()) break;
            s.step();
        }
        return start();
    };
    if (!start()) {
        state.SkipWithError("the level did not start");
        return;
    }
    for (auto _ : state) {
        s.step();
        if (!playing(level)) {
            state.PauseTiming();
            const bool again = restart();
            state.ResumeTiming();
            if (!again) {
                state.SkipWithError("the level did not start again");
                break;
            }
        }
    }
    state.counters["game_s_per_s"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_LevelFrame)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
