// Every frame of a whole hard game in a window, as a player gets them: the menu stands for two
// seconds, then the bot plays from the first level to the final or game-over screen, and each frame is
// stepped, drawn and presented as the desktop loop does it (vsync off). Frames are timed on the wall clock
// (what the player sees) and in the thread's CPU time (what the game's own work cost, whatever else the
// machine runs); prints the percentiles, the worst frames and what the game was doing in each (the scene, the
// level, whether a scene was being replaced), and how many frames took over 50 ms. Run under a display
// (xvfb-run) with the renderer the game chooses (REDHOOD_RENDERER=gl forces OpenGL).
//
//   bench_window_game       the whole game
//   bench_window_game N     levels 1 to N

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "GameSession.h"
#include "app/GameData.h"
#include "audio/DeferredAudio.h"

namespace {

constexpr double kLongMs = 50;
constexpr std::uint64_t kMenuFrames = 120;
constexpr std::uint64_t kMostFrames = 60 * 60 * 30;  // half an hour of game time

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Frame {
    std::uint64_t number;
    double wall, cpu;
    std::string scene;
    int level;
    bool transition;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    // bench_window_game N: up to the end of level N only.
    const int lastLevel = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    SessionOptions options;
    options.window = true;
    options.width = 607;
    options.height = 918;
    GameSession session(options);
    SDL_Renderer* window = session.ok() ? GameSession::windowRenderer() : nullptr;
    if (!window) {
        std::fprintf(stderr, "bench_window_game: no window (run under xvfb-run)\n");
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window, &info);
    engine::Runtime& rt = engine::Runtime::instance();
    rt.setDrawEnabled(true);
    auto* sound = dynamic_cast<engine::DeferredAudio*>(session.host().audio());
    std::vector<Frame> frames;
    frames.reserve(16384);
    for (std::uint64_t i = 0; i < kMostFrames; ++i) {
        // The menu stands for two seconds (a player clicks START, then a mode), then hard.
        if (i == kMenuFrames) GameSession::startLevel(1, 2);
        const std::string kind = GameSession::scene();
        if ((kind == "gameover" || kind == "finish") && !rt.isTransitioning()) break;
        if (GameData::Level > lastLevel) break;
        const double w = wallMs(), c = threadMs();
        session.step();
        if (rt.lastFrameDrawn()) SDL_RenderPresent(window);  // as the desktop loop: a still frame is not
        // The sound opens once the first frame is shown, as the desktop loop opens it (not at the
        // first sound wanted, the countdown's, in the middle of a level).
        if (i == 0 && sound) sound->start();
        frames.push_back(
            {rt.frameCount(), wallMs() - w, threadMs() - c, kind, GameData::Level, rt.isTransitioning()});
    }
    std::vector<double> wall, cpu;
    std::size_t longFrames = 0, inLevels = 0;
    // The first frame is start-up's (its pictures decoded together, the sound opened after it;
    // section 4 measures it).
    if (!frames.empty()) frames.erase(frames.begin());
    for (const Frame& f : frames) {
        wall.push_back(f.wall);
        cpu.push_back(f.cpu);
        if (f.wall > kLongMs) ++longFrames, inLevels += f.scene == "level";
    }
    const std::string levels = lastLevel < 5 ? " levels 1 to " + std::to_string(lastLevel) : "";
    std::printf(
        "A whole hard game in a window (%s renderer, 607x918), the menu for 2 s, then the bot playing%s: %zu "
        "frames after the first, ended on %s\n",
        info.name, levels.c_str(), frames.size(), GameSession::scene().c_str());
    std::printf(
        "  wall clock: p50 %.2f ms  p99 %.2f ms  worst %.2f ms; CPU: p50 %.2f ms  p99 %.2f ms  worst %.2f "
        "ms\n",
        percentile(wall, 0.5), percentile(wall, 0.99),
        wall.empty() ? 0 : *std::max_element(wall.begin(), wall.end()), percentile(cpu, 0.5),
        percentile(cpu, 0.99), cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()));
    std::printf(
        "  frames over %.0f ms: %zu, %zu of them in a level (aim: none; before: a worst frame of 45-53 ms)\n",
        kLongMs, longFrames, inLevels);
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.wall > b.wall; });
    std::printf("  the longest:");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, frames.size()); ++i) {
        const Frame& f = frames[i];
        std::printf("%s frame %llu %.1f ms (CPU %.1f) in %s, level %d%s", i ? ";" : "",
                    static_cast<unsigned long long>(f.number), f.wall, f.cpu, f.scene.c_str(), f.level,
                    f.transition ? ", a scene being replaced" : "");
    }
    std::printf("\n");
    return 0;
}
