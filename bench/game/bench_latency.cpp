// Input to judgement in a windowed run: hard-mode level 5 played by the bot in the game's own
// window loop (paced to the clock, every step drawn, software renderer; run under xvfb-run),
// while another thread clicks the first target at random moments through SDL's event queue,
// as the window system would. Each click's latency runs from its SDL event timestamp to the
// start of the frame that judges it (the runtime hands queued touches to their listeners
// first thing in a frame, and the target's listener runs the tap test there, before anything
// moves: tests/game/TapTimingTest). Prints the median and the worst case, in SDL's
// millisecond ticks and from a finer clock.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "GameSession.h"
#include "automation/HudProbe.h"
#include "hud/HUD.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClicks = 150;

struct Click {
    Uint32 ticks;  ///< the SDL event's timestamp
    Clock::time_point pushed;
};

std::mutex gMutex;
std::deque<Click> gPending;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

SDL_Event mouseButton(Uint32 type, Uint32 window, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.windowID = window;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

}  // namespace

// The renderer the game chose for its window.
const char* rendererName() {
    SDL_RendererInfo info{};
    SDL_Renderer* r = GameSession::windowRenderer();
    return r && SDL_GetRendererInfo(r, &info) == 0 ? info.name : "no";
}

int main() {
    SessionOptions options;
    options.window = true;
    GameSession session(options);
    if (!session.ok()) {
        std::fprintf(stderr, "bench_latency: no window (run under xvfb-run)\n");
        return 1;
    }
    GameSession::startLevel(5, 2);
    if (!session.stepUntilPlaying(5)) return 1;
    HUD* hud = GameSession::hud();
    const auto box = HudProbe::targetBox(*hud, 0);
    SDL_Renderer* shown = GameSession::windowRenderer();
    if (!box || !shown) return 1;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(shown, &w, &h);
    const engine::Size design = engine::Runtime::instance().getDesignSize();
    const int x = static_cast<int>(box->midX() * static_cast<float>(w) / design.width);
    const int y = static_cast<int>((design.height - box->midY()) * static_cast<float>(h) / design.height);
    const Uint32 window = SDL_GetWindowID(SDL_RenderGetWindow(shown));

    std::vector<double> ticksMs, fineMs;
    engine::Runtime::instance().setInputObserver([&](const engine::QueuedInput& in) {
        if (in.isKey || in.id != 0 || in.phase != engine::TouchPhase::Began) return;
        const Uint32 now = SDL_GetTicks();
        const Clock::time_point fine = Clock::now();
        std::lock_guard lock(gMutex);
        if (gPending.empty()) return;
        const Click c = gPending.front();
        gPending.pop_front();
        ticksMs.push_back(static_cast<double>(now - c.ticks));
        fineMs.push_back(std::chrono::duration<double, std::milli>(fine - c.pushed).count());
    });

    std::atomic<bool> done{false};
    std::thread clicker([&] {
        std::mt19937 random(1);
        std::uniform_int_distribution<int> gap(40, 90);
        for (int i = 0; i < kClicks && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
            SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, window, x, y);
            {
                std::lock_guard lock(gMutex);
                SDL_PushEvent(&down);  // stamps down.common.timestamp
                gPending.push_back({down.common.timestamp, Clock::now()});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random) / 3));
            SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, window, x, y);
            SDL_PushEvent(&up);
        }
    });

    std::uint64_t frames = 0;
    const Clock::time_point began = Clock::now();
    session.host().run([&](std::uint64_t) {
        ++frames;
        session.beforeStep();
        std::lock_guard lock(gMutex);
        return ticksMs.size() < static_cast<std::size_t>(kClicks) && GameSession::hud() == hud &&
               Clock::now() - began < std::chrono::seconds(60);
    });
    done = true;
    clicker.join();

    engine::Runtime::instance().setInputObserver({});
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();

    std::printf(
        "Input to judgement in a window (%s renderer, %dx%d), level 5 hard, %zu clicks judged (%zu "
        "not) "
        "over %.1f s (%llu frames stepped, %.1f a second)\n",
        rendererName(), w, h, ticksMs.size(), gPending.size(), seconds,
        static_cast<unsigned long long>(frames), static_cast<double>(frames) / seconds);
    std::printf(
        "  from the SDL event timestamp: median %.0f ms, worst %.0f ms (SDL ticks are whole milliseconds)\n",
        percentile(ticksMs, 0.5), ticksMs.empty() ? 0.0 : *std::max_element(ticksMs.begin(), ticksMs.end()));
    std::printf("  from the moment it was queued (finer clock): median %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                percentile(fineMs, 0.5), percentile(fineMs, 0.99),
                fineMs.empty() ? 0.0 : *std::max_element(fineMs.begin(), fineMs.end()));
    return ticksMs.empty() ? 1 : 0;
}
