/*
 * Brings the game up in a fixed order, then stops and restarts the frame loop as the host sends it
 * to the background and back. Start-up makes the view, registers the search folders before the
 * sheets are loaded, and opens the settings store before the saved values are read and the first
 * scene is built. Scenes, sounds and video call-backs are reached through GameParts, so only what
 * is installed by then takes effect.
 */
#include "app/GameApplication.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <engine/Files.h>
#include <engine/Settings.h>
#include <engine/SpriteFrameCache.h>

#include "app/GameData.h"
#include "app/GameParts.h"
#include "app/SavedDataNotice.h"
#include "characters/Helper.h"

namespace {

const std::vector<std::string> kSearchFolders = {"bat",    "bird",     "fox",      "item",
                                                 "number", "redhood",  "sister",   "tapstatus",
                                                 "wolf",   "bulleyes", "countdown"};

// Every sheet of the game, in loading order; "scorenumber" is found through the asset root.
const std::vector<std::pair<std::string, std::string>> kSheets = {
    {"fox.plist", "fox.png"},
    {"bird.plist", "bird.png"},
    {"bat.plist", "bat.png"},
    {"item.plist", "item.png"},
    {"number.plist", "number.png"},
    {"scorenumber.plist", "scorenumber.png"},
    {"redhood.plist", "redhood.png"},
    {"sister.plist", "sister.png"},
    {"tapstatus.plist", "tapstatus.png"},
    {"wolf.plist", "wolf.png"},
    {"bulleyes.plist", "bulleyes.png"},
    {"countdown.plist", "countdown.png"},
};

void openSettings() {
    const std::filesystem::path dir = engine::Files::instance().writablePath();
    engine::Settings::instance().open((dir / "settings.db").string());
}

}  // namespace

// Asks for 4 x 8 bits of colour and alpha, and 24 + 8 of depth and stencil: 64 bits a pixel.
void GameApplication::initContextAttributes() {
    engine::ContextAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    engine::View::setContextAttributes(attributes);
}

// Reads the view back from the runtime, so a repeated call returns the one already held.
engine::View* GameApplication::ensureView() {
    auto& runtime = engine::Runtime::instance();
    if (!runtime.view()) runtime.setView(engine::View::create(kViewName));
    return runtime.view();
}

bool GameApplication::applicationDidFinishLaunching() {
    auto& runtime = engine::Runtime::instance();
    engine::View* view = ensureView();
    runtime.setFrameInterval(1.0 / 60.0);
    view->setDesignResolution(kDesignWidth, kDesignHeight);
    // Has to precede the sheet loop, whose lists and textures are named without their folders.
    engine::Files::instance().setSearchPaths(kSearchFolders);
    // A missing sheet is logged by the cache; start-up goes on without it.
    for (const auto& [list, texture] : kSheets)
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile(list, texture);
    GameParts::call(GameParts::installed().preloadSounds);
    runtime.setNoticeFont("fonts/Marker Felt.ttf");  // what the host tells the player is in the game's hand
    // The store is opened first because the notice check and loadData() both depend on it;
    // loadData() in turn precedes the scene, which can then read the saved values from GameData.
    openSettings();
    SavedDataNotice::check();  // a damaged or unwritable store is told once, before the menu
    GameData::loadData();
    engine::Scene* first = createFirstScene();
    Helper::getInstance()->initOneSignal();
    GameParts::call(GameParts::installed().installVideoCallbacks);
    // With no menu installed the scene is null: nothing is run, yet the launch still reports
    // success.
    if (first) runtime.runWithScene(first);
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Runtime::instance().stopLoop();
    GameParts::call(GameParts::installed().pauseMusic);
}

// The resume part is called whether or not music played before, so that choice rests with the
// part.
void GameApplication::applicationWillEnterForeground() {
    engine::Runtime::instance().startLoop();
    GameParts::call(GameParts::installed().resumeMusic);
}

// The game opens on the main menu.
engine::Scene* GameApplication::createFirstScene() {
    return GameParts::build(GameParts::installed().menu);
}
