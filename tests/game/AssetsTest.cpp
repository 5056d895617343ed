// The generated assets against the game's code: every picture, frame, sheet, particle file, sound
// and font name the game's sources use is found in the built asset root, every sheet loads
// through the frame cache with all its frames, and the pictures the layout leans on have the
// sizes it needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

#include "GameTest.h"

namespace {

namespace fs = std::filesystem;

// The game's search folders, in its order; the asset root is searched after them.
const std::vector<std::string> kSearchFolders = {"bat",    "bird",     "fox",      "item",
                                                 "number", "redhood",  "sister",   "tapstatus",
                                                 "wolf",   "bulleyes", "countdown"};

// The numbers each name format of the game is filled with.
const std::map<std::string, std::vector<std::vector<int>>> kFormatRanges = {
    {"fight%dBg.png", {{1, 2, 3, 4, 5}}},
    {"wall%d_%d.png", {{1, 2, 3, 4, 5}, {1, 2}}},
    {"gameinfo_%d.png", {{1, 2, 3, 4, 5}}},
    {"go_%d.png", {{1, 2, 3, 4}}},
    {"number_%d.png", {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
    {"score_number_%d.png", {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
    {"wolf_walk_%d.png", {{1, 2, 3, 4}}},
    {"fox_walk_%d.png", {{1, 2, 3, 4, 5, 6}}},
    {"fox_hurt_%d.png", {{1, 2}}},
    {"bat_walk_%d.png", {{1, 2, 3, 4, 5, 6}}},
    {"bird_walk_%d.png", {{1, 2, 3, 4, 5, 6, 7, 8}}},
    {"sister_walk_%d.png", {{1, 2, 3, 4}}},
    {"redhood_walk_%d.png", {{1, 2, 3, 4}}},
    {"redhood_hurt_%d.png", {{1, 2, 3, 4}}},
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Every asset name in the game's sources: string literals ending in .png, .plist, .mp3 or .ttf,
/// and names built as "prefix" + std::to_string(n) + ".png", which become "prefix%d.png".
std::set<std::string> namesInTheCode() {
    const std::regex literal(R"re("([^"\\\n]*\.(png|plist|mp3|ttf))")re");
    const std::regex built(
        R"re("([^"\\\n]*)"\s*\+\s*std::to_string\([^;]*?\)\s*\+\s*"(\.(png|plist|mp3))")re");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(REDHOOD_SOURCE_DIR) / "game")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), built), end; it != end; ++it)
            names.insert((*it)[1].str() + "%d" + (*it)[2].str());
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            if ((*it)[1].str().find_first_of('.') != 0) names.insert((*it)[1].str());
    }
    return names;
}

/// A name with %d filled with every number its format is documented for; the format itself
/// when it has none. An unknown format gives nothing and a failure.
std::vector<std::string> expand(const std::string& name) {
    if (name.find('%') == std::string::npos) return {name};
    const auto found = kFormatRanges.find(name);
    if (found == kFormatRanges.end()) {
        ADD_FAILURE() << "the game builds names from \"" << name << "\": add its numbers to kFormatRanges";
        return {};
    }
    std::vector<std::string> out{name};
    for (const std::vector<int>& range : found->second) {
        std::vector<std::string> next;
        for (const std::string& partial : out)
            for (int n : range) {
                const std::size_t at = partial.find("%d");
                next.push_back(partial.substr(0, at) + std::to_string(n) + partial.substr(at + 2));
            }
        out = std::move(next);
    }
    return out;
}

class AssetsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto& runtime = engine::Runtime::instance();
        runtime.setRenderer(&renderer_);
        engine::Files::instance().setAssetRoot(REDHOOD_ASSET_DIR);
        engine::Files::instance().setSearchPaths(kSearchFolders);
        engine::SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAll();
    }
    void TearDown() override {
        engine::SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAll();
        engine::Runtime::instance().setRenderer(nullptr);
        GameTest::TearDown();
    }

    /// The sheets among the names: frame lists (with a "frames" dictionary).
    static std::vector<std::string> sheetsAmong(const std::set<std::string>& names) {
        std::vector<std::string> sheets;
        for (const std::string& n : names)
            if (n.size() > 6 && n.ends_with(".plist") && engine::readPlistFile(n).has("frames"))
                sheets.push_back(n);
        return sheets;
    }

    static void loadSheets(const std::vector<std::string>& sheets) {
        for (const std::string& list : sheets)
            EXPECT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile(
                list, list.substr(0, list.size() - 6) + ".png"))
                << list;
    }

    engine::NullRenderer renderer_;
};

TEST_F(AssetsTest, EveryNameTheGameUsesIsAFileOrASheetFrame) {
    const std::set<std::string> names = namesInTheCode();
    // A scanner that found nothing would pass everything: each kind must turn up.
    for (const char* ext : {".png", ".plist", ".mp3", ".ttf"})
        EXPECT_TRUE(
            std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.ends_with(ext); }))
            << "no " << ext << " name found in the game's sources";

    loadSheets(sheetsAmong(names));
    const engine::Files& files = engine::Files::instance();
    for (const std::string& pattern : names)
        for (const std::string& name : expand(pattern))
            EXPECT_TRUE(files.exists(name) || engine::SpriteFrameCache::instance().hasSpriteFrame(name))
                << name << " is neither a file under " << REDHOOD_ASSET_DIR << " nor a frame of a sheet";
}

TEST_F(AssetsTest, EverySheetLoadsThroughTheFrameCacheWithAllItsFrames) {
    const std::vector<std::string> sheets = sheetsAmong(namesInTheCode());
    ASSERT_FALSE(sheets.empty());
    loadSheets(sheets);
    for (const std::string& list : sheets) {
        const engine::PlistValue plist = engine::readPlistFile(list);
        const engine::PlistValue::Dict& frames = plist["frames"].asDict();
        EXPECT_FALSE(frames.empty()) << list;
        for (const auto& [name, entry] : frames) {
            engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name << " of " << list;
            ASSERT_NE(frame->getTexture(), nullptr) << name;
            // The stored rectangle lies inside the texture, turned or not.
            const engine::Rect& r = frame->getRect();
            const float w = frame->isRotated() ? r.size.height : r.size.width;
            const float h = frame->isRotated() ? r.size.width : r.size.height;
            EXPECT_GE(r.origin.x, 0) << name;
            EXPECT_GE(r.origin.y, 0) << name;
            EXPECT_LE(r.origin.x + w, frame->getTexture()->width()) << name;
            EXPECT_LE(r.origin.y + h, frame->getTexture()->height()) << name;
            EXPECT_GT(frame->getOriginalSize().width, 0) << name;
            EXPECT_LE(r.size.width, frame->getOriginalSize().width) << name;
            EXPECT_LE(r.size.height, frame->getOriginalSize().height) << name;
        }
    }
}

TEST_F(AssetsTest, ParticleFilesFindTheirPicturesAndEmit) {
    std::vector<std::string> particles;
    for (const std::string& n : namesInTheCode())
        if (n.ends_with(".plist") && engine::readPlistFile(n).has("emitterType")) particles.push_back(n);
    ASSERT_FALSE(particles.empty());
    for (const std::string& file : particles) {
        const std::string picture = engine::readPlistFile(file)["textureFileName"].asString();
        const std::string beside = file.substr(0, file.find_last_of('/') + 1) + picture;
        EXPECT_TRUE(engine::Files::instance().exists(beside)) << file << " names " << picture;
        engine::Ptr<engine::ParticleSystem> system = engine::ParticleSystem::create(file);
        ASSERT_NE(system.get(), nullptr) << file;
        EXPECT_GT(system->maxParticles(), 0u) << file;
        EXPECT_GT(system->emissionRate(), 0.0f) << file;
    }
}

TEST_F(AssetsTest, IdentifiersFileHasEveryAchievementAndLeaderboard) {
    const engine::PlistValue ids = engine::readPlistFile("android_ids.plist");
    const engine::PlistValue::Array& achievements = ids["Achievements"].asArray();
    const engine::PlistValue::Array& leaderboards = ids["Leaderboards"].asArray();
    ASSERT_GE(achievements.size(), 6u);
    ASSERT_GE(leaderboards.size(), 4u);
    std::set<std::string> seen;
    for (const auto* list : {&achievements, &leaderboards})
        for (const engine::PlistValue& id : *list) {
            EXPECT_EQ(id.type(), engine::PlistValue::Type::String);
            EXPECT_TRUE(id.asString().starts_with("CgkI")) << id.asString();
            EXPECT_TRUE(seen.insert(id.asString()).second) << "used twice: " << id.asString();
        }
}

// The layout formulas scale most pictures by their own size; these sizes make the screens come
// out right (lanes at 87.5 + 185 k, the targets' vertical scale 1, the map 4.5 screens tall,
// full-screen pictures unstretched, nothing at the top edge leaving the screen).
TEST_F(AssetsTest, PicturesHaveTheSizesTheLayoutNeeds) {
    loadSheets(sheetsAmong(namesInTheCode()));
    struct Want {
        std::string name;
        float width, height;  // 0: any
    };
    const std::vector<Want> frames = {
        {"redNu_1.png", 100, 340},
        {"redNu_2.png", 100, 119},
        {"redNu_3.png", 100, 119},
        {"redhood_walk_1.png", 150, 227},
    };
    for (const Want& want : frames) {
        engine::SpriteFrame* f = engine::SpriteFrameCache::instance().getSpriteFrameByName(want.name);
        ASSERT_NE(f, nullptr) << want.name;
        EXPECT_EQ(f->getOriginalSize().width, want.width) << want.name;
        EXPECT_EQ(f->getOriginalSize().height, want.height) << want.name;
    }
    std::vector<Want> images = {{"house.png", 750, 0},      {"distanceBar.png", 0, 454},
                                {"overBg.png", 750, 0},     {"slashscreen.png", 750, 1134},
                                {"load_bg.png", 750, 1134}, {"gameinfo.png", 750, 1134},
                                {"gameWin.png", 750, 1134}};
    for (int level = 1; level <= 5; ++level) {
        images.push_back({"fight" + std::to_string(level) + "Bg.png", 750, 1701});
        images.push_back({"gameinfo_" + std::to_string(level) + ".png", 750, 1134});
        for (int side = 1; side <= 2; ++side)
            images.push_back({"wall" + std::to_string(level) + "_" + std::to_string(side) + ".png", 0, 1701});
    }
    for (const Want& want : images) {
        engine::Texture* t = engine::TextureCache::instance().addImage(want.name);
        ASSERT_NE(t, nullptr) << want.name;
        if (want.width > 0) {
            EXPECT_EQ(t->width(), want.width) << want.name;
        }
        if (want.height > 0) {
            EXPECT_EQ(t->height(), want.height) << want.name;
        }
    }
    // Captions at 0.98 of the height are shown at 1.5 times: no taller than 30 units there.
    for (const char* caption : {"fever.png", "scoreMc.png"}) {
        engine::Texture* t = engine::TextureCache::instance().addImage(caption);
        ASSERT_NE(t, nullptr) << caption;
        EXPECT_LE(t->height() * 1.5, 30.0) << caption;
    }
}

// At a level's end the targets slide down by 1.1 times their height: what is left of the
// column and of its inner target above the screen's bottom edge must be fully transparent.
TEST_F(AssetsTest, TargetsLeaveNothingOnTheScreenOnceSlidAway) {
    loadSheets(sheetsAmong(namesInTheCode()));
    const double screenH = 1134;
    auto& cache = engine::SpriteFrameCache::instance();
    // Rows from the top of the untrimmed picture down to its first pixel that is not clear.
    const auto emptyTopRows = [](const engine::SpriteFrame* f) {
        return f->getOriginalSize().height / 2 - f->getOffset().y - f->getRect().size.height / 2;
    };
    const engine::SpriteFrame* column = cache.getSpriteFrameByName("redNu_1.png");
    ASSERT_NE(column, nullptr);
    const double ch = column->getOriginalSize().height;
    const double sy = 0.3 * screenH / ch;
    const double slidY = ch / 1.5 - 1.1 * ch * sy;
    EXPECT_LE(slidY + (ch / 2 - emptyTopRows(column)) * sy, 0.0);
    for (const char* name : {"redNu_2.png", "redNu_3.png"}) {
        const engine::SpriteFrame* target = cache.getSpriteFrameByName(name);
        ASSERT_NE(target, nullptr) << name;
        const double th = target->getOriginalSize().height;
        const double inkTop = ch - th / 2 + (th / 2 - emptyTopRows(target)) * (0.35 * ch / th);
        EXPECT_LE(slidY + (inkTop - ch / 2) * sy, 0.0) << name;
    }
}

/// Seconds of an MP3 from its LAME info frame (frame count x 1152 samples at 44.1 kHz).
double mp3Seconds(const std::string& bytes) {
    const std::size_t at = bytes.find("Info");
    if (at == std::string::npos || at + 12 > bytes.size()) return 0;
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    const std::uint32_t flags = byte(at + 4) << 24 | byte(at + 5) << 16 | byte(at + 6) << 8 | byte(at + 7);
    if (!(flags & 1)) return 0;
    const std::uint32_t frames = byte(at + 8) << 24 | byte(at + 9) << 16 | byte(at + 10) << 8 | byte(at + 11);
    return frames * 1152.0 / 44100.0;
}

TEST_F(AssetsTest, SoundsAreMp3AndTheTuneOutlastsTheLongestLevel) {
    for (const std::string& name : namesInTheCode()) {
        if (!name.ends_with(".mp3")) continue;
        const std::string bytes = readFile(engine::Files::instance().fullPath(name));
        ASSERT_GE(bytes.size(), 4u) << name;
        // An MPEG audio frame header, not an ID3 tag or anything else.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xff) << name;
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]) & 0xe0, 0xe0) << name;
        EXPECT_GT(mp3Seconds(bytes), 0.2) << name;
    }
    // Hard mode's last level scrolls for 70 s after the countdown; the tune must not stop first.
    EXPECT_GT(mp3Seconds(readFile(engine::Files::instance().fullPath("sound/sound_bg.mp3"))), 72.0);
}

}  // namespace
