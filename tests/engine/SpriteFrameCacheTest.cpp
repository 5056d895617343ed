/*
 * Loads sprite sheets from property lists into the shared frame cache and checks what comes out,
 * with the files written to disk by the tests that need them. The fixture points file lookup at a
 * per-process folder and takes the renderer away, so a texture needs no more than a PNG header to
 * get its size. Tests load a list by name, then compare rectangles, rotation, offsets and original
 * sizes, or count the log lines of a failed load. The caches, file settings and renderer pointer
 * are process-wide, so set-up saves or empties them and tear-down undoes that.
 */
#include "engine/SpriteFrameCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineTest.h"
#include "FuzzSeeds.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Runtime.h"
#include "engine/TextureCache.h"

namespace fs = std::filesystem;
using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Vec2;

namespace {

/// The start of a PNG: signature and header chunk, all a size-only texture needs.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. It counts 8 signature bytes, 4 of chunk length and 4 of chunk type.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG numbers are big-endian, highest byte first, width before height: 256 becomes 00 00 01
    // 00.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    // Bit depth 8 and colour type 6 (RGBA), three zero method bytes, then a zero checksum, so this
    // header suits only a reader that does not verify the checksum.
    s += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return s;
}

// Both arguments are pasted in as raw XML inside a dict, so they must be key and value pairs,
// already escaped.
std::string plist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict><key>frames</key><dict>" +
           frames + "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>\n";
}

class SpriteFrameCacheTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Log::setEcho(false);
        // The process id keeps test processes running side by side out of each other's files; the
        // removal below clears what an earlier run with the same id left.
        dir_ = fs::path(REDHOOD_TEST_TMP) / ("io-frames-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "wolf");
        // A copy of the whole settings object, taken before the two setters below change the
        // shared one.
        saved_ = engine::Files::instance();
        engine::Files::instance().setAssetRoot(dir_.string());
        engine::Files::instance().setSearchPaths({"wolf"});
        renderer_ = engine::Runtime::instance().renderer();
        // Without a renderer, textures carry a size and no picture data, which is why the
        // header-only files are enough.
        engine::Runtime::instance().setRenderer(nullptr);
        // Frames or textures left by an earlier test would otherwise answer for the same names
        // here.
        SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAll();
    }
    // The caches drop their references first and the pool is drained next, so textures made
    // without a renderer are let go before the saved one returns. The folder is removed only after
    // the file settings no longer point at it.
    void TearDown() override {
        SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAll();
        engine::Ref::drainReleasePool();
        engine::Runtime::instance().setRenderer(renderer_);
        engine::Files::instance() = saved_;
        fs::remove_all(dir_);
        engine::Log::setEcho(true);
        EngineTest::TearDown();
    }
    // The name is relative to the test folder, and its parent must exist, since a stream creates
    // no directories. The temporary stream closes at the end of its statement, so the file is
    // complete before a test loads it.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        engine::test::keepAsFuzzSeed(name, bytes);
    }
    /// Log lines written while fn runs.
    template <class Fn>
    std::vector<engine::LogLine> logged(Fn fn) {
        // Taken before the call, so lines from set-up or earlier steps are not counted.
        const auto from = engine::Log::nextIndex();
        fn();
        return engine::Log::since(from);
    }
    // The null check leaves only this helper, not the calling test, so a missing frame is reported
    // here and the test carries on.
    static void expectFrame(const SpriteFrame* f, Rect rect, bool rotated, Vec2 offset, Size original) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getRect(), rect);
        EXPECT_EQ(f->isRotated(), rotated);
        EXPECT_EQ(f->getOffset(), offset);
        EXPECT_EQ(f->getOriginalSize(), original);
    }

    fs::path dir_;
    engine::Files saved_;
    // Borrowed from the runtime and handed back in tear-down.
    engine::Renderer* renderer_ = nullptr;
};

