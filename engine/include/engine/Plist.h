#pragma once
// Property-list values and the XML reader: dict, array, string, integer, real, true/false,
// date, data. Read loosely, as real tools write them: integer and real are interchangeable,
// empty elements read 0 / "", unknown elements are skipped.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PlistValue {
public:
    enum class Type { Null, Bool, Integer, Real, String, Date, Data, Array, Dict };
    using Array = std::vector<PlistValue>;
    using Dict = std::map<std::string, PlistValue>;

    PlistValue() = default;
    static PlistValue boolean(bool b);
    static PlistValue integer(std::int64_t i);
    static PlistValue real(double d);
    static PlistValue string(std::string s);
    static PlistValue date(std::string iso8601);
    static PlistValue data(std::vector<std::uint8_t> bytes);
    static PlistValue array(Array a);
    static PlistValue dict(Dict d);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    /// Conversions never fail: numbers from strings ("12", "1.5"), bools from numbers and
    /// "true"/"false"; anything else reads false / 0 / "".
    bool asBool() const;
    std::int64_t asInt() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    std::string asString() const;
    /// The decoded bytes of a data element.
    const std::vector<std::uint8_t>& asData() const;
    /// Empty when not an array / dict.
    const Array& asArray() const;
    const Dict& asDict() const;
    /// Dict member, or a null value when absent or not a dict.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;

private:
    Type type_ = Type::Null;
    bool b_ = false;
    std::int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<Array> array_;
    std::shared_ptr<Dict> dict_;
};

/// Parses a property list from text. A malformed document gives a null value and one log
/// line naming sourceName.
PlistValue parsePlist(std::string_view xml, const std::string& sourceName);
/// Reads a file through the search folders; missing or malformed: null and one log line.
PlistValue readPlistFile(const std::string& name);

}  // namespace engine
