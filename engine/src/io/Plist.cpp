/*
 * Reads XML property lists into PlistValue trees and gives typed access to them. readPlistFile
 * finds and loads the file, parsePlist checks the XML and its root element, and Converter walks
 * the elements recursively, building values through the static makers. Input that is missing,
 * unreadable or not a property list is logged and gives a null value. The accessors convert
 * between types where they can and otherwise return zero, false or something empty, so a caller
 * can read an absent or mistyped entry without checking first.
 */
#include "engine/Plist.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Plist";

// Deeper nesting than this is no real tool's output; refusing it keeps recursion bounded on
// hostile input.
constexpr int kMaxDepth = 256;

// Fallbacks the accessors return by reference when a value has another type or a key is absent;
// they are at namespace scope so that the reference outlives the call.
const PlistValue kNullValue;
const PlistValue::Array kEmptyArray;
const PlistValue::Dict kEmptyDict;
const std::vector<std::uint8_t> kEmptyBytes;

std::string_view trim(std::string_view s) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Locale-independent number parsing of the whole (trimmed) text; a leading '+' is allowed.
std::string_view numberText(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return s;
}

bool parseInt(std::string_view s, std::int64_t& out) {
    s = numberText(s);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up: "12px" and "3.5" fail here, as does a number too large for
    // 64 bits.
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseDouble(std::string_view s, double& out) {
    s = numberText(s);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Real to integer without undefined behaviour on NaN or out-of-range values.
std::int64_t toInt(double d) {
    if (std::isnan(d)) return 0;
    // As a double this literal rounds up to 2^63, one more than the largest int64, so the test has
    // to be >=: 2^63 itself must not reach the cast.
    constexpr double kMax = 9223372036854775807.0;
    if (d >= kMax) return std::numeric_limits<std::int64_t>::max();
    if (d <= -kMax) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::string formatDouble(double d) {
    char buf[64];
    // Writes the shortest text that reads back as the same double: 0.1 gives "0.1" and 3.0 gives
    // "3".
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    // The URL-safe alphabet is accepted as well, where - and _ take the places of + and /.
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Skips whitespace and stray characters, stops at padding; a dangling partial group is dropped.
std::vector<std::uint8_t> decodeBase64(std::string_view s) {
    std::vector<std::uint8_t> out;
    out.reserve(s.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        if (c == '=') break;
        const int d = base64Digit(c);
        if (d < 0) continue;
        // Six bits come in per digit and a byte goes out once eight are waiting. For "TQ==", T is
        // 19 and Q is 16, so acc is 1232 with 12 bits; shifted right by 4 that is 77, the letter
        // M, and the last 4 bits are dropped. Bits pushed out of the top of acc have already been
        // written.
        acc = (acc << 6) | static_cast<std::uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// All character data of an element (pcdata and CDATA pieces together).
std::string textOf(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

struct Converter {
    // Set once the limit is passed and never cleared. The null returned there would otherwise be
    // dropped like an unknown element, and the tree would come out silently cut short.
    bool tooDeep = false;

    // Null for elements that are not property-list values (they are skipped by the caller).
    PlistValue value(const pugi::xml_node& node, int depth) {
        if (depth > kMaxDepth) {
            tooDeep = true;
            return {};
        }
        const std::string_view name = node.name();
        if (name == "dict") return dict(node, depth);
        if (name == "array") {
            PlistValue::Array items;
            for (const pugi::xml_node& child : node.children()) {
                if (child.type() != pugi::node_element) continue;
                PlistValue v = value(child, depth + 1);
                // Skipped elements leave no gap, so later items move down one index.
                if (!v.isNull()) items.push_back(std::move(v));
            }
            return PlistValue::array(std::move(items));
        }
        if (name == "string") return PlistValue::string(textOf(node));
        if (name == "integer") {
            const std::string text = textOf(node);
            std::int64_t i = 0;
            if (parseInt(text, i)) return PlistValue::integer(i);
            // "3.0" or a number beyond 64 bits becomes a Real here; text that is no number at all
            // becomes 0.
            double d = 0;
            if (parseDouble(text, d)) return PlistValue::real(d);
            return PlistValue::integer(0);
        }
        if (name == "real") {
            double d = 0;
            if (!parseDouble(textOf(node), d)) d = 0;
            return PlistValue::real(d);
        }
        if (name == "true") return PlistValue::boolean(true);
        if (name == "false") return PlistValue::boolean(false);
        if (name == "date") return PlistValue::date(std::string(trim(textOf(node))));
        if (name == "data") return PlistValue::data(decodeBase64(textOf(node)));
        return {};
    }

    // Keys pair with the next value element; a key without one, or a value without a key, is
    // dropped; on a repeated key the last value wins.
    PlistValue dict(const pugi::xml_node& node, int depth) {
        PlistValue::Dict members;
        bool haveKey = false;
        std::string key;
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") == 0) {
                key = textOf(child);
                haveKey = true;
                continue;
            }
            if (!haveKey) continue;
            PlistValue v = value(child, depth + 1);
            if (!v.isNull()) members.insert_or_assign(key, std::move(v));
            // The key is used up even when its element gave null; otherwise the next value would
            // be stored under the wrong name. With key a, then an unknown element, then an
            // integer, the integer is dropped and a gets no member.
            haveKey = false;
        }
        return PlistValue::dict(std::move(members));
    }
};

}  // namespace

PlistValue PlistValue::boolean(bool b) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.b_ = b;
    return v;
}

PlistValue PlistValue::integer(std::int64_t i) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.i_ = i;
    return v;
}

PlistValue PlistValue::real(double d) {
    PlistValue v;
    v.type_ = Type::Real;
    v.d_ = d;
    return v;
}

PlistValue PlistValue::string(std::string s) {
    PlistValue v;
    v.type_ = Type::String;
    v.s_ = std::move(s);
    return v;
}

PlistValue PlistValue::date(std::string iso8601) {
    PlistValue v;
    v.type_ = Type::Date;
    v.s_ = std::move(iso8601);
    return v;
}

PlistValue PlistValue::data(std::vector<std::uint8_t> bytes) {
    PlistValue v;
    v.type_ = Type::Data;
    v.bytes_ = std::move(bytes);
    return v;
}

PlistValue PlistValue::array(Array a) {
    PlistValue v;
    v.type_ = Type::Array;
    // Held by shared_ptr, so copies of the value can share one array instead of duplicating the
    // tree.
    v.array_ = std::make_shared<Array>(std::move(a));
    return v;
}

PlistValue PlistValue::dict(Dict d) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::make_shared<Dict>(std::move(d));
    return v;
}

bool PlistValue::asBool() const {
    switch (type_) {
        case Type::Bool:
            return b_;
        case Type::Integer:
            return i_ != 0;
        case Type::Real:
            return d_ != 0;
        case Type::String: {
            const std::string_view s = trim(s_);
            if (equalsIgnoreCase(s, "true") || equalsIgnoreCase(s, "yes")) return true;
            double d = 0;
            // Other text is true only as a non-zero number: "1" and "0.5" are, "no" and "0" are
            // not.
            return parseDouble(s, d) && d != 0;
        }
        default:
            return false;
    }
}

std::int64_t PlistValue::asInt() const {
    switch (type_) {
        case Type::Bool:
            return b_ ? 1 : 0;
        case Type::Integer:
            return i_;
        case Type::Real:
            return toInt(d_);
        case Type::String: {
            std::int64_t i = 0;
            if (parseInt(s_, i)) return i;
            // "2.7" is no integer, so it is read as a real and cut towards zero to 2.
            double d = 0;
            return parseDouble(s_, d) ? toInt(d) : 0;
        }
        default:
            return 0;
    }
}

double PlistValue::asDouble() const {
    switch (type_) {
        case Type::Bool:
            return b_ ? 1 : 0;
        case Type::Integer:
            // Integers beyond 2^53 may be rounded to a nearby double.
            return static_cast<double>(i_);
        case Type::Real:
            return d_;
        case Type::String: {
            double d = 0;
            return parseDouble(s_, d) ? d : 0;
        }
        default:
            return 0;
    }
}

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::Bool:
            return b_ ? "true" : "false";
        case Type::Integer:
            return std::to_string(i_);
        case Type::Real:
            return formatDouble(d_);
        case Type::String:
        case Type::Date:
            return s_;
        default:
            return {};
    }
}

