#include <cmath>
#include <fstream>

#include "engine/NullBackends.h"
#include "render/PngSize.h"

namespace engine {

// Only the size is needed headless: the PNG header carries it, so the picture itself is never
// decoded.
Texture* NullRenderer::loadTexture(const std::string& path) {
    const std::optional<Size> size = pngSize(path);
    if (!size || isTooLargeToDecode(*size)) return nullptr;
    return make<Texture>(static_cast<int>(size->width), static_cast<int>(size->height), path, nullptr,
                         nullptr);
}

Texture* NullRenderer::createTexture(int width, int height, const std::uint8_t*) {
    if (width <= 0 || height <= 0) return nullptr;
    return make<Texture>(width, height, std::string(), nullptr, nullptr);
}

// A size-only stand-in with the same estimate a label uses without a renderer.
Texture* NullRenderer::renderText(const std::string& fontPath, float size, const std::string& text, TextAlign,
                                  float lineWidth) {
    if (text.empty() || size <= 0 || !std::ifstream(fontPath, std::ios::binary)) return nullptr;
    float width = 0.55f * size * static_cast<float>(text.size());
    float lines = 1;
    if (lineWidth > 0 && width > lineWidth) {
        lines = std::ceil(width / lineWidth);
        width = lineWidth;
    }
    return make<Texture>(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(size * lines)),
                         std::string(), nullptr, nullptr);
}

void NullRenderer::beginFrame(Color4B) {
    calls_ = quads_ = lastCalls_ = lastQuads_ = 0;
}

void NullRenderer::drawQuads(Texture*, BlendMode, const Quad*, std::size_t count) {
    lastCalls_ = ++calls_;
    lastQuads_ = quads_ += count;
}

}  // namespace engine
