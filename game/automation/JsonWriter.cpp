/*
 * Builds the text in out_ as the calls come, with no tree in between. Each value, key and opening
 * bracket first passes beforeValue, which uses empty_ and afterKey_ to decide on a comma. For
 * example beginObject, key a, value 1, key b, value 2, endObject gives {"a":1,"b":2}. The caller
 * must pair each end with its begin, since nesting is not checked.
 */
#include "automation/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) return 1;
    // The lead byte gives the length and the top bits, and each following byte adds six more. E2
    // 82 AC starts with n = 3 and cp = 2, then becomes 0x82 and finally 0x20AC.
    if ((c & 0xE0) == 0xC0)
        n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        n = 4, cp = c & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the text is refused before the loop reads past it.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // minimum is indexed by length: C0 80 decodes to 0, below the 0x80 a two-byte form needs, so
    // it is refused.
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// to_chars without a precision gives the shortest digits that read back as the same T, so a float
// must not be widened first: 0.1f gives 0.1, but as a double 0.10000000149011612.
template <class T>
std::string shortest(T x) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return ec == std::errc() ? std::string(buffer, end) : "null";
}

}  // namespace

std::string JsonWriter::quote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else if (const std::size_t n = utf8Length(text, i); n == 0) {
                    // Only one byte is skipped, so a stray E2 82 at the end becomes two
                    // replacement characters.
                    out += "\xEF\xBF\xBD";
                } else {
                    out.append(text.substr(i, n));
                    i += n;
                    // Skips the ++i below, as i already stands past the whole sequence.
                    continue;
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

// A value after a key takes no comma, because the key has already placed it. Outside any container
// nothing is separated, so two top-level values would run together.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!empty_.empty()) {
        if (!empty_.back()) out_ += ',';
        empty_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    empty_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    // The parent needs no update: beforeValue marked it as non-empty when this object was opened.
    empty_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    empty_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    empty_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ += quote(name);
    out_ += ':';
    // Stays set until the next value or opening bracket, so a key must be followed by one.
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    beforeValue();
    out_ += quote(text);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    beforeValue();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t n) {
    beforeValue();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t n) {
    beforeValue();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::value(float x) {
    beforeValue();
    // JSON has no NaN or infinity, and to_chars would write them as words.
    out_ += std::isfinite(x) ? shortest(x) : "null";
    return *this;
}

JsonWriter& JsonWriter::value(double x) {
    beforeValue();
    out_ += std::isfinite(x) ? shortest(x) : "null";
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    return *this;
}
