#pragma once
// A small world for the later levels and their items: a headless runtime, size-only
// pictures for the map (every background exactly H high, so M = 2 H), sprite frames for
// every character and both items, recording game services, and the four lanes the HUD would
// hand over. Each test gets its own picture folder.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

#include "GameTest.h"
#include "RecordingGameServices.h"
#include "app/GameData.h"
#include "level/BaseGameScene.h"
#include "level/GameLevel2Scene.h"
#include "level/GameLevel3Scene.h"
#include "level/GameLevel4Scene.h"
#include "level/GameLevel5Scene.h"
#include "platform/Platform.h"

class LaterLevelFixture : public GameTest {
public:
    static constexpr float W = 750;
    static constexpr float H = 1134;
    static constexpr std::array<float, 4> kLanes{87.5f, 272.5f, 457.5f, 642.5f};

protected:
    void SetUp() override {
        GameTest::SetUp();
        auto& runtime = engine::Runtime::instance();
        runtime.setRenderer(&renderer_);
        runtime.setAudio(&audio_);
        engine::Log::setEcho(false);

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(REDHOOD_TEST_TMP) / "later-levels" /
               (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (int level = 1; level <= 5; ++level) {
            writePicture("fight" + std::to_string(level) + "Bg.png", 750, 1134);
            writePicture("wall" + std::to_string(level) + "_1.png", 60, 1134);
            writePicture("wall" + std::to_string(level) + "_2.png", 60, 1134);
        }
        writePicture("house.png", 750, 600);
        engine::Files::instance().setAssetRoot(dir_.string());
        engine::Files::instance().setSearchPaths({});

        for (const char* name :
             {"wolf_walk_1.png", "fox_walk_1.png", "bat_walk_1.png", "bird_walk_1.png", "sister_walk_1.png"})
            addFrame(name, 140, 140);
        addFrame("item_potion.png", 80, 80);
        addFrame("item_lightning.png", 80, 80);
        addFrame("target.png", 165, 119);

        Platform::install(std::make_unique<RecordingGameServices>());
    }

    // The layer for a level (1 to 5) in a mode, built as the HUD builds it: GameData::Level
    // first, then the scene.
    static BaseGameScene* buildLayer(int level, int mode) {
        GameData::Level = level;
        GameData::Mode = mode;
        switch (level) {
            case 2:
                return GameLevel2Scene::create();
            case 3:
                return GameLevel3Scene::create();
            case 4:
                return GameLevel4Scene::create();
            case 5:
                return GameLevel5Scene::create();
            default:
                return BaseGameScene::create();
        }
    }

    static engine::Scene* buildScene(int level, int mode) {
        GameData::Level = level;
        GameData::Mode = mode;
        switch (level) {
            case 2:
                return GameLevel2Scene::createScene();
            case 3:
                return GameLevel3Scene::createScene();
            case 4:
                return GameLevel4Scene::createScene();
            case 5:
                return GameLevel5Scene::createScene();
            default:
                return BaseGameScene::createScene();
        }
    }

    // A level layer with its lanes, running in its own scene.
    BaseGameScene* runLevel(int level, int mode) {
        engine::Scene* scene = buildScene(level, mode);
        engine::Runtime::instance().runWithScene(scene);
        auto* layer = static_cast<BaseGameScene*>(scene->getChildByName(BaseGameScene::kName));
        for (float x : kLanes) layer->setPositionXToAppear(x);
        return layer;
    }

    // A target sprite (the tap zone) in a scene-level parent, centred at (x, y) on the screen.
    engine::Sprite* zoneAt(float x, float y) {
        engine::Sprite* zone = engine::Sprite::createWithSpriteFrameName("target.png");
        zone->setPosition(x, y);
        engine::Runtime::instance().runningScene()->addChild(zone, 10);
        return zone;
    }

    static void stepSeconds(double seconds) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) engine::Runtime::instance().stepFrame();
    }

private:
    void writePicture(const std::string& name, std::uint32_t w, std::uint32_t h) {
        // Headless textures only need the PNG signature and the size in the IHDR chunk.
        std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (std::uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8)
                header.push_back(static_cast<char>((v >> shift) & 0xffu));
        std::ofstream(dir_ / name, std::ios::binary) << header;
    }

    void addFrame(const std::string& name, int w, int h) {
        engine::Texture* texture = renderer_.createTexture(w, h, nullptr);
        const auto fw = static_cast<float>(w);
        const auto fh = static_cast<float>(h);
        engine::SpriteFrameCache::instance().addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, fw, fh), false, engine::Vec2(0, 0),
                                        engine::Size(fw, fh)),
            name);
    }

    engine::NullRenderer renderer_;
    engine::NullAudio audio_;
    std::filesystem::path dir_;
};
