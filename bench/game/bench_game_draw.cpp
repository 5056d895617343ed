// Drawing a real game frame through the engine against the limit: the busiest frame of a
// hard-mode level 5 played by the bot (the frame with the most quads), drawn on the SDL
// software renderer at 750 x 1134.
//  - engine: the frame drawn as the game draws it, steadily (scene walk, render queue,
//    batching, the SDL renderer's layout; large pictures drawn scaled come from its copies);
//  - raw: the very SDL calls the engine made for that steady frame (SDL_RenderGeometry and
//    SDL_RenderCopy), recorded at the SDL boundary and replayed bare: the engine's overhead;
//  - raw geometry: the frame's quads as bare SDL_RenderGeometry calls with no copies (the
//    engine's first drawing of the frame, before it has any): what drawing the same quads
//    straight through SDL_RenderGeometry costs.
// The ways alternate, frame for frame, in one process. Reports thread CPU time (median), the
// ratios, and how alike the pictures are.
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
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "GameSession.h"
#include "SdlRenderer.h"
#include "engine/NullBackends.h"
#include "hud/HUD.h"

namespace {

using GeometryFn = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
using CopyFn = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
using CopyFFn = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
using CopyExFFn = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                          const SDL_FPoint*, SDL_RendererFlip);
using FlushFn = int (*)(SDL_Renderer*);

/// One SDL drawing call as the engine made it, with the blend mode then in force.
struct Call {
    bool copy;
    SDL_Texture* texture;
    SDL_BlendMode blend;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Rect at;
    /// A copy to a place in fractions of a pixel, tinted (the turned copies of particles).
    bool copyF = false;
    SDL_FRect atF{};
    SDL_Color tint{255, 255, 255, 255};
    /// A copy of part of the texture (a sprite at its own size), mirrored by flip.
    bool hasSource = false;
    SDL_Rect source{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    /// The engine flushed SDL's queue here: it blends a veil of one colour itself after that.
    bool flush = false;
};

std::vector<Call>* gRecording = nullptr;

GeometryFn realGeometry() {
    static const auto fn = reinterpret_cast<GeometryFn>(dlsym(RTLD_NEXT, "SDL_RenderGeometry"));
    return fn;
}

CopyFn realCopy() {
    static const auto fn = reinterpret_cast<CopyFn>(dlsym(RTLD_NEXT, "SDL_RenderCopy"));
    return fn;
}

CopyFFn realCopyF() {
    static const auto fn = reinterpret_cast<CopyFFn>(dlsym(RTLD_NEXT, "SDL_RenderCopyF"));
    return fn;
}

CopyExFFn realCopyExF() {
    static const auto fn = reinterpret_cast<CopyExFFn>(dlsym(RTLD_NEXT, "SDL_RenderCopyExF"));
    return fn;
}

FlushFn realFlush() {
    static const auto fn = reinterpret_cast<FlushFn>(dlsym(RTLD_NEXT, "SDL_RenderFlush"));
    return fn;
}

SDL_BlendMode blendOf(SDL_Renderer* renderer, SDL_Texture* texture) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (texture)
        SDL_GetTextureBlendMode(texture, &mode);
    else
        SDL_GetRenderDrawBlendMode(renderer, &mode);
    return mode;
}

}  // namespace

// The engine's SDL renderer is linked into this program, so its calls come here first; they
// go on to SDL unchanged, and are recorded while asked.
extern "C" int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                  int numVertices, const int* indices, int numIndices) {
    if (gRecording) {
        Call call{false, texture, blendOf(renderer, texture), {vertices, vertices + numVertices}, {}, {}};
        if (indices) call.indices.assign(indices, indices + numIndices);
        gRecording->push_back(std::move(call));
    }
    return realGeometry()(renderer, texture, vertices, numVertices, indices, numIndices);
}

extern "C" int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                              const SDL_Rect* at) {
    // The engine copies whole textures to a place (its scaled copies).
    if (gRecording && texture && !source && at)
        gRecording->push_back({true, texture, blendOf(renderer, texture), {}, {}, *at});
    return realCopy()(renderer, texture, source, at);
}

namespace {

void recordCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect* at,
                 SDL_RendererFlip flip) {
    if (!gRecording || !texture || !at) return;
    Call call{true, texture, blendOf(renderer, texture), {}, {}, {}};
    call.copyF = true;
    call.atF = *at;
    call.hasSource = source != nullptr;
    if (source) call.source = *source;
    call.flip = flip;
    SDL_GetTextureColorMod(texture, &call.tint.r, &call.tint.g, &call.tint.b);
    SDL_GetTextureAlphaMod(texture, &call.tint.a);
    gRecording->push_back(std::move(call));
}

}  // namespace

