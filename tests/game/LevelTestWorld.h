#pragma once
// A headless world for the level and character tests: a fresh runtime with null backends, a
// running scene holding a bare "HUD_NAME" layer, size-only sprite frames registered by name,
// PNG headers written to a private asset folder, and stepping by whole 1/60 s frames.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

#include "GameTest.h"
#include "app/GameData.h"
#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/Hunter.h"
#include "characters/Wolf.h"
#include "hud/JudgementLabel.h"
#include "level/BaseGameScene.h"
#include "level/JudgementBoard.h"

/// The bare "HUD_NAME" layer: as the HUD does, it shows the judgements of the level it serves
/// (with the HUD's own label) until it leaves the scene.
class JudgementLayer : public engine::Layer, public JudgementBoard {
public:
    static JudgementLayer* create() {
        JudgementLayer* layer = engine::make<JudgementLayer>();
        layer->init();
        return layer;
    }
    void serve(BaseGameScene* level) {
        served = engine::Ptr<BaseGameScene>(level);
        level->reportJudgementsTo(this);
    }
    void showJudgement(const std::string& frameName) override { JudgementLabel::show(this, frameName); }
    void onExit() override {
        if (served) served->reportJudgementsTo(nullptr);
        served = nullptr;
        engine::Layer::onExit();
    }

private:
    /// Held as the HUD holds its level: the level it tells to stop reporting on exit is alive.
    engine::Ptr<BaseGameScene> served;
};

class LevelTestWorld : public GameTest {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr float W = 750;
    static constexpr float H = 1134;

    void SetUp() override {
        GameTest::SetUp();
        auto& runtime = engine::Runtime::instance();
        runtime.setRenderer(&renderer);
        runtime.setAudio(&audio);
        runtime.setHost(&host);
        runtime.setDrawEnabled(false);
        engine::Log::setEcho(false);
        engine::Random::seed(1234);

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        assets =
            std::filesystem::path(REDHOOD_TEST_TMP) / "level-world" /
            (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(::getpid()));
        std::filesystem::remove_all(assets);
        std::filesystem::create_directories(assets);
        engine::Files::instance().setSearchPaths({});
        engine::Files::instance().setAssetRoot(assets.string());
        // Whatever a test makes the local stand-ins save (the game services' store) stays in
        // its own folder, not in the folder the tests run from.
        engine::Files::instance().setWritablePath(assets.string());

        scene = engine::Scene::create();
        hud = JudgementLayer::create();
        scene->addChild(hud, 10, "HUD_NAME");
        runtime.runWithScene(scene);
        step(1);
    }

    void TearDown() override {
        GameTest::TearDown();  // the scene goes before its pictures
        std::filesystem::remove_all(assets);
    }

    /// GameData and the walking speeds as at start-up, between the cases of a table.
    static void resetGameData() { resetGameDataToStartUp(); }

    /// Registers a size-only frame of w x h under name.
    static engine::SpriteFrame* addFrame(const std::string& name, float w, float h) {
        auto* texture =
            engine::make<engine::Texture>(static_cast<int>(w), static_cast<int>(h), name, nullptr, nullptr);
        engine::SpriteFrame* frame = engine::SpriteFrame::create(texture, engine::Rect(0, 0, w, h), false,
                                                                 engine::Vec2(), engine::Size(w, h));
        engine::SpriteFrameCache::instance().addSpriteFrame(frame, name);
        return frame;
    }

    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
    }

    /// Every frame the characters and the judgement labels use, 100 x 100 (the girl's first
    /// walk frame girlW x girlH).
    static void addCharacterFrames(float girlW = 100, float girlH = 100) {
        const std::array<std::pair<const char*, int>, 5> walkers{{{"wolf_walk_%d.png", 4},
                                                                  {"fox_walk_%d.png", 6},
                                                                  {"bat_walk_%d.png", 6},
                                                                  {"bird_walk_%d.png", 8},
                                                                  {"sister_walk_%d.png", 4}}};
        char name[64];
        for (const auto& [pattern, count] : walkers)
            for (int i = 1; i <= count; ++i) {
                std::snprintf(name, sizeof name, pattern, i);
                addFrame(name, 100, 100);
            }
        for (int i = 1; i <= 2; ++i) addFrame("fox_hurt_" + std::to_string(i) + ".png", 100, 100);
        for (int i = 1; i <= 4; ++i) {
            addFrame("redhood_walk_" + std::to_string(i) + ".png", i == 1 ? girlW : 100,
                     i == 1 ? girlH : 100);
            addFrame("redhood_hurt_" + std::to_string(i) + ".png", 100, 100);
        }
        for (const char* still :
             {"wolf_death.png", "fox_death.png", "bat_death.png", "bird_death.png", "sister_death.png",
              "redhood_win.png", "perfect.png", "good.png", "miss.png"})
            addFrame(still, 100, 100);
    }

    /// Writes a PNG header of w x h pixels (all the headless renderer reads) as name.
    void writePicture(const std::string& name, std::uint32_t w, std::uint32_t h) const {
        std::ofstream out(assets / name, std::ios::binary);
        const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        out.write(reinterpret_cast<const char*>(signature), 8);
        unsigned char ihdr[25] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (int i = 0; i < 4; ++i) {
            ihdr[8 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
            ihdr[12 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
        }
        ihdr[16] = 8;  // bit depth
        ihdr[17] = 6;  // RGBA
        const std::uint32_t crc = crc32(ihdr + 4, 17);
        for (int i = 0; i < 4; ++i) ihdr[21 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        out.write(reinterpret_cast<const char*>(ihdr), sizeof ihdr);
    }

    /// The level pictures of one level: backgrounds bgH high and W wide, walls 40 x wallH,
    /// a house 375 x 300.
    void writeLevelPictures(int level, std::uint32_t bgH, std::uint32_t wallH = 1134) const {
        writePicture("fight" + std::to_string(level) + "Bg.png", 750, bgH);
        writePicture("wall" + std::to_string(level) + "_1.png", 40, wallH);
        writePicture("wall" + std::to_string(level) + "_2.png", 60, wallH);
        writePicture("house.png", 375, 300);
    }

    static void step(int frames) {
        for (int i = 0; i < frames; ++i) engine::Runtime::instance().stepFrame(kFrame);
    }
    static void stepSeconds(double seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }

    /// Effect files played since the last call.
    std::vector<std::string> playedEffects() {
        std::vector<std::string> files;
        for (const auto& call : audio.calls())
            if (call.kind == engine::AudioCall::Kind::PlayEffect) files.push_back(call.path);
        audio.clearCalls();
        return files;
    }

    engine::NullRenderer renderer;
    engine::NullAudio audio;
    engine::NullHost host;
    std::filesystem::path assets;
    engine::Scene* scene = nullptr;
    JudgementLayer* hud = nullptr;

private:
    static std::uint32_t crc32(const unsigned char* data, std::size_t size) {
        std::uint32_t crc = 0xffffffffu;
        for (std::size_t i = 0; i < size; ++i) {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xffffffffu;
    }
};
