#include "render/PngSize.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

}  // namespace

// The signature, then the first chunk, which must be IHDR: its first eight bytes are the size.
std::optional<Size> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t w = bigEndian32(header + 16), h = bigEndian32(header + 20);
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return std::nullopt;
    return Size(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace engine