TEST_F(SpriteFrameCacheTest, Format2WithRotatedAndTrimmedFrames) {
    write("wolf/wolf.png", pngHeader(256, 128));
    // The second frame lists its keys in another order and adds an unknown one, the third has only
    // a rectangle, and the last entry is no dictionary. None of them may make the load fail.
    write("wolf/wolf.plist",
          plist(R"(
<key>wolf_walk_1.png</key><dict>
  <key>frame</key><string>{{2,2},{100,120}}</string>
  <key>offset</key><string>{0,0}</string>
  <key>rotated</key><false/>
  <key>sourceColorRect</key><string>{{0,0},{100,120}}</string>
  <key>sourceSize</key><string>{100,120}</string>
</dict>
<key>wolf_walk_2.png</key><dict>
  <key>sourceSize</key><string>{110,130}</string>
  <key>rotated</key><true/>
  <key>frame</key><string>{{104,2},{90,60}}</string>
  <key>offset</key><string>{-3,4.5}</string>
  <key>unknownKey</key><integer>1</integer>
</dict>
<key>wolf_death.png</key><dict><key>frame</key><string>{{0,64},{16,8}}</string></dict>
<key>not-a-frame</key><string>ignored</string>)",
                "<key>format</key><integer>2</integer><key>textureFileName</key><string>wolf.png</string>"
                "<key>size</key><string>{256,128}</string>"));

    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // Found as wolf/wolf.plist through the search folder set by the fixture.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("wolf.plist"));
    // Names come back sorted, not in file order: wolf_death.png is written third but listed first.
    // The entry that is not a dictionary is left out.
    EXPECT_EQ(cache.frameNames(),
              (std::vector<std::string>{"wolf_death.png", "wolf_walk_1.png", "wolf_walk_2.png"}));

    expectFrame(cache.getSpriteFrameByName("wolf_walk_1.png"), Rect(2, 2, 100, 120), false, Vec2(0, 0),
                Size(100, 120));
    // Rotated: the rectangle stays as the picture is seen; trimmed: the offset and the
    // untrimmed size come through.
    expectFrame(cache.getSpriteFrameByName("wolf_walk_2.png"), Rect(104, 2, 90, 60), true, Vec2(-3, 4.5f),
                Size(110, 130));
    // Without a source size the frame is its own original.
    expectFrame(cache.getSpriteFrameByName("wolf_death.png"), Rect(0, 64, 16, 8), false, Vec2(), Size(16, 8));

    engine::Texture* texture = cache.getSpriteFrameByName("wolf_walk_1.png")->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 256);
    EXPECT_EQ(texture->height(), 128);
    // Pointer equality shows that the frames and the texture cache share one texture object rather
    // than loading the picture again.
    EXPECT_EQ(texture, engine::TextureCache::instance().getTexture("wolf.png"));
    EXPECT_EQ(texture, cache.getSpriteFrameByName("wolf_walk_2.png")->getTexture());
}

TEST_F(SpriteFrameCacheTest, Format3WithAliasesAndLooseGeometryStrings) {
    // The list sits outside the search folders; its texture is found beside it.
    fs::create_directories(dir_ / "sheets");
    write("sheets/sheet.png", pngHeader(512, 512));
    // The strings have blanks in odd places and the format is a real, not an integer; "{ {10, 20}
    // ,{40,50} }" must still read as x 10, y 20, width 40, height 50.
    write("sheets/sheet.plist",
          plist(R"(
<key>go_1.png</key><dict>
  <key>aliases</key><array><string>go_first.png</string><string>start.png</string></array>
  <key>spriteOffset</key><string>{ 1.5 , -2 }</string>
  <key>spriteSize</key><string>{40,50}</string>
  <key>spriteSourceSize</key><string>{44,56}</string>
  <key>textureRect</key><string>{ {10, 20} ,{40,50} }</string>
  <key>textureRotated</key><true/>
</dict>
<key>go_2.png</key><dict>
  <key>aliases</key><array/>
  <key>spriteOffset</key><string>{0,0}</string>
  <key>spriteSourceSize</key><string>{30,30}</string>
  <key>textureRect</key><string>{{60,20},{30,30}}</string>
  <key>textureRotated</key><false/>
</dict>)",
                "<key>format</key><real>3</real><key>realTextureFileName</key><string>sheet.png</string>"
                "<key>textureFileName</key><string>sheet.png</string>"));

    SpriteFrameCache& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/sheet.plist"));
    const SpriteFrame* first = cache.getSpriteFrameByName("go_1.png");
    expectFrame(first, Rect(10, 20, 40, 50), true, Vec2(1.5f, -2), Size(44, 56));
    // An alias leads to the very same frame object, not to an equal copy.
    EXPECT_EQ(cache.getSpriteFrameByName("go_first.png"), first);
    EXPECT_EQ(cache.getSpriteFrameByName("start.png"), first);
    expectFrame(cache.getSpriteFrameByName("go_2.png"), Rect(60, 20, 30, 30), false, Vec2(), Size(30, 30));
    // Aliases count as names: two frames plus two aliases make four.
    EXPECT_EQ(cache.frameNames().size(), 4u);
    EXPECT_EQ(first->getTexture()->width(), 512);
}

