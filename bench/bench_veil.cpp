// The game's dimming veil (one dark colour at opacity 100 stretched over the whole screen, as
// the ultimate and the pause board show it) on SDL's software renderer at 607 x 918: what the
// engine's frame costs with it over the same frame without it, against SDL blending the same
// veil itself, as a texture of the screen's size (what the engine drew before) and as a
// rectangle filled by alpha. Thread CPU time, medians; no display needed (off-screen target).

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "SdlRenderer.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

constexpr int kWidth = 607, kHeight = 918;
constexpr float kDesignWidth = 750, kDesignHeight = 1134;
constexpr int kFrames = 200;
constexpr SDL_Color kVeil{12, 16, 32, 100};

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double medianMs(const std::function<void()>& frame) {
    for (int i = 0; i < 10; ++i) frame();
    std::vector<double> ms;
    for (int i = 0; i < kFrames; ++i) {
        const double t = threadMs();
        frame();
        ms.push_back(threadMs() - t);
    }
    std::nth_element(ms.begin(), ms.begin() + kFrames / 2, ms.end());
    return ms[kFrames / 2];
}

Sprite* cover(Scene* scene, Texture* t) {
    Sprite* s = Sprite::createWithTexture(t);
    s->setScale(kDesignWidth / static_cast<float>(t->width()),
                kDesignHeight / static_cast<float>(t->height()));
    s->setPosition(kDesignWidth / 2, kDesignHeight / 2);
    scene->addChild(s);
    return s;
}

}  // namespace

int main() {
    Log::setEcho(false);
    auto renderer = sdl::SdlRenderer::createOffscreen(kWidth, kHeight);
    if (!renderer) return 1;
    Runtime& rt = Runtime::instance();
    rt.reset();
    rt.setRenderer(renderer.get());
    View* view = rt.view() ? rt.view() : View::create("veil");
    view->setDesignResolution(kDesignWidth, kDesignHeight);
    view->setFrameSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});

    std::vector<std::uint8_t> px;
    for (int y = 0; y < 1134; ++y)
        for (int x = 0; x < 750; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(x / 3), static_cast<std::uint8_t>(y / 5),
                                 static_cast<std::uint8_t>((x ^ y) & 255), 255});
    Ptr<Texture> forest = renderer->createTexture(750, 1134, px.data());
    px.clear();
    for (int i = 0; i < 32 * 32; ++i) px.insert(px.end(), {kVeil.r, kVeil.g, kVeil.b, 255});
    Ptr<Texture> mask = renderer->createTexture(32, 32, px.data());
    Scene* scene = Scene::create();
    rt.runWithScene(scene);
    cover(scene, forest);
    Sprite* veil = cover(scene, mask);
    veil->setOpacity(kVeil.a);

    SDL_Renderer* sdl = renderer->sdl();
    const auto frame = [&] {
        rt.drawNow();
        SDL_RenderFlush(sdl);
    };
    const std::size_t before = renderer->ownBlends();
    const double withVeil = medianMs(frame);
    const bool own = renderer->ownBlends() > before;
    veil->setVisible(false);
    const double without = medianMs(frame);

    // SDL's own blending of the same veil over the same picture.
    SDL_Texture* sheet =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    std::vector<Uint32> veilPixels(
        static_cast<std::size_t>(kWidth) * kHeight,
        (Uint32{kVeil.a} << 24) | (Uint32{kVeil.r} << 16) | (Uint32{kVeil.g} << 8) | kVeil.b);
    SDL_UpdateTexture(sheet, nullptr, veilPixels.data(), kWidth * 4);
    SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_BLEND);
    const double sdlCopy = medianMs([&] {
        SDL_RenderCopy(sdl, sheet, nullptr, nullptr);
        SDL_RenderFlush(sdl);
    });
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, kVeil.r, kVeil.g, kVeil.b, kVeil.a);
    const double sdlFill = medianMs([&] {
        SDL_RenderFillRect(sdl, nullptr);
        SDL_RenderFlush(sdl);
    });
    SDL_DestroyTexture(sheet);

    std::printf(
        "The dimming veil over a %dx%d frame (software renderer, thread CPU, median of %d): the engine "
        "%.3f ms (%.3f with it, %.3f without; blended %s) against SDL blending it as a texture %.3f ms "
        "(before: 0.87), as a filled rectangle %.3f ms (before: 1.1)\n",
        kWidth, kHeight, kFrames, withVeil - without, withVeil, without, own ? "by the engine" : "by SDL",
        sdlCopy, sdlFill);
    rt.reset();
    forest.reset();
    mask.reset();
    rt.setRenderer(nullptr);
    return 0;
}
