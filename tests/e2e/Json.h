/*
 * Turns one line of text into a tree of values by recursive descent. A small reader moves a single
 * cursor through the text and fills each node in place, calling itself for nested objects and
 * arrays, and the whole parse fails as soon as one part does. Lookups on the finished tree do not
 * fail: an absent member or item yields a shared null value, so a test can chain several lookups
 * and simply see an empty string, zero or false at the end.
 */
#pragma once
// Reads the game's one-line JSON dumps into a tree, strictly: the one JSON reader of every
// end-to-end test.

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The type says which of the other fields carries the value; the rest keep their defaults.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    /// A member; a null value when absent (or not an object).
    const Json& operator[](const std::string& key) const {
        // Static, so the returned reference stays valid after the call. find() is used because the
        // map's own operator[] would insert the missing key and cannot be called on a const map.
        static const Json none;
        const auto it = members.find(key);
        return it == members.end() ? none : it->second;
    }
    /// An item of an array; a null value past its end (or when not an array).
    const Json& operator[](std::size_t index) const {
        static const Json none;
        return index < items.size() ? items[index] : none;
    }
    bool isNull() const { return type == Type::Null; }
    // Tells a member that is present but null from one that is absent, which operator[] cannot.
    bool has(const std::string& key) const { return members.count(key) != 0; }
    /// The number rounded to the nearest integer (the dump's counts are whole).
    int integer() const { return static_cast<int>(std::lround(number)); }
    /// Whether an array holds this string.
    bool holds(const std::string& s) const {
        for (const Json& item : items)
            if (item.type == Type::String && item.text == s) return true;
        return false;
    }

    /// The whole text as one value; nullopt when it is not valid JSON.
    static std::optional<Json> parse(const std::string& s) {
        Reader r{s};
        Json v;
        if (!r.value(v, 0)) return std::nullopt;
        r.ws();
        // Only whitespace may follow the value, so "{} x" is refused although its beginning
        // parses.
        if (r.i != s.size()) return std::nullopt;
        return v;
    }

private:
    struct Reader {
        const std::string& s;
        std::size_t i = 0;

        void ws() {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        }
        // Moves the cursor only on a full match, so value() can try one word after another from
        // the same position. A tail shorter than the word just compares unequal.
        bool literal(const char* word) {
            const std::string w(word);
            if (s.compare(i, w.size(), w) != 0) return false;
            i += w.size();
            return true;
        }
        // Expects the cursor on the opening quote and leaves it just past the closing one; running
        // out of text first is a failure.
        bool string(std::string& out) {
            if (i >= s.size() || s[i] != '"') return false;
            for (++i; i < s.size(); ++i) {
                const char c = s[i];
                if (c == '"') {
                    ++i;
                    return true;
                }
                // JSON requires control characters inside strings to be escaped, so a raw newline
                // or tab ends the parse.
                if (static_cast<unsigned char>(c) < 0x20) return false;
                if (c != '\\') {
                    out += c;
                    continue;
                }
                if (++i >= s.size()) return false;
                switch (s[i]) {
                    case '"':
                        out += '"';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case '/':
                        out += '/';
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'u':
                        // The cursor is on the u here, and four hex digits must follow within the
                        // text. Adding 4 then stops on the last digit, and the loop's own
                        // increment steps past it.
                        if (i + 4 >= s.size()) return false;
                        for (std::size_t k = 1; k <= 4; ++k)
                            if (!std::isxdigit(static_cast<unsigned char>(s[i + k]))) return false;
                        out += '?';  // the tests never look inside escaped characters
                        i += 4;
                        break;
                    default:
                        return false;
                }
            }
            return false;
        }
        bool value(Json& v, int depth) {
            // The outermost value has depth 0, so depth 64 is still read and 65 is refused, which
            // bounds the recursion on deeply nested input.
            if (depth > 64) return false;
            ws();
            if (i >= s.size()) return false;
            const char c = s[i];
            if (c == '{') {
                v.type = Type::Object;
                ++i;
                ws();
                // The empty object is settled before the loop. Inside it a key is required each
                // time, so a trailing comma as in {"a":1,} fails.
                if (i < s.size() && s[i] == '}') return ++i, true;
                for (;;) {
                    ws();
                    std::string key;
                    if (!string(key)) return false;
                    ws();
                    if (i >= s.size() || s[i++] != ':') return false;
                    if (!value(v.members[key], depth + 1)) return false;
                    ws();
                    if (i < s.size() && s[i] == ',') {
                        ++i;
                        continue;
                    }
                    return i < s.size() && s[i++] == '}';
                }
            }
            if (c == '[') {
                v.type = Type::Array;
                ++i;
                ws();
                if (i < s.size() && s[i] == ']') return ++i, true;
                for (;;) {
                    // The item is added first and then filled in place. The reference stays good
                    // because the nested call only grows the new item's own containers.
                    v.items.emplace_back();
                    if (!value(v.items.back(), depth + 1)) return false;
                    ws();
                    if (i < s.size() && s[i] == ',') {
                        ++i;
                        continue;
                    }
                    return i < s.size() && s[i++] == ']';
                }
            }
            if (c == '"') {
                v.type = Type::String;
                return string(v.text);
            }
            if (literal("true")) return v.type = Type::Bool, v.boolean = true, true;
            // Only the type needs setting, as the flag is false by default; null below needs
            // nothing at all.
            if (literal("false")) return v.type = Type::Bool, true;
            if (literal("null")) return true;
            const char* begin = s.c_str() + i;
            char* end = nullptr;
            v.number = std::strtod(begin, &end);
            // No characters consumed means that no number starts here, which also catches any
            // unknown character. For "12," the cursor moves by 2 and stops on the comma.
            if (end == begin) return false;
            v.type = Type::Number;
            i += static_cast<std::size_t>(end - begin);
            return true;
        }
    };
};

}  // namespace e2e
