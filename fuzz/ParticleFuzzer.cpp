// The particle loader on arbitrary bytes: whatever the file says, the emitter runs a second
// of frames, stays within its particle cap and draws, without crashing, hanging or
// exhausting memory.

#include <cstdint>
#include <cstdlib>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

#include "FuzzScratch.h"

namespace {

constexpr std::uint8_t kSparkHeader[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                         'I',  'H', 'D', 'R', 0,    0,    0,    16,   0, 0, 0, 16};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setEcho(false);
    const FuzzScratch& scratch = FuzzScratch::instance();
    scratch.write("spark.png", kSparkHeader, sizeof kSparkHeader);
    engine::Files::instance().setAssetRoot(scratch.dir().string());
    engine::Files::instance().setSearchPaths({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzScratch::instance().write("effect.plist", data, size);
    engine::ParticleSystem::forgetParsedFiles();
    engine::Random::seed(7);
    engine::NullRenderer renderer;
    {
        engine::Ptr<engine::Node> parent = engine::Node::create();
        engine::Ptr<engine::ParticleSystem> system = engine::ParticleSystem::create("effect.plist");
        if (!system) std::abort();
        parent->addChild(system);
        system->setPosition({100, 200});
        system->setAutoRemoveOnFinish(true);
        for (int frame = 0; frame < 60; ++frame) {
            system->update(frame == 30 ? 0.5f : 1.0f / 60.0f);
            if (system->particleCount() > system->maxParticles()) std::abort();
            if (frame % 20 == 0) {
                engine::RenderQueue queue;
                parent->visit(queue, engine::Transform::identity(), 255, false);
                renderer.beginFrame({0, 0, 0, 255});
                queue.flush(renderer);
                renderer.endFrame();
            }
        }
        system->stopSystem();
        system->resetSystem();
        system->update(1.0f / 60.0f);
    }
    engine::TextureCache::instance().removeAll();
    engine::Ref::drainReleasePool();
    // Kept log lines would look like a leak to the fuzzer's per-input leak check.
    engine::Log::clear();
    return 0;
}