// Turned copies of particles (whole textures) and sprites at their own size (parts of one).
extern "C" int SDL_RenderCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                               const SDL_FRect* at) {
    recordCopyF(renderer, texture, source, at, SDL_FLIP_NONE);
    return realCopyF()(renderer, texture, source, at);
}

extern "C" int SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                                 const SDL_FRect* at, double angle, const SDL_FPoint* centre,
                                 SDL_RendererFlip flip) {
    recordCopyF(renderer, texture, source, at, flip);
    return realCopyExF()(renderer, texture, source, at, angle, centre, flip);
}

extern "C" int SDL_RenderFlush(SDL_Renderer* renderer) {
    if (gRecording) {
        Call call{false, nullptr, SDL_BLENDMODE_NONE, {}, {}, {}};
        call.flush = true;
        gRecording->push_back(std::move(call));
    }
    return realFlush()(renderer);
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

bool startLevelFive(GameSession& session) {
    if (!session.ok()) return false;
    GameSession::startLevel(5, 2);
    return session.stepUntilPlaying(5);
}

/// The frame number with the most quads while level 5 is played, or 0.
std::uint64_t findBusiestFrame() {
    engine::NullRenderer counter;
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

std::vector<Uint32> readPixels(SDL_Renderer* r) {
    std::vector<Uint32> px(static_cast<std::size_t>(kWidth) * kHeight);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kWidth * 4);
    return px;
}

/// The share of pixels whose channels all lie within 8 of the other picture's.
double alike(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    std::size_t close = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        bool near = true;
        for (int shift : {0, 8, 16})
            near = near && std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                                    static_cast<int>((b[i] >> shift) & 0xff)) <= 8;
        close += near;
    }
    return static_cast<double>(close) / static_cast<double>(a.size());
}

using OwnDrawing = engine::sdl::SdlRenderer::OwnDrawing;

/// SDL textures of the turned particle copies the engine added itself, for SDL to draw them.
std::map<SDL_Surface*, SDL_Texture*> gPictures;

SDL_Texture* pictureTexture(SDL_Renderer* r, const OwnDrawing& d) {
    SDL_Texture*& t = gPictures[d.picture];
    if (!t) {
        t = SDL_CreateTextureFromSurface(r, d.picture);
        SDL_SetTextureScaleMode(t, d.scaleMode);
    }
    return t;
}

// What the engine drew into the output itself (right after one of its flushes), drawn by SDL
// as it drew it before: the veil's scaled copy blended, a particle's turned copy added, a
// particle's triangle filled, a sprite's scaled copy blended.
void replayOwn(SDL_Renderer* r, const OwnDrawing& d) {
    switch (d.kind) {
        case OwnDrawing::Kind::Veil:
            SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
            realCopy()(r, d.texture, nullptr, &d.at);
            break;
        case OwnDrawing::Kind::Add: {
            SDL_Texture* t = pictureTexture(r, d);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
            SDL_SetTextureColorMod(t, d.colour.r, d.colour.g, d.colour.b);
            SDL_SetTextureAlphaMod(t, d.colour.a);
            realCopyF()(r, t, nullptr, &d.atF);
            break;
        }
        case OwnDrawing::Kind::Copy:
            SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(d.texture, d.colour.r, d.colour.g, d.colour.b);
            SDL_SetTextureAlphaMod(d.texture, d.colour.a);
            realCopyF()(r, d.texture, &d.source, &d.atF);
            break;
        case OwnDrawing::Kind::Fill:
            SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_ADD);
            realGeometry()(r, d.texture, d.triangle, 3, nullptr, 0);
            break;
    }
}

// The calls replayed bare; where the engine drew into the output itself (after a flush), SDL
// draws that as it did before.
void replay(SDL_Renderer* r, const std::vector<Call>& calls, const std::vector<OwnDrawing>& own = {}) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    std::size_t flushes = 0, next = 0;
    for (const Call& c : calls) {
        if (c.flush) {
            ++flushes;
            for (; next < own.size() && own[next].flush == flushes; ++next) replayOwn(r, own[next]);
            continue;
        }
        if (c.texture)
            SDL_SetTextureBlendMode(c.texture, c.blend);
        else
            SDL_SetRenderDrawBlendMode(r, c.blend);
        if (c.copyF) {
            SDL_SetTextureColorMod(c.texture, c.tint.r, c.tint.g, c.tint.b);
            SDL_SetTextureAlphaMod(c.texture, c.tint.a);
            const SDL_Rect* source = c.hasSource ? &c.source : nullptr;
            if (c.flip == SDL_FLIP_NONE)
                realCopyF()(r, c.texture, source, &c.atF);
            else
                realCopyExF()(r, c.texture, source, &c.atF, 0, nullptr, c.flip);
        } else if (c.copy) {
            realCopy()(r, c.texture, nullptr, &c.at);
        } else
            realGeometry()(r, c.texture, c.vertices.data(), static_cast<int>(c.vertices.size()),
                           c.indices.empty() ? nullptr : c.indices.data(),
                           static_cast<int>(c.indices.size()));
    }
    realFlush()(r);
}

