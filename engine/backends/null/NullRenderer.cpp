#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/NullBackends.h"

namespace engine {

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

}  // namespace

// Only the size is needed headless: the PNG header's first chunk (IHDR) carries it, so the
// picture itself is never decoded.
Texture* NullRenderer::loadTexture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return nullptr;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return nullptr;
    const std::uint32_t w = bigEndian32(header + 16), h = bigEndian32(header + 20);
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return nullptr;
    return make<Texture>(static_cast<int>(w), static_cast<int>(h), path, nullptr, nullptr);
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
