// Work that should not happen, counted (so immune to noise) over a whole hard-mode level 5
// played by the bot, headless, every frame drawn into a renderer that only records:
//  - draw calls per frame, one per run of quads with the same texture and blend mode, in the
//    busiest frame (most quads), with the runs of that frame;
//  - heap allocations per frame where nothing spawns or changes (no engine object made, no
//    input delivered);
//  - transforms recomputed and child lists re-sorted, in frames of play and in frames where
//    nothing moves (the level paused under its pause overlay).
// Prints a table; takes no options.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "GameSession.h"
#include "app/GameData.h"
#include "core/WorkCounters.h"
#include "engine/NullBackends.h"
#include "hud/HUD.h"
#include "level/BaseGameScene.h"

namespace {

std::atomic<std::uint64_t> gAllocations{0};

}  // namespace

// Every heap allocation of the process passes here. GCC takes the free() in the replaced
// operator delete for a mismatch with operator new once both are inlined; they are a pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using engine::WorkCounters;

// Draws nothing; keeps the last frame's runs (texture, blend, quads). It allocates nothing once
// its list has grown, so every allocation counted is the game's or the engine's.
class RunRecorder : public engine::NullRenderer {
public:
    struct Run {
        engine::Ptr<engine::Texture> texture;
        engine::BlendMode blend;
        std::size_t quads;
    };
    RunRecorder() { runs.reserve(256); }
    void beginFrame(engine::Color4B clear) override {
        NullRenderer::beginFrame(clear);
        runs.clear();
    }
    void drawQuads(engine::Texture* texture, engine::BlendMode blend, const engine::Quad* quads,
                   std::size_t count) override {
        NullRenderer::drawQuads(texture, blend, quads, count);
        runs.push_back({texture, blend, count});
    }
    static std::string nameOf(const engine::Texture* texture) {
        if (!texture) return "(untextured)";
        std::string name = texture->path().empty() ? "(text or pixels)" : texture->path();
        if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
        return name;
    }
    std::vector<Run> runs;
};

struct FrameWork {
    std::uint64_t allocations = 0, transforms = 0, sorts = 0, made = 0;
    std::size_t drawCalls = 0, quads = 0, characters = 0;
    bool input = false;
};

class Counter {
public:
    explicit Counter(RunRecorder& r) : recorder_(r) {
        engine::Runtime::instance().setInputObserver([this](const engine::QueuedInput&) { input_ = true; });
    }
    ~Counter() { engine::Runtime::instance().setInputObserver({}); }
    FrameWork step(GameSession& session) {
        WorkCounters& c = WorkCounters::instance();
        input_ = false;
        const std::uint64_t a = gAllocations.load(), t = c.transformsRecomputed, s = c.childSorts,
                            m = c.objectsMade.load();
        session.step();
        FrameWork w;
        w.allocations = gAllocations.load() - a;
        w.transforms = c.transformsRecomputed - t;
        w.sorts = c.childSorts - s;
        w.made = c.objectsMade.load() - m;
        w.drawCalls = recorder_.drawCallsLastFrame();
        w.quads = recorder_.quadsLastFrame();
        if (BaseGameScene* level = GameSession::level()) w.characters = level->characters.size();
        w.input = input_;
        return w;
    }

private:
    RunRecorder& recorder_;
    bool input_ = false;
};

const char* blendName(engine::BlendMode b) {
    return b == engine::BlendMode::Additive ? "additive" : "normal";
}

}  // namespace

int main() {
    RunRecorder recorder;
    SessionOptions options;
    options.draw = true;
    options.beforeLaunch = [&recorder](engine::sdl::DesktopHost&) {
        engine::Runtime::instance().setRenderer(&recorder);
    };
    GameSession session(options);
    if (!session.ok()) {
        std::fprintf(stderr, "bench_game_work: the game did not start\n");
        return 1;
    }
    GameSession::startLevel(5, 2);
    if (!session.stepUntilPlaying(5)) {
        std::fprintf(stderr, "bench_game_work: level 5 did not start\n");
        return 1;
    }

    Counter counter(recorder);
    std::vector<FrameWork> frames;
    FrameWork busiest, still;
    std::vector<RunRecorder::Run> busiestRuns;
    HUD* hud = GameSession::hud();
    while (GameSession::hud() == hud && hud->getPhase() == HUD::Phase::Playing) {
        if (frames.size() == 1200) {
            // Twenty seconds in, nothing moves for a while: the level, the HUD and all in them
            // are paused. The first frames settle what the pause itself changed.
            hud->pauseGame();
            for (int i = 0; i < 30; ++i) counter.step(session);
            for (int i = 0; i < 60; ++i) {
                const FrameWork w = counter.step(session);
                still.allocations += w.allocations;
                still.transforms += w.transforms;
                still.sorts += w.sorts;
                still.drawCalls = w.drawCalls;
            }
            hud->resumeGame();
        }
        const FrameWork w = counter.step(session);
        frames.push_back(w);
        if (w.quads > busiest.quads) {
            busiest = w;
            busiestRuns = recorder.runs;
        }
    }

    // Frames where nothing spawned or changed: no engine object made and no touch delivered.
    std::size_t quiet = 0, quietAllocating = 0;
    std::uint64_t quietAllocations = 0, quietMost = 0, transforms = 0, sorts = 0;
    for (const FrameWork& w : frames) {
        transforms += w.transforms;
        sorts += w.sorts;
        if (w.made != 0 || w.input) continue;
        ++quiet;
        quietAllocations += w.allocations;
        quietMost = std::max(quietMost, w.allocations);
        if (w.allocations) ++quietAllocating;
    }

    std::printf("Counted work, level 5 hard, seed 1, bot playing (%zu frames of play)\n", frames.size());
    std::printf("  busiest frame: %zu quads, %zu characters, %zu draw calls\n", busiest.quads,
                busiest.characters, busiest.drawCalls);
    std::printf("    runs (texture, blend, quads):");
    for (const RunRecorder::Run& r : busiestRuns)
        std::printf(" %s/%s/%zu", RunRecorder::nameOf(r.texture).c_str(), blendName(r.blend), r.quads);
    std::printf("\n");
    std::map<std::pair<const engine::Texture*, engine::BlendMode>, int> textures;
    for (const RunRecorder::Run& r : busiestRuns) textures[{r.texture.get(), r.blend}]++;
    std::printf("    distinct texture and blend pairs: %zu (the fewest calls any order could give)\n",
                textures.size());
    std::printf(
        "  frames where nothing spawns or changes: %zu; heap allocations in them: %llu in all, "
        "%zu frames allocating, at most %llu in one\n",
        quiet, static_cast<unsigned long long>(quietAllocations), quietAllocating,
        static_cast<unsigned long long>(quietMost));
    std::printf("  during play: %.1f transforms recomputed and %.2f child re-sorts per frame\n",
                static_cast<double>(transforms) / static_cast<double>(frames.size()),
                static_cast<double>(sorts) / static_cast<double>(frames.size()));

    std::printf(
        "  paused level, 60 frames: %llu transforms recomputed, %llu child re-sorts, %llu heap "
        "allocations (%zu draw calls a frame)\n",
        static_cast<unsigned long long>(still.transforms), static_cast<unsigned long long>(still.sorts),
        static_cast<unsigned long long>(still.allocations), still.drawCalls);
    return 0;
}
