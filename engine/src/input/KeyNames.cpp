/*
 * Turns a key's written name into a Key, ignoring letter case. The name is lower-cased once; a
 * single character is then mapped by its offset from the first letter or digit, and a longer name
 * is looked up in a small table. A name that matches nothing gives Key::Unknown.
 */
#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/Input.h"

namespace engine {

Key keyFromName(const std::string& name) {
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (n.size() == 1) {
        const char c = n[0];
        // Needs the letters of Key to be consecutive from Key::A: "c" gives Key::A + 2.
        if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
        if (c == ' ') return Key::Space;
        return Key::Unknown;
    }
    static const std::pair<const char*, Key> kNamed[] = {
        {"escape", Key::Escape}, {"esc", Key::Escape},   {"space", Key::Space},
        {"return", Key::Return}, {"enter", Key::Return}, {"backspace", Key::Backspace},
        {"f11", Key::F11},       {"up", Key::Up},        {"down", Key::Down},
        {"left", Key::Left},     {"right", Key::Right},
    };
    for (const auto& [text, key] : kNamed)
        if (n == text) return key;
    return Key::Unknown;
}

}  // namespace engine
