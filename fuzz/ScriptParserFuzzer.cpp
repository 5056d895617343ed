// The script parser on arbitrary text, fed line by line as a script file is: each line is a
// command, nothing, or one error line naming "FILE:LINE"; parsed values stay in their ranges.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <engine/Engine.h>

#include "automation/ScriptParser.h"

namespace {

constexpr std::uint64_t kMostFrames = 24ull * 3600ull * 60ull;

void check(const ScriptCommand& c, int line) {
    using K = ScriptCommand::Kind;
    if (c.line != line) std::abort();
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) std::abort();
    if ((c.kind == K::Wait || c.kind == K::Frames) && c.count > kMostFrames) std::abort();
    if (c.kind == K::TapTarget && (c.id < 0 || c.id > 3)) std::abort();
    if ((c.kind == K::Down || c.kind == K::Move || c.kind == K::Up) && c.id < 0) std::abort();
    if (c.kind == K::Key && c.key == engine::Key::Unknown) std::abort();
    if (c.kind == K::Screenshot && c.text.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptParser parser("fuzz.script");
    for (int line = 1; !text.empty(); ++line) {
        const std::size_t end = text.find('\n');
        const std::string_view current = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto command = parser.feed(current);
        if (parser.failed()) {
            const std::string prefix = "fuzz.script:" + std::to_string(line) + ": ";
            const std::string& error = parser.error();
            if (command || !error.starts_with(prefix) || error.find('\n') != std::string::npos) std::abort();
            break;
        }
        if (command) check(*command, line);
    }
    return 0;
}
