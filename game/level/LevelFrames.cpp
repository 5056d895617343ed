/*
 * Spells out the frame names a level needs from short tables of prefixes and counts, then checks
 * them against the shared frame cache.
 */
#include "level/LevelFrames.h"

#include <engine/SpriteFrameCache.h>

namespace {

// Frames are numbered from 1 up to and including count, so {"fox_hurt_", 2} stands for
// fox_hurt_1.png and fox_hurt_2.png.
struct FrameRun {
    const char* prefix;
    int count;
};

// The walk (and hurt) frames each character cycles through.
constexpr FrameRun kWolf[] = {{"wolf_walk_", 4}};
constexpr FrameRun kLater[] = {{"wolf_walk_", 4}, {"fox_walk_", 6},  {"fox_hurt_", 2},
                               {"bat_walk_", 6},  {"bird_walk_", 8}, {"sister_walk_", 4}};
constexpr const char* kLaterStills[] = {"wolf_death.png",    "fox_death.png",    "bat_death.png",
                                        "bird_death.png",    "sister_death.png", "item_potion.png",
                                        "item_lightning.png"};

}  // namespace

std::vector<std::string> LevelFrames::needed(int level) {
    std::vector<std::string> names;
    // Generic because the two tables are arrays of different lengths; taking them by reference
    // keeps the length the loop needs.
    const auto add = [&names](const auto& runs) {
        for (const FrameRun& run : runs)
            for (int i = 1; i <= run.count; ++i) names.push_back(run.prefix + std::to_string(i) + ".png");
    };
    // Zero and negative levels count as level 1, which needs 5 names; any later level gets 30 walk
    // and hurt frames plus 7 stills, 37 in all.
    if (level <= 1) {
        add(kWolf);
        names.emplace_back("wolf_death.png");
        return names;
    }
    add(kLater);
    names.insert(names.end(), std::begin(kLaterStills), std::end(kLaterStills));
    return names;
}

std::size_t LevelFrames::report(int level) {
    auto& cache = engine::SpriteFrameCache::instance();
    std::size_t missing = 0;
    for (const std::string& name : needed(level))
        if (!cache.getSpriteFrameByName(name)) ++missing;
    return missing;
}
