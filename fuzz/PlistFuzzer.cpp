// The property-list reader on arbitrary bytes: it gives a value, or a null value and exactly
// one log line; every accessor of every value it gives answers without failing.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <engine/Engine.h>

namespace {

void walk(const engine::PlistValue& v) {
    (void)v.asBool();
    (void)v.asInt();
    (void)v.asString();
    (void)v.asFloat();
    if (v.type() == engine::PlistValue::Type::Integer && !std::isfinite(v.asDouble())) std::abort();
    (void)v.asData();
    for (const engine::PlistValue& item : v.asArray()) walk(item);
    for (const auto& [key, member] : v.asDict()) {
        if (!v.has(key)) std::abort();
        walk(member);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::uint64_t before = engine::Log::nextIndex();
    const engine::PlistValue value = engine::parsePlist(text, "fuzz.plist");
    if (value.isNull() && engine::Log::nextIndex() != before + 1) std::abort();
    walk(value);
    // Kept log lines would look like a leak to the fuzzer's per-input leak check.
    engine::Log::clear();
    return 0;
}
