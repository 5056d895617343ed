// The frame-list loader on arbitrary bytes: a list that loads gives frames that sprites can
// show and draw; one that does not leaves the cache as it was. Nothing may crash or hang.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

#include "FuzzScratch.h"

namespace {

// The 24 bytes a size-only texture loader reads: the PNG signature and a 64 x 32 IHDR.
constexpr std::uint8_t kSheetHeader[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                         'I',  'H', 'D', 'R', 0,    0,    0,    64,   0, 0, 0, 32};

void showEveryFrame() {
    auto& cache = engine::SpriteFrameCache::instance();
    engine::NullRenderer renderer;
    engine::RenderQueue queue;
    for (const std::string& name : cache.frameNames()) {
        engine::Ptr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName(name);
        if (!sprite) std::abort();
        sprite->setPosition({375, 567});
        sprite->setRotation(30);
        sprite->setFlippedX(true);
        (void)sprite->getBoundingBox();
        sprite->visit(queue, engine::Transform::identity(), 255, false);
    }
    renderer.beginFrame({0, 0, 0, 255});
    queue.flush(renderer);
    renderer.endFrame();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setEcho(false);
    const FuzzScratch& scratch = FuzzScratch::instance();
    scratch.write("sheet.png", kSheetHeader, sizeof kSheetHeader);
    engine::Files::instance().setAssetRoot(scratch.dir().string());
    engine::Files::instance().setSearchPaths({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzScratch::instance().write("list.plist", data, size);
    auto& cache = engine::SpriteFrameCache::instance();
    // As start-up loads a sheet (list and texture named), then as a list naming its own texture.
    if (!cache.addSpriteFramesWithFile("list.plist", "sheet.png") && !cache.frameNames().empty())
        std::abort();
    showEveryFrame();
    cache.removeAll();
    cache.addSpriteFramesWithFile("list.plist");
    showEveryFrame();
    cache.removeAll();
    engine::TextureCache::instance().removeAll();
    engine::Ref::drainReleasePool();
    // Kept log lines would look like a leak to the fuzzer's per-input leak check.
    engine::Log::clear();
    return 0;
}
