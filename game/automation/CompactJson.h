#pragma once
// The text of the game's dump: an nlohmann::ordered_json document (keys in the order they were
// added) written on one line with no spaces. Strings are escaped by nlohmann once every byte
// that does not begin a valid UTF-8 sequence has become U+FFFD; DEL is escaped (\u007f) like
// the other control characters. Numbers read as their shortest exact form (std::to_chars):
// 0.1f is "0.1", 512.0f is "512", 1e5f is "1e+05". nlohmann prints a number its own way (a
// whole float as "512.0", and Grisu2's digits, which for about one float in a thousand are
// longer than the shortest or round a tie the other way), so this writer prints the numbers;
// a number that is not finite is null.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class CompactJson {
public:
    using Document = nlohmann::ordered_json;

    CompactJson() = delete;

    /// A float of the game as a JSON number: the double whose shortest text is the float's own
    /// (0.1f is kept as 0.1, not as 0.10000000149011612), so it prints as the float does.
    /// Null when it is not finite.
    static Document number(float x);
    /// null when x is not finite.
    static Document number(double x);

    /// The document on one line.
    static std::string text(const Document& document);
    /// text as a JSON string literal, quotes included.
    static std::string quote(std::string_view text);
};
