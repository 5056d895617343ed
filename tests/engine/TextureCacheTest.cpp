/*
 * Checks how the shared texture cache loads, shares, refuses and lets go of pictures. The fixture
 * writes a header-only picture and a text file posing as one into a per-process folder and points
 * file lookup there. Each test then sets the runtime's renderer itself: a counting one, whose list
 * of paths shows how often a file was really loaded, or none, for textures that have only a size.
 * The cache, file settings and renderer pointer are shared by the whole process, so the fixture
 * saves or empties them and restores them afterwards.
 */
#include "engine/TextureCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineTest.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/NullBackends.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace fs = std::filesystem;
using engine::TextureCache;

namespace {

std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    // The explicit length keeps the zero bytes that would otherwise end the string early.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Four bytes each, highest first: a width of 300 becomes 00 00 01 2C.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    s += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return s;
}

/// Counts the loads a renderer is asked for.
class CountingRenderer : public engine::NullRenderer {
public:
    engine::Texture* loadTexture(const std::string& path) override {
        // Noted before the load, so a load that fails is counted as well. The path is the one the
        // cache passes on, not the name a test asked for.
        paths.push_back(path);
        return NullRenderer::loadTexture(path);
    }
    std::vector<std::string> paths;
};

class TextureCacheTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Log::setEcho(false);
        dir_ = fs::path(REDHOOD_TEST_TMP) / ("io-textures-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bird");
        std::ofstream(dir_ / "bird" / "bird.png", std::ios::binary) << pngHeader(300, 200);
        // Exists under a picture's name but cannot be decoded, which is a different failure from a
        // missing file.
        std::ofstream(dir_ / "notes.png", std::ios::binary) << "plain text";
        // Copied before the root and search folders change, so that tear-down can restore them.
        saved_ = engine::Files::instance();
        engine::Files::instance().setAssetRoot(dir_.string());
        engine::Files::instance().setSearchPaths({"bird"});
        previous_ = engine::Runtime::instance().renderer();
        TextureCache::instance().removeAll();
    }
    void TearDown() override {
        // Textures are let go before the renderer and file settings change back: the cache gives
        // up its references, then the pool is drained.
        TextureCache::instance().removeAll();
        engine::Ref::drainReleasePool();
        engine::Runtime::instance().setRenderer(previous_);
        engine::Files::instance() = saved_;
        fs::remove_all(dir_);
        engine::Log::setEcho(true);
        EngineTest::TearDown();
    }

    fs::path dir_;
    engine::Files saved_;
    // Not owned; only remembered so that it can be put back.
    engine::Renderer* previous_ = nullptr;
};

TEST_F(TextureCacheTest, LoadsOnceThroughTheRuntimeRendererByResolvedPath) {
    CountingRenderer renderer;
    engine::Runtime::instance().setRenderer(&renderer);
    TextureCache& cache = TextureCache::instance();
    engine::Texture* t = cache.addImage("bird.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 300);
    EXPECT_EQ(t->height(), 200);
    // The same file under another name is the same texture.
    EXPECT_EQ(cache.addImage("bird/bird.png"), t);
    // The three names reach the file through the search folder, from the asset root and by full
    // path. All resolve to one path, so the renderer is asked once.
    EXPECT_EQ(cache.addImage((dir_ / "bird" / "bird.png").string()), t);
    EXPECT_EQ(renderer.paths.size(), 1u);
    EXPECT_EQ(cache.getTexture("bird.png"), t);
    engine::Ref::drainReleasePool();  // the cache keeps its own reference
    // Reading the width after the drain shows that the texture is still alive, not just that its
    // pointer is still listed.
    EXPECT_EQ(cache.getTexture("bird.png")->width(), 300);

    cache.removeAll();
    EXPECT_EQ(cache.getTexture("bird.png"), nullptr);
    ASSERT_NE(cache.addImage("bird.png"), nullptr);
    // Once emptied, the cache keeps no memory of the file, so the same name costs a second load.
    EXPECT_EQ(renderer.paths.size(), 2u);
}

TEST_F(TextureCacheTest, WithoutARendererTexturesAreSizeOnly) {
    engine::Runtime::instance().setRenderer(nullptr);
    engine::Texture* t = TextureCache::instance().addImage("bird.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 300);
    // The null handle marks a texture with nothing behind it to draw.
    EXPECT_EQ(t->handle(), nullptr);
}

TEST_F(TextureCacheTest, MissingOrUndecodableFilesAreNullAndLoggedOncePerName) {
    engine::Runtime::instance().setRenderer(nullptr);
    TextureCache& cache = TextureCache::instance();
    const auto from = engine::Log::nextIndex();
    // Six requests for two bad names may leave only two lines, in the order of the first requests.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.addImage("nowhere.png"), nullptr);
        EXPECT_EQ(cache.addImage("notes.png"), nullptr);
    }
    // Asked before the log is read, so a line written by this lookup would break the count too.
    EXPECT_EQ(cache.getTexture("nowhere.png"), nullptr);
    const auto lines = engine::Log::since(from);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("nowhere.png"), std::string::npos);
    EXPECT_NE(lines[1].text.find("notes.png"), std::string::npos);
}

}  // namespace

