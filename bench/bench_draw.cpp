// Drawing N sprites from one atlas, each moved every frame, on the SDL software renderer:
// through the engine (scene graph, per-sprite updates, render queue, batching, the SDL
// renderer) against a minimal loop that hands the same quads straight to SDL_RenderGeometry.
// Both run in one process, side by side; the ratio engine/raw is printed at the end.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SdlRenderer.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

constexpr int kAtlas = 256;  // 16 x 16 cells of 16 x 16 pixels
constexpr int kCell = 16;
constexpr int kFrames = (kAtlas / kCell) * (kAtlas / kCell);

std::vector<std::uint8_t> atlasPixels() {
    std::vector<std::uint8_t> px(kAtlas * kAtlas * 4);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * kAtlas + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>((x / kCell + y / kCell) * 8);
            p[3] = (x % kCell == 0 || y % kCell == 0) ? 0 : 255;  // a transparent seam per cell
        }
    return px;
}

// Where sprite i is in frame f: spread over the screen, drifting a little every frame.
Vec2 placeOf(int i, std::uint64_t f) {
    const float x = static_cast<float>((i * 37) % 734) + 8, y = static_cast<float>((i * 91) % 1118) + 8;
    const float step = static_cast<float>(f % 64);
    return {x + step * 0.25f, y - step * 0.5f};
}

// A sprite that moves itself every frame, as the game's characters do.
class Mover : public Sprite {
public:
    static Mover* create(SpriteFrame* frame, int index) {
        auto* m = make<Mover>();
        m->initWithSpriteFrame(frame);
        m->index_ = index;
        m->setPosition(placeOf(index, 0));
        return m;
    }
    void onEnter() override {
        Sprite::onEnter();
        scheduleUpdate();
    }
    void update(float) override { setPosition(placeOf(index_, ++frame_)); }

private:
    int index_ = 0;
    std::uint64_t frame_ = 0;
};

void BM_Engine(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto renderer = sdl::SdlRenderer::createOffscreen(750, 1134);
    Runtime& rt = Runtime::instance();
    rt.reset();
    rt.setRenderer(renderer.get());
    {
        const auto px = atlasPixels();
        Ptr<Texture> atlas = renderer->createTexture(kAtlas, kAtlas, px.data());
        std::vector<Ptr<SpriteFrame>> frames;
        for (int k = 0; k < kFrames; ++k)
            frames.emplace_back(SpriteFrame::create(
                atlas,
                Rect(static_cast<float>(k % 16 * kCell), static_cast<float>(k / 16 * kCell), kCell, kCell),
                false, Vec2(), Size(kCell, kCell)));
        Scene* scene = Scene::create();
        for (int i = 0; i < count; ++i)
            scene->addChild(Mover::create(frames[static_cast<std::size_t>(i % kFrames)], i));
        rt.runWithScene(scene);
        rt.setDrawEnabled(true);
        rt.stepFrame();
    }
    for (auto _ : state) rt.stepFrame();
    if (renderer->drawCallsLastFrame() != 1)
        state.SkipWithError("sprites of one atlas should make one draw call");
    rt.reset();
    rt.setRenderer(nullptr);
}

void BM_Raw(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 750, 1134, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    const auto px = atlasPixels();
    SDL_Texture* atlas =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kAtlas, kAtlas);
    SDL_UpdateTexture(atlas, nullptr, px.data(), kAtlas * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> vertices(static_cast<std::size_t>(count) * 4);
    std::vector<int> indices;
    for (int q = 0; q < count; ++q)
        for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(q * 4 + k);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < count; ++i) {
            const Vec2 p = placeOf(i, frame);
            const int k = i % kFrames;
            const float u0 = static_cast<float>(k % 16 * kCell) / kAtlas,
                        v0 = static_cast<float>(k / 16 * kCell) / kAtlas;
            const float u1 = u0 + static_cast<float>(kCell) / kAtlas,
                        v1 = v0 + static_cast<float>(kCell) / kAtlas;
            const float left = p.x - kCell / 2.0f, top = 1134 - (p.y + kCell / 2.0f);
            SDL_Vertex* v = &vertices[static_cast<std::size_t>(i) * 4];
            const SDL_Color white{255, 255, 255, 255};
            v[0] = {{left, top}, white, {u0, v0}};
            v[1] = {{left, top + kCell}, white, {u0, v1}};
            v[2] = {{left + kCell, top}, white, {u1, v0}};
            v[3] = {{left + kCell, top + kCell}, white, {u1, v1}};
        }
        SDL_RenderGeometry(r, atlas, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderFlush(r);
    }
    SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

// Prints the usual table, then engine/raw for each N (from the medians of the repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median && !run.error_occurred) times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* n : {"1000", "10000"}) {
            const std::string engine = std::string("BM_Engine/") + n + "/repeats:5/real_time";
            const std::string raw = std::string("BM_Raw/") + n + "/repeats:5/real_time";
            if (times_.count(engine) && times_.count(raw))
                std::printf("N = %5s: engine %.3f ms, raw %.3f ms, engine/raw %.3f\n", n, times_[engine],
                            times_[raw], times_[engine] / times_[raw]);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Side by side: each N's engine run right before its raw run, repeated, so that a busy
    // machine slows both alike.
    for (int n : {1000, 10000})
        for (auto [name, fn] : {std::pair{"BM_Engine", &BM_Engine}, std::pair{"BM_Raw", &BM_Raw}})
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
