// One headless frame of a busy scene: N sprites, each with an endless four-frame walk
// animation and a long move, as the level's characters have. Reported per node and frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/NullBackends.h"

using namespace engine;

namespace {

void buildScene(int count) {
    Runtime& rt = Runtime::instance();
    rt.reset();
    Scene* scene = Scene::create();
    rt.runWithScene(scene);
    Ptr<Texture> sheet = make<Texture>(256, 256, "sheet.png", nullptr, nullptr);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(
            SpriteFrame::create(sheet, Rect(64.0f * i, 0, 64, 64), i % 2 == 1, Vec2(), Size(64, 64)));
    Ptr<Animation> walk = Animation::create(frames, 0.1f);
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithSpriteFrame(frames[0]);
        const float x = static_cast<float>(i % 100) * 7.5f, y = static_cast<float>(i / 100 % 100) * 11.0f;
        s->setPosition(x, y);
        scene->addChild(s);
        s->runAction(RepeatForever::create(Animate::create(walk)));
        s->runAction(MoveTo::create(1.0e6f, Vec2(x, y - 1.0e6f)));
    }
    rt.stepFrame();
}

void run(benchmark::State& state, bool draw) {
    const int count = static_cast<int>(state.range(0));
    NullRenderer renderer;
    Runtime& rt = Runtime::instance();
    rt.setRenderer(draw ? &renderer : nullptr);
    buildScene(count);
    for (auto _ : state) rt.stepFrame();
    state.counters["per_node"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (draw && renderer.quadsLastFrame() != static_cast<std::size_t>(count))
        state.SkipWithError("quads missing");
    rt.setRenderer(nullptr);
    rt.reset();
}

// Actions, updates and the release pool, as headless runs step (nothing drawn).
void BM_Frame(benchmark::State& state) {
    run(state, false);
}
// The same with drawing: every sprite's quad through the render queue to the null renderer.
void BM_FrameDrawn(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameDrawn)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
