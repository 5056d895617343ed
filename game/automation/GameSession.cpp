/*
 * Ties one run together: construction installs the parts and enters the game, and openHost then
 * connects the host's events to the application. Scripts reach the same background and foreground
 * calls through scriptHooks, and both routes tell note_ before they act. The callbacks capture
 * this, so the session must outlive the host's and the runner's use of them.
 */
#include "automation/GameSession.h"

#include "app/GameApplication.h"
#include "app/GameData.h"
#include "app/NativeEntry.h"
#include "automation/GameAssembly.h"
#include "automation/HudProbe.h"
#include "hud/HUD.h"
#include "platform/HostActivity.h"

namespace {

// Runs from the constructor's initializer list because app_ is a reference. The parts go in before
// the native entry.
GameApplication& enterGame() {
    installGameParts();
    return nativeEntry(nullptr);
}

}  // namespace

GameSession::GameSession(Note note) : note_(std::move(note)), app_(enterGame()) {}

void GameSession::startLevel(int level, int mode) {
    GameData::Level = level;
    GameData::Mode = mode;
    HUD::goToNextStage();
}

ScriptRunner::Hooks GameSession::scriptHooks(std::function<void(int, int)> startLevel) {
    ScriptRunner::Hooks hooks;
    hooks.dump = [this] {
        note("dump");
        return dump_.capture();
    };
    hooks.screenshot = [this](const std::string& file) { return host_.screenshot(file); };
    hooks.enterBackground = [this] {
        note("background");
        app_.applicationDidEnterBackground();
    };
    hooks.enterForeground = [this] {
        note("foreground");
        app_.applicationWillEnterForeground();
    };
    hooks.targetCentre = HudProbe::targetCentre;
    hooks.startLevel = std::move(startLevel);
    // F11 is the one key handled here; the others are ignored.
    hooks.hostKey = [this](engine::Key key) {
        if (key == engine::Key::F11) host_.toggleFullscreen();
    };
    return hooks;
}

bool GameSession::openHost(const engine::sdl::DesktopOptions& desktop) {
    app_.initContextAttributes();
    GameApplication::ensureView();
    // On failure nothing below is connected, neither the host's events nor the exit handler.
    if (!host_.prepare(desktop)) return false;
    host_.onEnterBackground = [this] {
        note("background");
        app_.applicationDidEnterBackground();
    };
    host_.onEnterForeground = [this] {
        note("foreground");
        app_.applicationWillEnterForeground();
    };
    host_.onFocusLost = [this] { focus_.lost(); };
    host_.onFocusGained = [this] { focus_.gained(); };
    HostActivity::instance().defineDesktopMethods();
    HostActivity::instance().exitHandler = [this] { host_.quit(); };
    return true;
}
