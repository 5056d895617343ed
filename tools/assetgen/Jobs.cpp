/*
 * Builds the list that pairs a job's name with the function that does its work and a rough cost.
 * The sheet entries are small lambdas that make the frames, taking the font from the Output where
 * the frames need it, and pass them to Output::sheet. The other entries name a function that takes
 * the Output itself, or wrap one to fix the level number.
 */
#include "Jobs.h"

#include "Characters.h"
#include "HudSheets.h"
#include "Scenery.h"
#include "Screens.h"
#include "Sounds.h"
#include "UiPictures.h"

namespace assetgen {

// The list is built on the first call and shared after that. C++ makes this start-up safe even
// when several threads call at once, and the reference stays good until the program ends.
const std::vector<Job>& jobs() {
    // An entry without a third value keeps Job's default weight of 1. The scorenumber entry passes
    // an empty directory, so its sheet lands in the asset root itself.
    static const std::vector<Job> all = {
        {"tune", makeTune, 20},
        {"effects", makeEffects, 3},
        {"wolf", [](Output& o) { o.sheet("wolf", "wolf", wolfFrames(), 2, "wolf"); }},
        {"fox", [](Output& o) { o.sheet("fox", "fox", foxFrames(), 2, "fox"); }},
        {"bat", [](Output& o) { o.sheet("bat", "bat", batFrames(), 2, "bat"); }},
        {"bird", [](Output& o) { o.sheet("bird", "bird", birdFrames(), 2, "bird"); }},
        {"sister", [](Output& o) { o.sheet("sister", "sister", sisterFrames(), 2, "sister"); }},
        {"redhood", [](Output& o) { o.sheet("redhood", "redhood", redhoodFrames(), 2, "redhood"); }},
        {"item", [](Output& o) { o.sheet("item", "item", itemFrames(), 2, "item"); }},
        {"number", [](Output& o) { o.sheet("number", "number", numberFrames(o.font()), 3, "number"); }},
        {"scorenumber",
         [](Output& o) { o.sheet("", "scorenumber", scoreNumberFrames(o.font()), 3, "scorenumber"); }},
        {"tapstatus",
         [](Output& o) { o.sheet("tapstatus", "tapstatus", tapStatusFrames(o.font()), 3, "tapstatus"); }},
        {"bulleyes", [](Output& o) { o.sheet("bulleyes", "bulleyes", bullseyeFrames(), 2, "bulleyes"); }},
        {"countdown",
         [](Output& o) { o.sheet("countdown", "countdown", countdownFrames(o.font()), 2, "countdown"); }},
        {"hud", makeHudPictures, 2},
        {"buttons", makeButtons},
        {"particles", makeParticleTextures},
        {"level1", [](Output& o) { makeLevelScenery(o, 1); }, 8},
        {"level2", [](Output& o) { makeLevelScenery(o, 2); }, 8},
        {"level3", [](Output& o) { makeLevelScenery(o, 3); }, 8},
        {"level4", [](Output& o) { makeLevelScenery(o, 4); }, 8},
        {"level5", [](Output& o) { makeLevelScenery(o, 5); }, 8},
        {"house", makeHouse, 2},
        {"menu", makeSplashAndMenu, 6},
        {"cards", makeHelpAndLevelCards, 10},
        {"ending", makeEndingAndBoards, 4},
    };
    return all;
}

}  // namespace assetgen
