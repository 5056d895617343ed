#pragma once
// Pictures embedded in data files: base64 text of gzip- or zlib-compressed image bytes, or of
// the image bytes themselves (a PNG). Decoding never trusts the input: bad text, a damaged
// stream or one that inflates past a sane size gives nothing.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class EmbeddedImage {
public:
    /// Largest picture accepted once inflated.
    static constexpr std::size_t kMaxBytes = 32u << 20;

    /// Why decoding gave nothing.
    enum class Failure { None, Empty, NotBase64, Damaged, TooLarge };

    /// base64 to bytes; whitespace is skipped, any other character outside the alphabet fails.
    static std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);
    /// gzip or zlib streams inflated; other bytes returned as they are.
    static std::optional<std::vector<std::uint8_t>> inflateIfCompressed(std::vector<std::uint8_t> bytes,
                                                                        Failure* why = nullptr);
    /// Both steps: the encoded image bytes, ready for an image decoder.
    static std::optional<std::vector<std::uint8_t>> decode(std::string_view base64, Failure* why = nullptr);
};

}  // namespace engine
