#pragma once
// A headless world for the HUD tests: the level world (null backends, size-only frames and
// PNG headers in a private folder, whole 1/60 s frames) with every frame and picture the HUD
// and its views use, at the sizes the game's art has, a recording game-services binding and
// a private settings store. start() builds level 1 with its HUD as the menu's mode button
// would and waits out the fade.

#include <memory>
#include <string>
#include <typeinfo>

#include "LevelTestWorld.h"
#include "RecordingGameServices.h"
#include "characters/RedHood.h"
#include "hud/HUD.h"
#include "hud/UltimateView.h"
#include "level/BaseGameScene.h"
#include "level/GameLevel2Scene.h"
#include "platform/Platform.h"
#include "services/LanterraAudioPlayer.h"

class HudTestWorld : public LevelTestWorld {
protected:
    void SetUp() override {
        LevelTestWorld::SetUp();
        addCharacterFrames(150, 227);
        addFrame("redNu_1.png", 100, 340);
        addFrame("redNu_2.png", 100, 119);
        addFrame("redNu_3.png", 100, 119);
        for (int i = 1; i <= 4; ++i) addFrame("go_" + std::to_string(i) + ".png", 300, 300);
        for (int i = 0; i <= 9; ++i) {
            addFrame("number_" + std::to_string(i) + ".png", 30, 40);
            addFrame("score_number_" + std::to_string(i) + ".png", 20, 30);
        }
        for (int level = 1; level <= 5; ++level) {
            writeLevelPictures(level, 1701, 1701);
            writePicture("gameinfo_" + std::to_string(level) + ".png", 750, 1134);
        }
        const struct {
            const char* name;
            std::uint32_t w, h;
        } pictures[] = {
            {"bomb.png", 40, 40},         {"fever.png", 30, 20},        {"feverBgBar.png", 200, 16},
            {"feverBar.png", 150, 12},    {"blodBarBg.png", 400, 20},   {"blodBar.png", 400, 16},
            {"shan.png", 75, 113},        {"distanceBar.png", 20, 454}, {"redGirlHead.png", 40, 40},
            {"heart.png", 50, 44},        {"scoreMc.png", 60, 20},      {"combo.png", 120, 40},
            {"mask.png", 75, 113},        {"line.png", 10, 200},        {"pause_btn.png", 50, 50},
            {"pauseboard.png", 600, 220}, {"play_btn.png", 40, 40},     {"restart_btn.png", 40, 40},
            {"menu_btn.png", 40, 40},     {"complete.png", 400, 200},   {"gameOver.png", 400, 200},
        };
        for (const auto& p : pictures) writePicture(p.name, p.w, p.h);
        std::filesystem::create_directories(assets / "particle");
        writePicture("particle/spark.png", 8, 8);
        for (const char* name : {"particle/particle_touch.plist", "particle/particle_healing.plist"})
            writeBurst(name);

        auto fake = std::make_unique<RecordingGameServices>();
        services = fake.get();
        Platform::install(std::move(fake));
        engine::Settings::instance().open((assets / "settings.db").string());
        GameData::Heart = 1;
        LanterraAudioPlayer::getInstance()->stopBackgroundMusic();
    }

    /// Level GameData::Level with its HUD, shown through the fade, waiting for the first touch.
    void start() {
        HUD::goToNextStage();
        stepSeconds(HUD::kFade);
        step(1);
        ASSERT_NE(hudNow(), nullptr);
    }

    /// A small burst: 20 particles over 0.1 s, each living 0.5 s.
    void writeBurst(const std::string& name) const {
        std::ofstream out(assets / name);
        out << "<plist version=\"1.0\"><dict>"
               "<key>emitterType</key><integer>0</integer><key>maxParticles</key><integer>20</integer>"
               "<key>duration</key><real>0.1</real><key>particleLifespan</key><real>0.5</real>"
               "<key>speed</key><real>100</real><key>angleVariance</key><real>180</real>"
               "<key>startParticleSize</key><real>8</real><key>textureFileName</key><string>spark.png</"
               "string>"
               "</dict></plist>";
    }

    static engine::Scene* running() { return engine::Runtime::instance().runningScene(); }
    static HUD* hudNow() {
        engine::Scene* s = running();
        return s ? dynamic_cast<HUD*>(s->getChildByName(HUD::kName)) : nullptr;
    }
    static BaseGameScene* levelNow() {
        engine::Scene* s = running();
        return s ? dynamic_cast<BaseGameScene*>(s->getChildByName(BaseGameScene::kName)) : nullptr;
    }

    /// A tap (down, one frame, up) at a point in design units, as a finger gives it.
    static void tap(engine::Vec2 at, int id = 0) {
        auto& runtime = engine::Runtime::instance();
        runtime.queueTouch(engine::TouchPhase::Began, id, at);
        step(1);
        runtime.queueTouch(engine::TouchPhase::Ended, id, at);
        step(1);
    }
    /// A tap somewhere on the path, away from the targets and the pause button.
    static void tapScreen() { tap(engine::Vec2(375, 700)); }
    static void tapTarget(int i) {
        tap(hudNow()->getBulleyes()[static_cast<std::size_t>(i)]->getTargetCentre());
    }
    static void pressKey(engine::Key key) {
        auto& runtime = engine::Runtime::instance();
        runtime.queueKey(key, true);
        runtime.queueKey(key, false);
        step(1);
    }

    RecordingGameServices* services = nullptr;
};
