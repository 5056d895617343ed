/*
 * Turns base64 text into bytes, then inflates them when they begin like a gzip or zlib stream and
 * passes them through unchanged otherwise. Each step can also be called alone, and nothing is kept
 * between calls. A failure comes back as nullopt, with its cause in the optional why.
 */
#include "EmbeddedImage.h"

#include <zlib.h>

#include <array>

namespace engine {
namespace {

// Characters outside the alphabet stay -1, which the decoder takes as a failure; 'A' gives 0 and
// '/' gives 63.
constexpr std::array<std::int8_t, 256> makeTable() {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}

constexpr auto kTable = makeTable();

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EmbeddedImage::decodeBase64(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        // The cast keeps the index within 0 to 255 where char is signed.
        const std::int8_t v = kTable[static_cast<unsigned char>(c)];
        // After the first '=' only whitespace or another '=' may follow.
        if (v < 0 || padded) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // One leftover character holds 6 bits, too few for a byte. Two hold 12, of which the top 8
    // count: "TQ" gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, 'M'.
    if (count == 1) return std::nullopt;
    if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> EmbeddedImage::inflateIfCompressed(std::vector<std::uint8_t> bytes,
                                                                            Failure* why) {
    if (why) *why = Failure::None;
    const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
    // A zlib header has method 8 in its low four bits and is a multiple of 31 as a big-endian
    // number: 0x789c is 30876, or 31 * 996. A PNG starts with 0x89, so it passes through.
    const bool zlib = bytes.size() >= 2 && (bytes[0] & 0x0f) == 8 && ((bytes[0] << 8) | bytes[1]) % 31 == 0;
    if (!gzip && !zlib) return bytes;

    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) {
        if (why) *why = Failure::Damaged;
        return std::nullopt;
    }  // 15 + 32: gzip or zlib header
    z.next_in = bytes.data();
    z.avail_in = static_cast<uInt>(bytes.size());
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 64 * 1024> chunk{};
    int rc = Z_OK;
    bool tooLarge = false;
    while (rc == Z_OK) {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        // Checked after each chunk, so the output passes the limit by at most 64 KiB. Overwriting
        // rc refuses even a stream that has just ended.
        if (out.size() > kMaxBytes) {
            tooLarge = true;
            rc = Z_MEM_ERROR;
        }
        // A full chunk may leave output pending in zlib, so spent input counts as damage only when
        // the chunk has room left.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_DATA_ERROR;  // truncated stream
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        if (why) *why = tooLarge ? Failure::TooLarge : Failure::Damaged;
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> EmbeddedImage::decode(std::string_view base64, Failure* why) {
    auto bytes = decodeBase64(base64);
    if (!bytes || bytes->empty()) {
        if (why) *why = bytes ? Failure::Empty : Failure::NotBase64;
        return std::nullopt;
    }
    return inflateIfCompressed(std::move(*bytes), why);
}

}  // namespace engine
