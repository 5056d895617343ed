/*
 * Starts the game in the constructor, runs it frame by frame and takes it down in the destructor.
 * The start-up returns early when a stage fails, so ok_ turns true only on its last line and
 * callers check it before stepping. The scene lookups keep nothing: they ask the runtime for the
 * running scene on each call, so a pointer is fetched again after a step.
 */
#include "GameSession.h"

#include <SDL.h>
#include <unistd.h>

#include <system_error>

#include "app/GameApplication.h"
#include "app/GameData.h"
#include "app/NativeEntry.h"
#include "automation/GameAssembly.h"
#include "automation/StateDump.h"
#include "hud/HUD.h"
#include "level/BaseGameScene.h"
#include "platform/HostActivity.h"

GameSession::GameSession(const SessionOptions& options) : autoplay_(options.autoplay) {
    // A fresh data folder per process: the saved best score and hearts start as on a new phone.
    dataDir_ = std::filesystem::temp_directory_path() / ("redhood-bench-" + std::to_string(getpid()));
    // The error-code overloads do not throw, and a failure here does not stop the start-up.
    // Removing first matters because process ids are reused: a killed run leaves its folder
    // behind.
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
    std::filesystem::create_directories(dataDir_, ec);
    engine::Log::setEcho(false);
    engine::Files::instance().setAssetRoot(REDHOOD_ASSET_DIR);
    engine::Files::instance().setWritablePath(dataDir_.string());

    host_ = std::make_unique<engine::sdl::DesktopHost>();
    installGameParts();
    GameApplication& app = nativeEntry(nullptr);
    engine::Random::seed(options.seed);
    app.initContextAttributes();
    GameApplication::ensureView();
    engine::sdl::DesktopOptions desktop;
    desktop.headless = !options.window;
    desktop.windowWidth = options.width;
    desktop.windowHeight = options.height;
    desktop.audio = options.window;
    // As the desktop entry: the game starts up, then the window opens.
    if (!host_->prepare(desktop)) return;
    // Comes after prepare, which turns drawing off for a headless host and would overwrite an
    // earlier setting.
    if (options.draw) engine::Runtime::instance().setDrawEnabled(true);
    HostActivity::instance().defineDesktopMethods();
    HostActivity::instance().exitHandler = [this] { host_->quit(); };
    if (options.beforeLaunch) options.beforeLaunch(*host_);
    if (!app.applicationDidFinishLaunching()) return;
    if (options.afterLaunch) options.afterLaunch();
    ok_ = host_->open();
}

GameSession::~GameSession() {
    HostActivity::instance().exitHandler = nullptr;
    engine::Runtime& rt = engine::Runtime::instance();
    // The host's destructor takes the renderer out of the runtime only if it is the host's own, so
    // one put in front would stay installed. After a failed prepare this is null.
    if (host_->renderer()) {
        rt.setRenderer(host_->renderer());
        rt.setAudio(host_->audio());
    }
    // Reset by hand because members outlive this body: the scenes must end before their data
    // folder is removed.
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void GameSession::startLevel(int level, int mode) {
    GameData::Level = level;
    GameData::Mode = mode;
    HUD::goToNextStage();
}

void GameSession::beforeStep() {
    if (autoplay_) bot_.beforeStep();
}

void GameSession::step() {
    beforeStep();
    engine::Runtime::instance().stepFrame();
}

bool GameSession::stepUntilPlaying(int number) {
    for (int i = 0; i < 60 * 60; ++i) {
        HUD* h = hud();
        if (h && GameData::Level == number && h->getPhase() == HUD::Phase::Playing &&
            !engine::Runtime::instance().isTransitioning())
            return true;
        const std::string kind = scene();
        // An end scene counts only when no fade is running, since a level just started from it may
        // still be fading in.
        if ((kind == "gameover" || kind == "finish") && !engine::Runtime::instance().isTransitioning())
            return false;
        step();
    }
    return false;
}

SDL_Renderer* GameSession::windowRenderer() {
    // Window ids count up from 1; the session opens one.
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetRenderer(window);
    return nullptr;
}

HUD* GameSession::hud() {
    engine::Scene* s = engine::Runtime::instance().runningScene();
    return s ? dynamic_cast<HUD*>(s->getChildByName(HUD::kName)) : nullptr;
}

BaseGameScene* GameSession::level() {
    return StateDump::levelOf(engine::Runtime::instance().runningScene());
}

std::string GameSession::scene() {
    return StateDump::sceneKind(engine::Runtime::instance().runningScene());
}
