// Drawing a real game frame through the engine against the limit: the busiest frame of a
// hard-mode level 5 played by the bot (the frame with the most quads), drawn on the SDL
// software renderer at 750 x 1134, once through the engine (scene walk, render queue,
// batching, the SDL renderer's vertex layout) and once as bare SDL calls: the very
// SDL_RenderGeometry calls the engine made for that frame, recorded at the SDL boundary and
// replayed. Both ways alternate, frame for frame, in one process; the two pictures must be
// identical. Reports thread CPU time (median) and the ratio engine/raw.
//
// The busiest frame is found first in a child process that plays the level without drawing;
// the parent then plays the same seeded level to that frame.

#include <SDL.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "GameSession.h"
#include "SdlRenderer.h"
#include "engine/NullBackends.h"
#include "hud/HUD.h"

namespace {

using GeometryFn = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);

/// One SDL_RenderGeometry call as the engine made it, with the blend mode then in force.
struct GeometryCall {
    SDL_Texture* texture;
    SDL_BlendMode blend;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

bool gRecording = false;
std::vector<GeometryCall> gCalls;

GeometryFn realGeometry() {
    static const auto fn = reinterpret_cast<GeometryFn>(dlsym(RTLD_NEXT, "SDL_RenderGeometry"));
    return fn;
}

}  // namespace

// The engine's SDL renderer is linked into this program, so its calls come here first; they
// go on to SDL unchanged, and are recorded while asked.
extern "C" int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                  int numVertices, const int* indices, int numIndices) {
    if (gRecording) {
        GeometryCall call{texture, SDL_BLENDMODE_NONE, {vertices, vertices + numVertices}, {}};
        if (indices) call.indices.assign(indices, indices + numIndices);
        if (texture)
            SDL_GetTextureBlendMode(texture, &call.blend);
        else
            SDL_GetRenderDrawBlendMode(renderer, &call.blend);
        gCalls.push_back(std::move(call));
    }
    return realGeometry()(renderer, texture, vertices, numVertices, indices, numIndices);
}

namespace {

constexpr int kWidth = 750, kHeight = 1134;
constexpr int kRounds = 200;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Counts quads per frame without drawing anything.
class QuadCounter : public engine::NullRenderer {};

bool startLevelFive(GameSession& session) {
    if (!session.ok()) return false;
    GameSession::startLevel(5, 2);
    return session.stepUntilPlaying(5);
}

/// The frame number with the most quads while level 5 is played, or 0.
std::uint64_t findBusiestFrame() {
    QuadCounter counter;
    SessionOptions options;
    options.draw = true;
    options.beforeLaunch = [&counter](engine::sdl::DesktopHost&) {
        engine::Runtime::instance().setRenderer(&counter);
    };
    GameSession session(options);
    if (!startLevelFive(session)) return 0;
    engine::Runtime& rt = engine::Runtime::instance();
    HUD* hud = GameSession::hud();
    std::uint64_t best = 0;
    std::size_t most = 0;
    while (GameSession::hud() == hud && hud->getPhase() == HUD::Phase::Playing) {
        session.step();
        if (counter.quadsLastFrame() > most) {
            most = counter.quadsLastFrame();
            best = rt.frameCount();
        }
    }
    return best;
}

std::uint64_t busiestFrameInChild() {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const std::uint64_t frame = findBusiestFrame();
        const ssize_t written = write(fds[1], &frame, sizeof frame);
        _exit(written == sizeof frame ? 0 : 1);
    }
    close(fds[1]);
    std::uint64_t frame = 0;
    if (read(fds[0], &frame, sizeof frame) != sizeof frame) frame = 0;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return frame;
}

std::vector<std::uint8_t> readPixels(SDL_Renderer* r) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kWidth * 4);
    return px;
}

void drawRaw(SDL_Renderer* r) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const GeometryCall& c : gCalls) {
        if (c.texture)
            SDL_SetTextureBlendMode(c.texture, c.blend);
        else
            SDL_SetRenderDrawBlendMode(r, c.blend);
        realGeometry()(r, c.texture, c.vertices.data(), static_cast<int>(c.vertices.size()),
                       c.indices.empty() ? nullptr : c.indices.data(), static_cast<int>(c.indices.size()));
    }
    SDL_RenderFlush(r);
}

}  // namespace

int main() {
    const std::uint64_t busiest = busiestFrameInChild();
    if (busiest == 0) {
        std::fprintf(stderr, "bench_game_draw: level 5 could not be played\n");
        return 1;
    }
    auto renderer = engine::sdl::SdlRenderer::createOffscreen(kWidth, kHeight);
    if (!renderer) return 1;
    SessionOptions options;
    options.beforeLaunch = [&renderer](engine::sdl::DesktopHost&) {
        engine::Runtime::instance().setRenderer(renderer.get());
    };
    GameSession session(options);
    if (!startLevelFive(session)) return 1;
    engine::Runtime& rt = engine::Runtime::instance();
    while (rt.frameCount() < busiest) session.step();

    SDL_Renderer* sdl = renderer->sdl();
    gRecording = true;
    rt.drawNow();
    SDL_RenderFlush(sdl);
    gRecording = false;
    const std::size_t engineCalls = renderer->drawCallsLastFrame();
    const std::vector<std::uint8_t> enginePicture = readPixels(sdl);
    drawRaw(sdl);
    const bool same = readPixels(sdl) == enginePicture;
    std::size_t triangles = 0;
    for (const GeometryCall& c : gCalls)
        triangles += (c.indices.empty() ? c.vertices.size() : c.indices.size()) / 3;

    std::vector<double> engineTimes, rawTimes;
    for (int i = 0; i < kRounds; ++i) {
        double t = threadSeconds();
        rt.drawNow();
        SDL_RenderFlush(sdl);
        engineTimes.push_back(threadSeconds() - t);
        t = threadSeconds();
        drawRaw(sdl);
        rawTimes.push_back(threadSeconds() - t);
    }
    const double e = median(engineTimes) * 1e3, r = median(rawTimes) * 1e3;
    std::printf(
        "Real game frame (level 5 hard, seed 1, frame %llu, the one with the most quads): %zu engine "
        "draw calls, %zu SDL_RenderGeometry calls, %zu triangles, software renderer %dx%d\n",
        static_cast<unsigned long long>(busiest), engineCalls, gCalls.size(), triangles, kWidth, kHeight);
    std::printf(
        "  engine %.3f ms, raw SDL %.3f ms (thread CPU, median of %d each, alternating); engine/raw %.3f; "
        "pictures identical: %s\n",
        e, r, kRounds, e / r, same ? "yes" : "NO");
    return same ? 0 : 1;
}