/// The drawing calls among those recorded (not the flushes).
std::size_t drawing(const std::vector<Call>& calls) {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [](const Call& c) { return !c.flush; }));
}

/// The largest difference of any channel between the pictures.
int worstDifference(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                                             static_cast<int>((b[i] >> shift) & 0xff)));
    return worst;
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
    const auto engineFrame = [&] {
        rt.drawNow();
        SDL_RenderFlush(sdl);
    };
    // The first drawing of the frame has no scaled copies yet: its calls are the bare geometry
    // (and the turned copies of the particles, made at first use).
    std::vector<Call> geometry, steady;
    gRecording = &geometry;
    engineFrame();
    gRecording = nullptr;
    const std::vector<OwnDrawing> ownFirst = renderer->ownDrawingsLastFrame();
    for (int i = 0; i < 3; ++i) engineFrame();
    gRecording = &steady;
    engineFrame();
    gRecording = nullptr;
    const std::size_t engineCalls = renderer->drawCallsLastFrame();
    const std::vector<OwnDrawing> own = renderer->ownDrawingsLastFrame();
    const auto veils = std::count_if(own.begin(), own.end(),
                                     [](const OwnDrawing& d) { return d.kind == OwnDrawing::Kind::Veil; });
    const auto sprites = std::count_if(own.begin(), own.end(),
                                       [](const OwnDrawing& d) { return d.kind == OwnDrawing::Kind::Copy; });
    const auto particles = static_cast<long long>(own.size()) - veils - sprites;
    const std::vector<Uint32> enginePicture = readPixels(sdl);
    replay(sdl, steady, own);
    const int difference = worstDifference(readPixels(sdl), enginePicture);
    // The veil blended by the engine may differ from SDL's blending by a level or two (the
    // particles it adds itself are the very pixels SDL adds).
    const bool same = difference <= 2;
    replay(sdl, geometry, ownFirst);
    const double geometryAlike = alike(readPixels(sdl), enginePicture);
    const auto copies = std::count_if(steady.begin(), steady.end(), [](const Call& c) { return c.copy; });
    const auto copiesF =
        std::count_if(geometry.begin(), geometry.end(), [](const Call& c) { return c.copyF; });

    std::vector<double> engineTimes, rawTimes, geometryTimes;
    for (int i = 0; i < kRounds; ++i) {
        double t = threadSeconds();
        engineFrame();
        engineTimes.push_back(threadSeconds() - t);
        t = threadSeconds();
        replay(sdl, steady, own);
        rawTimes.push_back(threadSeconds() - t);
        t = threadSeconds();
        replay(sdl, geometry, ownFirst);
        geometryTimes.push_back(threadSeconds() - t);
    }
    const double e = median(engineTimes) * 1e3, r = median(rawTimes) * 1e3, g = median(geometryTimes) * 1e3;
    std::printf(
        "Real game frame (level 5 hard, seed 1, frame %llu, the one with the most quads): %zu engine draw "
        "calls, software renderer %dx%d; thread CPU, median of %d each, the three ways alternating\n",
        static_cast<unsigned long long>(busiest), engineCalls, kWidth, kHeight, kRounds);
    std::printf(
        "  engine %.3f ms; its %zu SDL calls (%lld copies), %lld veils and %lld scaled sprites it blends and "
        "%lld particle copies and triangles it adds itself, replayed bare (those drawn by SDL) %.3f ms: "
        "engine/raw %.3f, pictures %s (worst difference %d/255)\n",
        e, drawing(steady), static_cast<long long>(copies), static_cast<long long>(veils),
        static_cast<long long>(sprites), particles, r, e / r,
        difference == 0 ? "identical"
        : same          ? "alike"
                        : "NOT alike",
        difference);
    std::printf(
        "  the same quads as %zu bare SDL_RenderGeometry calls (%lld of them copies) and the %zu particle "
        "copies "
        "and triangles, drawn by SDL %.3f ms: engine/raw %.3f, %.1f %% of pixels within 8 levels\n",
        drawing(geometry), static_cast<long long>(copiesF), ownFirst.size(), g, e / g, geometryAlike * 100);
    return same ? 0 : 1;
}