namespace {

// When a scene is replaced, the large pictures only it showed are let go (a splash, a board
// seen once); pictures another scene or a sheet still holds stay, and so do small ones; a
// picture let go is loaded again when a scene asks for it.
TEST_F(TextureCacheTest, PicturesOfAReplacedSceneAreReleasedAndLoadedAgain) {
    // Three cases: a large picture that only the scene shows, one that the test holds as well, and
    // a small one.
    std::ofstream(dir_ / "splash.png", std::ios::binary) << pngHeader(750, 1134);
    std::ofstream(dir_ / "kept.png", std::ios::binary) << pngHeader(512, 512);
    std::ofstream(dir_ / "spark.png", std::ios::binary) << pngHeader(64, 64);
    CountingRenderer renderer;
    engine::Runtime& rt = engine::Runtime::instance();
    rt.reset();
    rt.setRenderer(&renderer);
    TextureCache& cache = TextureCache::instance();
    // The cache is asked by full path here, the form under which it files its textures.
    const std::string splash = (dir_ / "splash.png").string(), kept = (dir_ / "kept.png").string();

    engine::Scene* first = engine::Scene::create();
    first->addChild(engine::Sprite::create("splash.png"));
    first->addChild(engine::Sprite::create("spark.png"));
    rt.runWithScene(first);
    // This reference, not the scene, is what must keep the picture loaded after the change.
    engine::Ptr<engine::Texture> held = cache.addImage("kept.png");  // as a sheet's frames hold one
    // Several frames pass, so a release that came too early would show in the check below.
    for (int i = 0; i < 3; ++i) rt.stepFrame();
    ASSERT_NE(cache.loaded(splash), nullptr) << "a picture on screen was let go";

    engine::Scene* second = engine::Scene::create();
    rt.replaceScene(second);
    // Gives the scene change and the release that follows it frames to happen in.
    for (int i = 0; i < 3; ++i) rt.stepFrame();
    EXPECT_EQ(cache.loaded(splash), nullptr);
    EXPECT_EQ(cache.loaded(kept), held.get());
    EXPECT_NE(cache.loaded((dir_ / "spark.png").string()), nullptr) << "a small picture was let go";

    // Counted after the release, so exactly one more load proves that the splash was fetched again
    // and nothing else was.
    const std::size_t loads = renderer.paths.size();
    second->addChild(engine::Sprite::create("splash.png"));
    rt.stepFrame();
    EXPECT_EQ(renderer.paths.size(), loads + 1);
    ASSERT_NE(cache.loaded(splash), nullptr);
    EXPECT_EQ(cache.loaded(splash)->width(), 750);
    // The texture and the scenes are given up while the counting renderer, a local of this test,
    // still exists.
    held.reset();
    rt.reset();
}

}  // namespace
