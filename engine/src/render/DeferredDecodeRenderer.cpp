#include "render/DeferredDecodeRenderer.h"

#include <chrono>

#include "engine/Log.h"
#include "render/PngSize.h"

namespace engine {

/// What a deferred texture carries: its file and, once drawn, the decoded texture.
struct DeferredDecodeRenderer::Slot {
    std::string path;
    Ptr<Texture> decoded;
    bool tried = false;
    /// The renderer's registry; it outlives the renderer while textures remain.
    std::shared_ptr<Registry> registry;
};

DeferredDecodeRenderer::DeferredDecodeRenderer(Renderer& inner) : inner_(inner) {}

// Textures may outlive this renderer (a cache torn down late): they keep their slots but
// give their decoded pictures back now, while the renderer behind still exists.
DeferredDecodeRenderer::~DeferredDecodeRenderer() {
    for (Slot* slot : registry_->live) slot->decoded.reset();
    registry_->live.clear();
}

void DeferredDecodeRenderer::destroySlot(void* p) {
    std::unique_ptr<Slot> slot(static_cast<Slot*>(p));
    slot->registry->live.erase(slot.get());
}

Texture* DeferredDecodeRenderer::loadTexture(const std::string& path) {
    const std::optional<Size> size = pngSize(path);
    if (!size) return inner_.loadTexture(path);
    if (isTooLargeToDecode(*size)) return nullptr;  // the caller names it
    auto slot = std::make_unique<Slot>(Slot{path, {}, false, registry_});
    registry_->live.insert(slot.get());
    waiting_.push_back(slot.get());
    return make<Texture>(static_cast<int>(size->width), static_cast<int>(size->height), path, slot.release(),
                         &DeferredDecodeRenderer::destroySlot);
}

Texture* DeferredDecodeRenderer::createTexture(int width, int height, const std::uint8_t* rgba) {
    return inner_.createTexture(width, height, rgba);
}

Texture* DeferredDecodeRenderer::loadTextureFromMemory(const std::uint8_t* bytes, std::size_t size,
                                                       const std::string& name) {
    return inner_.loadTextureFromMemory(bytes, size, name);
}

Texture* DeferredDecodeRenderer::renderText(const std::string& fontPath, float size, const std::string& text,
                                            TextAlign align, float lineWidth) {
    return inner_.renderText(fontPath, size, text, align, lineWidth);
}

void DeferredDecodeRenderer::beginFrame(Color4B clear) {
    inner_.beginFrame(clear);
}

void DeferredDecodeRenderer::drawQuads(Texture* texture, BlendMode blend, const Quad* quads,
                                       std::size_t count) {
    auto* slot = texture ? static_cast<Slot*>(texture->handle()) : nullptr;
    if (!slot || !registry_->live.count(slot)) return inner_.drawQuads(texture, blend, quads, count);
    decode(*slot);
    if (slot->decoded) inner_.drawQuads(slot->decoded.get(), blend, quads, count);
}

void DeferredDecodeRenderer::decode(Slot& slot) {
    if (slot.tried) return;
    slot.tried = true;
    const auto start = std::chrono::steady_clock::now();
    slot.decoded = inner_.loadTexture(slot.path);
    decodeSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (slot.decoded)
        ++decoded_;
    else
        Log::error("render", "picture %s cannot be decoded; it shows nothing", slot.path.c_str());
}

void DeferredDecodeRenderer::endFrame() {
    inner_.endFrame();
    idleFrame();
}

void DeferredDecodeRenderer::idleFrame() {
    if (!decodeAhead_) return;
    while (nextWaiting_ < waiting_.size()) {
        Slot* slot = waiting_[nextWaiting_++];
        if (!registry_->live.count(slot) || slot->tried) continue;
        decode(*slot);
        break;
    }
    if (nextWaiting_ == waiting_.size()) {
        waiting_.clear();
        nextWaiting_ = 0;
    }
}

bool DeferredDecodeRenderer::saveScreenshot(const std::string& path) {
    return inner_.saveScreenshot(path);
}

std::size_t DeferredDecodeRenderer::drawCallsLastFrame() const {
    return inner_.drawCallsLastFrame();
}

}  // namespace engine
