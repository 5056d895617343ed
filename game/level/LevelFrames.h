#pragma once
// The sprite frames a level's characters and items are drawn with. A level names every one it
// is missing as it loads (once per name, through the frame cache), rather than leaving the
// player in front of an empty path wondering; it then spawns what it can draw.

#include <string>
#include <vector>

class LevelFrames {
public:
    LevelFrames() = delete;

    /// Every frame a level uses: level 1 its wolves; later levels all characters and items.
    static std::vector<std::string> needed(int level);
    /// Looks each needed frame up (the cache logs a missing one once); returns how many are
    /// missing.
    static std::size_t report(int level);
};
