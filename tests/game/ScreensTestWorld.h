#pragma once
// A headless world for the screens: the HUD world (levels, HUD pictures, a recording
// game-services binding, a private settings store) plus every picture the menu, the overlays,
// the game-over and final screens and the popup show, at the sizes of the game's art, and a
// host that records message boxes and opened links.

#include <string>
#include <vector>

#include "HudTestWorld.h"
#include "platform/NativeCallbacks.h"
#include "screens/GameMenuScene.h"
#include "screens/MenuButton.h"

class RecordingHost : public engine::Host {
public:
    void messageBox(const std::string& text, const std::string& title) override {
        boxes.push_back(title + ": " + text);
    }
    bool openURL(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> boxes;
    std::vector<std::string> opened;
};

class ScreensTestWorld : public HudTestWorld {
protected:
    void SetUp() override {
        HudTestWorld::SetUp();
        engine::Runtime::instance().setHost(&recordingHost);
        const struct {
            const char* name;
            std::uint32_t w, h;
        } pictures[] = {
            {"slashscreen.png", 750, 1134}, {"load_bg.png", 750, 1134},      {"start_btn.png", 260, 100},
            {"easymode.png", 240, 80},      {"mediummode.png", 240, 80},     {"hardmode.png", 240, 80},
            {"musicon_btn.png", 70, 70},    {"musicoff_btn.png", 70, 70},    {"info_btn.png", 70, 70},
            {"help_btn.png", 70, 70},       {"leaderboard_btn.png", 55, 60}, {"achievements_btn.png", 55, 60},
            {"gameinfo.png", 750, 1134},    {"exit_btn.png", 120, 60},       {"info_dev.png", 600, 284},
            {"yes_btn.png", 60, 40},        {"no_btn.png", 60, 40},          {"warning.png", 600, 340},
            {"overBg.png", 750, 907},       {"rate_btn.png", 90, 22},        {"gameWin.png", 750, 1134},
            {"restart_btn.png", 50, 50},    {"menu_btn.png", 50, 50},
        };
        for (const auto& p : pictures) writePicture(p.name, p.w, p.h);
        GameData::isFirstTimeOpen = true;  // most tests look at a later menu, without the splash
    }

    /// Replaces the running scene with a new menu and lets the frame that shows it run.
    GameMenuScene* openMenu() {
        engine::Runtime::instance().replaceScene(GameMenuScene::createScene());
        step(1);
        return menuNow();
    }
    /// The menu's panel once shown (0.1 s after a later menu is built, then 0.5 s, then the pops).
    MenuButton* openShownMenu() {
        openMenu();
        stepSeconds(GameMenuScene::kLaterDelay + GameMenuScene::kShowDelay + 1.3);
        return panelNow();
    }

    static GameMenuScene* menuNow() {
        engine::Scene* s = running();
        return s ? dynamic_cast<GameMenuScene*>(s->getChildByName(GameMenuScene::kName)) : nullptr;
    }
    static MenuButton* panelNow() {
        GameMenuScene* menu = menuNow();
        return menu ? menu->getMenuButton() : nullptr;
    }
    /// Where a node's centre is on the screen.
    static engine::Vec2 onScreen(const engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    /// The names of the running scene's children.
    static bool sceneHas(const char* name) { return running() && running()->getChildByName(name); }

    RecordingHost recordingHost;
};
