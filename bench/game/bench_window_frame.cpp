// The cost of a frame in a window at the busiest moment of the game: hard-mode level 5 played
// by the bot, around the frame with the most characters on the path, with an ultimate running
// over it (its dimmed screen and falling streaks; the gauge is filled two seconds before) and
// the bot's taps throwing particle bursts. Run under a display (xvfb-run) with
// the renderer the game chooses (REDHOOD_RENDERER picks another). Each frame's logic (input, actions,
// updates, transitions, releases) and drawing (the scene into the window and presenting it)
// are timed apart in thread CPU time over the six seconds of the ultimate; prints the 50th
// and 99th percentiles, the worst, and the logic of the whole level for comparison.
//
// The busiest frame is found first in a child process that plays the level headless.

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "GameSession.h"
#include "app/GameData.h"
#include "hud/HUD.h"
#include "level/BaseGameScene.h"

namespace {

constexpr std::uint64_t kLead = 120;     // the gauge is filled this many frames before the peak
constexpr std::uint64_t kMeasure = 360;  // frames measured from there: the ultimate's six seconds
constexpr int kDrawsPerFrame = 3;        // each frame is drawn this often (drawing repeats exactly)

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

bool startLevelFive(GameSession& session) {
    if (!session.ok()) return false;
    GameSession::startLevel(5, 2);
    return session.stepUntilPlaying(5);
}

struct Peak {
    std::uint64_t frame = 0;
    std::uint64_t characters = 0;
};

/// The frame with the most characters on the path (the first such), headless.
Peak findPeak() {
    GameSession session(SessionOptions{});
    Peak peak;
    if (!startLevelFive(session)) return peak;
    HUD* hud = GameSession::hud();
    while (GameSession::hud() == hud && hud->getPhase() == HUD::Phase::Playing) {
        session.step();
        const BaseGameScene* level = GameSession::level();
        const std::uint64_t n = level ? level->characters.size() : 0;
        if (n > peak.characters) peak = {engine::Runtime::instance().frameCount(), n};
    }
    return peak;
}

Peak peakInChild() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const Peak p = findPeak();
        const ssize_t written = write(fds[1], &p, sizeof p);
        _exit(written == sizeof p ? 0 : 1);
    }
    close(fds[1]);
    Peak p;
    if (read(fds[0], &p, sizeof p) != sizeof p) p = {};
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return p;
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("  %-34s p50 %7.3f ms  p99 %7.3f ms  worst %7.3f ms  (%zu frames)\n", what,
                percentile(ms, 0.5), percentile(ms, 0.99),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()), ms.size());
}

}  // namespace

int main() {
    const Peak peak = peakInChild();
    if (peak.frame <= kLead) {
        std::fprintf(stderr, "bench_window_frame: level 5 could not be played\n");
        return 1;
    }
    SessionOptions options;
    options.window = true;
    GameSession session(options);
    if (!startLevelFive(session)) {
        std::fprintf(stderr, "bench_window_frame: no window (run under xvfb-run)\n");
        return 1;
    }
    SDL_Renderer* window = GameSession::windowRenderer();
    if (!window) return 1;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window, &info);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(window, &width, &height);

    engine::Runtime& rt = engine::Runtime::instance();
    // Frames before the six seconds are drawn as in play (pictures decoded, copies made where
    // the game makes them); in the six seconds drawing is timed apart.
    std::vector<double> levelLogic, logic, draw, total;
    std::size_t mostCalls = 0;
    bool ultimateSeen = false;
    HUD* hud = GameSession::hud();
    while (GameSession::hud() == hud && hud->getPhase() == HUD::Phase::Playing) {
        const std::uint64_t next = rt.frameCount() + 1;
        if (next == peak.frame - kLead) GameData::Fever = 50, rt.setDrawEnabled(false);
        double t = threadSeconds();
        session.step();
        const double stepped = (threadSeconds() - t) * 1e3;
        levelLogic.push_back(stepped);
        if (next < peak.frame - kLead) SDL_RenderPresent(window);
        if (next < peak.frame - kLead || next >= peak.frame - kLead + kMeasure) continue;
        // Drawing repeats exactly: each frame is drawn a few times for steadier figures.
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            t = threadSeconds();
            rt.drawNow();
            SDL_RenderPresent(window);
            draw.push_back((threadSeconds() - t) * 1e3);
        }
        logic.push_back(stepped);
        // As the frame is drawn once in play: its first drawing.
        total.push_back(stepped + draw[draw.size() - kDrawsPerFrame]);
        mostCalls = std::max(mostCalls, rt.renderer()->drawCallsLastFrame());
        ultimateSeen = ultimateSeen || GameData::ultimateEnable;
    }
    std::printf(
        "Frame cost in a window (%s renderer, %dx%d), level 5 hard, seed 1: %llu characters at frame %llu; "
        "ultimate %s; up to %zu draw calls\n",
        info.name, width, height, static_cast<unsigned long long>(peak.characters),
        static_cast<unsigned long long>(peak.frame), ultimateSeen ? "running" : "NOT running", mostCalls);
    report("logic, busiest six seconds", logic);
    report("drawing and present, same frames", draw);
    report("logic + drawing", total);
    report("logic, whole level", levelLogic);
    return ultimateSeen ? 0 : 1;
}
