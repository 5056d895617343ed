/*
 * Reads a PNG's width and height from its first 24 bytes, so an oversized picture can be turned
 * down before it is decoded. Both pngSize overloads only gather those bytes; one shared check
 * judges them and gives nullopt when they do not hold a usable size. isTooLargeToDecode and
 * tooLargeMessage then work on the size alone.
 */
#include "render/PngSize.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    // Each byte is widened first: left alone it promotes to int, where 0x80 << 24 does not fit.
    // Bytes 00 00 02 00 give 512.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// 8 signature bytes, 4 of chunk length, 4 of chunk type, then 4 each for width and height.
constexpr std::size_t kHeaderBytes = 24;

// The signature, then the first chunk, which must be IHDR: its first eight bytes are the size.
std::optional<Size> sizeFromHeader(const unsigned char* header) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t w = bigEndian32(header + 16), h = bigEndian32(header + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return Size(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace

std::optional<Size> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[kHeaderBytes] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    return sizeFromHeader(header);
}

std::optional<Size> pngSize(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kHeaderBytes) return std::nullopt;
    return sizeFromHeader(bytes);
}

bool isTooLargeToDecode(Size pixels) {
    const double w = pixels.width, h = pixels.height;
    // Four bytes a pixel: 4096 x 4096 is exactly 64 MiB and still passes, 8192 x 2049 does not.
    return w > kMaxPictureSide || h > kMaxPictureSide || w * h * 4 > static_cast<double>(kMaxPictureBytes);
}

std::string tooLargeMessage(const std::string& name, Size pixels) {
    return "picture " + name + " is " + std::to_string(static_cast<long long>(pixels.width)) + " x " +
           std::to_string(static_cast<long long>(pixels.height)) + " pixels, larger than " +
           std::to_string(kMaxPictureSide) + " a side or " + std::to_string(kMaxPictureBytes >> 20) +
           " MiB decoded; it is not decoded";
}

}  // namespace engine
