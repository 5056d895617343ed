// The floor under the game's start-up: a bare SDL program that opens a window the size of the
// game's, makes a software renderer (no OpenGL loaded, as the game on a machine without a GPU),
// clears and presents once, and says how long after process start that was. It links SDL alone,
// so what the game takes beyond this is its own (its other libraries, pictures, sounds, scene).
//
// Process start is REDHOOD_BENCH_T0 (nanoseconds of the real-time clock, taken by the caller just
// before starting this program), as for bench_startup; without it the figure starts at main.
// Run it under a display (xvfb-run).

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace

int main(int, char**) {
    const double atMain = nowMs();
    const char* given = std::getenv("REDHOOD_BENCH_T0");
    const double start = given ? std::strtod(given, nullptr) * 1e-6 : atMain;
    // As the game does: the window's surface is drawn by the processor, without loading OpenGL
    // for it (that alone costs tens of milliseconds).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 607, 918, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bench_bare_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const double presented = nowMs() - start;
    std::printf("Bare SDL window: first frame presented at %.1f ms after process start (main at %.1f ms)%s\n",
                presented, atMain - start, given ? "" : " (from main: REDHOOD_BENCH_T0 not given)");
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