TEST_F(SpriteFrameCacheTest, OldFormatZero) {
    write("old.png", pngHeader(64, 64));
    // This format spreads the geometry over separate numbers, integer or real, and its metadata
    // names no texture.
    write("old.plist", plist(R"(
<key>a.png</key><dict>
  <key>x</key><integer>4</integer><key>y</key><real>6</real>
  <key>width</key><integer>20</integer><key>height</key><integer>10</integer>
  <key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>
  <key>originalWidth</key><integer>24</integer><key>originalHeight</key><integer>-14</integer>
</dict>)",
                             "<key>format</key><integer>0</integer>"));
    ASSERT_TRUE(
        SpriteFrameCache::instance().addSpriteFramesWithFile("old.plist"));  // texture named after the list
    // The original height is written as -14 and comes out as 14: the sign is dropped.
    expectFrame(SpriteFrameCache::instance().getSpriteFrameByName("a.png"), Rect(4, 6, 20, 10), false,
                Vec2(1, -1), Size(24, 14));
}

TEST_F(SpriteFrameCacheTest, UnreadableListsFailWithOneLineNamingTheFileAndKeepCachedFrames) {
    write("good.png", pngHeader(32, 32));
    write("good.plist",
          plist("<key>kept.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>",
                "<key>format</key><integer>2</integer><key>textureFileName</key><string>good.png</string>"));
    // Three ways to fail on the list's side: XML that stops midway, a list without frames, and a
    // texture that does not exist.
    write("broken.plist", "<plist><dict><key>frames</key>");
    write("noframes.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>");
    write("notexture.plist",
          plist("<key>x.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>",
                "<key>textureFileName</key><string>absent.png</string>"));
    // This picture exists but cannot be decoded, so the failure comes from the texture and not
    // from the list.
    write("fake.png", "not a picture at all");
    write("fake.plist", plist("<key>y.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>",
                              "<key>textureFileName</key><string>fake.png</string>"));
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // Here the texture is named by the caller. This sheet must survive the failed loads that
    // follow.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("good.plist", "good.png"));

    for (const char* name :
         {"missing.plist", "broken.plist", "noframes.plist", "notexture.plist", "fake.plist"}) {
        // Starts as true, so the false checked below can only come from the call.
        bool ok = true;
        const auto lines = logged([&] { ok = cache.addSpriteFramesWithFile(name); });
        EXPECT_FALSE(ok) << name;
        // Stops the test on any other count, which also keeps lines[0] below valid.
        ASSERT_EQ(lines.size(), 1u) << name;
        // The one line names the file at fault: the picture for fake.plist, the list itself for
        // the others, even where the texture is absent.
        const std::string expectedName = std::string(name) == "fake.plist" ? "fake.png" : name;
        EXPECT_NE(lines[0].text.find(expectedName), std::string::npos) << lines[0].text;
    }
    // Failed loads neither drop frames already cached nor leave their own behind.
    EXPECT_TRUE(cache.hasSpriteFrame("kept.png"));
    EXPECT_FALSE(cache.hasSpriteFrame("x.png"));
    EXPECT_FALSE(cache.hasSpriteFrame("y.png"));
}

TEST_F(SpriteFrameCacheTest, AMissingFrameIsNullAndLoggedOncePerName) {
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // Three lookups of two names: the repeated one adds no line, so two lines are expected, in the
    // order the names were first asked for.
    const auto lines = logged([&] {
        EXPECT_EQ(cache.getSpriteFrameByName("ghost.png"), nullptr);
        EXPECT_EQ(cache.getSpriteFrameByName("ghost.png"), nullptr);
        EXPECT_EQ(cache.getSpriteFrameByName("phantom.png"), nullptr);
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("ghost.png"), std::string::npos);
    EXPECT_NE(lines[1].text.find("phantom.png"), std::string::npos);
    // A failed lookup must not leave an entry that makes the name look known.
    EXPECT_FALSE(cache.hasSpriteFrame("ghost.png"));
}

}  // namespace
