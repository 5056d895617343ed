#pragma once
// The size of a PNG picture, read from its header without decoding it, and the largest picture
// the engine decodes: a 74-byte file may claim 65535 x 65535, which decoded is 16 GiB.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace engine {

/// Width and height from the file's IHDR chunk; nullopt when the file is missing, is not a
/// PNG, or gives an empty size or one past what PNG allows (2^31 - 1 a side).
std::optional<Size> pngSize(const std::string& path);
/// The same from a picture in memory.
std::optional<Size> pngSize(const std::uint8_t* bytes, std::size_t size);

/// Pictures larger than this on a side, or than kMaxPictureBytes decoded, are never decoded.
constexpr int kMaxPictureSide = 8192;
constexpr std::uint64_t kMaxPictureBytes = 64ull * 1024 * 1024;
bool isTooLargeToDecode(Size pixels);
/// "picture NAME is W x H pixels, larger than ... ; it is not decoded"
std::string tooLargeMessage(const std::string& name, Size pixels);

}  // namespace engine
