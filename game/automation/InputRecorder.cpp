#include "automation/InputRecorder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Nine significant digits bring a float back exactly.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

constexpr std::array<const char*, 3> kModes = {"easy", "medium", "hard"};

}  // namespace

void InputRecorder::install() {
    engine::Runtime::instance().setInputObserver(
        [this](const engine::QueuedInput& input) { noteInput(input); });
}

void InputRecorder::uninstall() {
    engine::Runtime::instance().setInputObserver({});
}

std::string InputRecorder::keyName(engine::Key key) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"escape", "space", "return", "backspace", "f11",
                                        "up",     "down",  "left",   "right"};
        for (char c = 'a'; c <= 'z'; ++c) all.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) all.emplace_back(1, c);
        return all;
    }();
    for (const std::string& name : names)
        if (engine::keyFromName(name) == key) return name;
    return "";
}

void InputRecorder::noteStart(int level, int mode) {
    noteCommand("start " + std::to_string(level) + " " +
                kModes[static_cast<std::size_t>(std::clamp(mode, 0, 2))]);
}

void InputRecorder::noteCommand(const std::string& line) {
    const std::uint64_t next = engine::Runtime::instance().frameCount() + 1;
    // Ahead of the input that frame delivers: the input was queued around it and waits for
    // the frame either way.
    const auto at =
        std::find_if(entries_.begin(), entries_.end(), [next](const Entry& e) { return e.frame >= next; });
    entries_.insert(at, Entry{next, line});
}

void InputRecorder::noteCallback(const std::string& name) {
    const std::uint64_t frame = engine::Runtime::instance().frameCount();
    // Posted work runs after the frame's input, and a command noted for the next frame may
    // stand already: the call-back goes after everything of its own frame.
    const auto at =
        std::find_if(entries_.begin(), entries_.end(), [frame](const Entry& e) { return e.frame > frame; });
    entries_.insert(at, Entry{frame, "host " + name});
}

void InputRecorder::noteInput(const engine::QueuedInput& input) {
    const std::uint64_t frame = engine::Runtime::instance().frameCount();
    if (input.isKey) {
        // A replayed key is pressed and released at once; what the game does with a key
        // happens on the press.
        if (!input.pressed) return;
        const std::string name = keyName(input.key);
        if (!name.empty()) entries_.push_back({frame, "key " + name});
        return;
    }
    const char* verb = input.phase == engine::TouchPhase::Began   ? "down"
                       : input.phase == engine::TouchPhase::Moved ? "move"
                                                                  : "up";
    entries_.push_back({frame, std::string(verb) + " " + number(input.location.x) + " " +
                                   number(input.location.y) + " " + std::to_string(input.id)});
}

std::string InputRecorder::script(std::uint64_t lastFrame) const {
    std::ostringstream out;
    out << "seed " << seed_ << "\n";
    out << "replay\n";
    // Frames run so far in the replay; an entry of frame F is given before frame F runs.
    std::uint64_t ran = 0;
    for (const Entry& e : entries_) {
        if (e.frame > ran + 1) {
            out << "frames " << (e.frame - 1 - ran) << "\n";
            ran = e.frame - 1;
        }
        out << e.line << "\n";
    }
    if (lastFrame > ran) {
        out << "frames " << (lastFrame - ran) << "\n";
        out << "dump\n";
    } else if (entries_.empty() || entries_.back().line != "dump") {
        out << "dump\n";
    }
    return out.str();
}

bool InputRecorder::write(const std::string& file, std::uint64_t lastFrame, std::string& error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << script(lastFrame);
    out.close();
    if (!out) {
        error = "redhood: cannot write the record " + file;
        return false;
    }
    return true;
}