// The reference points into this value when it holds data, so it must not outlive the value.
const std::vector<std::uint8_t>& PlistValue::asData() const {
    return type_ == Type::Data ? bytes_ : kEmptyBytes;
}

const PlistValue::Array& PlistValue::asArray() const {
    return type_ == Type::Array && array_ ? *array_ : kEmptyArray;
}

const PlistValue::Dict& PlistValue::asDict() const {
    return type_ == Type::Dict && dict_ ? *dict_ : kEmptyDict;
}

// Can be used on a value of any type: a missing key, or a value that is no dict, gives kNullValue,
// so look-ups can be chained, as in v["a"]["b"], without a check at each step.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    const Dict& d = asDict();
    const auto it = d.find(key);
    return it == d.end() ? kNullValue : it->second;
}

bool PlistValue::has(const std::string& key) const {
    return asDict().count(key) != 0;
}

PlistValue parsePlist(std::string_view xml, const std::string& sourceName) {
    pugi::xml_document doc;
    // Keeps text made only of whitespace when it is an element's sole content, so a string of one
    // space is not read as empty; the whitespace between elements is still discarded.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), options);
    if (!result) {
        Log::warn(kTag, "%s is not a readable property list: %s at byte %lld", sourceName.c_str(),
                  result.description(), static_cast<long long>(result.offset));
        return {};
    }
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "plist") != 0) {
        Log::warn(kTag, "%s is not a property list: its root element is <%s>", sourceName.c_str(),
                  root.name());
        return {};
    }
    Converter converter;
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        PlistValue v = converter.value(child, 1);
        // Checked before v is looked at: a tree that is too deep is refused whole, not returned
        // with its deep branches missing.
        if (converter.tooDeep) {
            Log::warn(kTag, "%s nests deeper than %d levels", sourceName.c_str(), kMaxDepth);
            return {};
        }
        // The first value wins; elements after it are not converted.
        if (!v.isNull()) return v;
    }
    Log::warn(kTag, "%s holds no property-list value", sourceName.c_str());
    return {};
}

PlistValue readPlistFile(const std::string& name) {
    // Resolved first, so that a missing file and an unreadable one give different warnings and the
    // later messages carry the resolved path.
    const std::string path = Files::instance().fullPath(name);
    if (path.empty()) {
        Log::warn(kTag, "%s not found", name.c_str());
        return {};
    }
    const auto text = Files::instance().readText(path);
    if (!text) {
        Log::warn(kTag, "%s cannot be read", path.c_str());
        return {};
    }
    return parsePlist(*text, path);
}

}  // namespace engine
