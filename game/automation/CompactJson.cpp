#include "automation/CompactJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0)
        n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        n = 4, cp = c & 0x07;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// text with each byte that does not begin a valid UTF-8 sequence replaced by U+FFFD: one
// replacement a byte, so a cut sequence of two bytes gives two.
std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = utf8Length(text, i); n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

template <class T>
std::string shortest(T x) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return ec == std::errc() ? std::string(buffer, end) : "null";
}

void write(const CompactJson::Document& node, std::string& out) {
    using Type = CompactJson::Document::value_t;
    switch (node.type()) {
        case Type::object: {
            out += '{';
            bool first = true;
            for (auto it = node.begin(); it != node.end(); ++it) {
                if (!first) out += ',';
                first = false;
                out += CompactJson::quote(it.key());
                out += ':';
                write(it.value(), out);
            }
            out += '}';
            break;
        }
        case Type::array: {
            out += '[';
            bool first = true;
            for (const auto& item : node) {
                if (!first) out += ',';
                first = false;
                write(item, out);
            }
            out += ']';
            break;
        }
        case Type::string:
            out += CompactJson::quote(node.get_ref<const std::string&>());
            break;
        case Type::number_float: {
            const double x = node.get<double>();
            out += std::isfinite(x) ? shortest(x) : "null";
            break;
        }
        default:  // null, booleans and whole numbers print alike in both
            out += node.dump();
    }
}

}  // namespace

CompactJson::Document CompactJson::number(float x) {
    if (!std::isfinite(x)) return nullptr;
    // The shortest text that reads back as the float also reads as a double, and no shorter
    // text lies as near that double: it prints again as the same digits.
    const std::string digits = shortest(x);
    double wide = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), wide);
    return wide;
}

CompactJson::Document CompactJson::number(double x) {
    if (!std::isfinite(x)) return nullptr;
    return x;
}

std::string CompactJson::text(const Document& document) {
    std::string out;
    write(document, out);
    return out;
}

std::string CompactJson::quote(std::string_view text) {
    const std::string escaped =
        Document(validUtf8(text)).dump(-1, ' ', false, Document::error_handler_t::replace);
    // DEL is a control character too; nlohmann leaves it raw. It is a byte of its own in valid
    // UTF-8, never part of a longer sequence.
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '\x7F')
            out += "\\u007f";
        else
            out += c;
    }
    return out;
}
