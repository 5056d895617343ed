#pragma once
// A small writer of compact JSON on one line. Strings are escaped (quotes, backslashes,
// control characters) and made valid UTF-8 (a broken byte becomes U+FFFD); numbers are
// written in their shortest exact form, and a number that is not finite is written as null.
// Commas and colons are placed by the writer; keys go inside objects only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool b);
    JsonWriter& value(int n) { return value(static_cast<std::int64_t>(n)); }
    JsonWriter& value(std::int64_t n);
    JsonWriter& value(std::uint64_t n);
    JsonWriter& value(float x);
    JsonWriter& value(double x);
    JsonWriter& null();

    const std::string& str() const { return out_; }

    /// text as a JSON string literal, quotes included.
    static std::string quote(std::string_view text);

private:
    void beforeValue();

    std::string out_;
    // One entry per open object or array: whether it has no element yet.
    std::vector<bool> empty_;
    bool afterKey_ = false;
};
