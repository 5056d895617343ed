// Pictures behind the deferred-decode renderer: sized from the PNG header, decoded by the
// renderer behind only when first drawn and then only once; damaged ones draw nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "engine/Engine.h"
#include "engine/NullBackends.h"
#include "render/DeferredDecodeRenderer.h"

using namespace engine;

namespace {

// Decodes what the header promises unless the file is on its list of damaged ones.
class CountingRenderer : public NullRenderer {
public:
    Texture* loadTexture(const std::string& path) override {
        loads.push_back(path);
        return path.find("damaged") != std::string::npos ? nullptr : NullRenderer::loadTexture(path);
    }
    std::vector<Ptr<Texture>> loadTextures(const std::vector<std::string>& paths) override {
        batches.push_back(paths);
        return NullRenderer::loadTextures(paths);
    }
    void drawQuads(Texture* texture, BlendMode blend, const Quad* given, std::size_t count) override {
        NullRenderer::drawQuads(texture, blend, given, count);
        drawn.push_back(texture);
        quads.emplace_back(given, given + count);
    }
    std::vector<std::string> loads;
    std::vector<std::vector<std::string>> batches;
    std::vector<Texture*> drawn;
    std::vector<std::vector<Quad>> quads;
};

class DeferredDecodeRendererTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // One folder per test: CTest runs the tests of this suite at the same time.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(REDHOOD_TEST_TMP) / ("deferred-decode-" + std::string(info->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    /// A file that starts as a PNG of w x h would (the body does not matter here).
    std::string png(const std::string& name, std::uint32_t w, std::uint32_t h) const {
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (std::uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<char>((v >> shift) & 0xffu));
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path dir;
    CountingRenderer inner;
};

TEST_F(DeferredDecodeRendererTest, APictureIsDecodedOnceWhenFirstDrawn) {
    DeferredDecodeRenderer deferred(inner);
    Ptr<Texture> t = deferred.loadTexture(png("sheet.png", 64, 32));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 64);
    EXPECT_EQ(t->height(), 32);
    EXPECT_TRUE(inner.loads.empty());

    const Quad quad{};
    for (int frame = 0; frame < 3; ++frame) {
        deferred.beginFrame({});
        deferred.drawQuads(t, BlendMode::Normal, &quad, 1);
        deferred.endFrame();
    }
    ASSERT_EQ(inner.loads.size(), 1u);
    EXPECT_EQ(deferred.decodedCount(), 1u);
    ASSERT_EQ(inner.drawn.size(), 3u);
    // The renderer behind draws its own decoded texture, the same one every frame.
    EXPECT_NE(inner.drawn[0], t.get());
    EXPECT_EQ(inner.drawn[0], inner.drawn[2]);
    EXPECT_EQ(inner.drawn[0]->width(), 64);
    // Textures the renderer behind made pass straight through.
    Ptr<Texture> own = deferred.createTexture(2, 2, nullptr);
    deferred.drawQuads(own, BlendMode::Normal, &quad, 1);
    EXPECT_EQ(inner.drawn.back(), own.get());
}

// In a window the pictures not drawn yet are decoded one a frame, in the order they were
// loaded; one drawn meanwhile is not decoded twice.
TEST_F(DeferredDecodeRendererTest, DecodingAheadTakesOneWaitingPictureAFrame) {
    DeferredDecodeRenderer deferred(inner);
    std::vector<Ptr<Texture>> pictures;
    for (const char* name : {"a.png", "b.png", "c.png"})
        pictures.emplace_back(deferred.loadTexture(png(name, 2, 2)));
    deferred.endFrame();
    EXPECT_TRUE(inner.loads.empty());  // off until asked for

    deferred.setDecodeAhead(true);
    const Quad quad{};
    deferred.drawQuads(pictures[1], BlendMode::Normal, &quad, 1);
    const std::string d = dir.string();
    deferred.endFrame();
    EXPECT_EQ(inner.loads, (std::vector<std::string>{d + "/b.png", d + "/a.png"}));
    deferred.endFrame();
    deferred.endFrame();
    EXPECT_EQ(inner.loads, (std::vector<std::string>{d + "/b.png", d + "/a.png", d + "/c.png"}));
    EXPECT_EQ(deferred.decodedCount(), 3u);
}

// The first frame, all of whose pictures are new, waits for its end: its pictures are decoded
// in one batch, and the frame is drawn in the order it was asked for, damaged pictures left out.
// Later frames decode a new picture where it is drawn.
TEST_F(DeferredDecodeRendererTest, TheFirstFrameDecodesItsPicturesTogetherAndDrawsInOrder) {
    DeferredDecodeRenderer deferred(inner);
    Ptr<Texture> a = deferred.loadTexture(png("a.png", 2, 2));
    Ptr<Texture> damaged = deferred.loadTexture(png("damaged.png", 2, 2));
    Ptr<Texture> b = deferred.loadTexture(png("b.png", 8, 2));
    Ptr<Texture> later = deferred.loadTexture(png("later.png", 4, 4));
    Ptr<Texture> own = deferred.createTexture(2, 2, nullptr);
    const Quad quad{};
    Quad quads[2]{};
    quads[1].tl.x = 7;
    deferred.beginFrame({});
    deferred.drawQuads(own, BlendMode::Normal, &quad, 1);  // before the first new one: at once
    deferred.drawQuads(a, BlendMode::Normal, &quad, 1);
    deferred.drawQuads(own, BlendMode::Additive, &quad, 1);
    deferred.drawQuads(damaged, BlendMode::Normal, &quad, 1);
    deferred.drawQuads(b, BlendMode::Normal, quads, 2);
    deferred.drawQuads(a, BlendMode::Normal, &quad, 1);
    EXPECT_EQ(inner.drawn.size(), 1u);  // the rest is held back
    const std::uint64_t from = Log::nextIndex();
    deferred.endFrame();

    const std::string d = dir.string();
    ASSERT_EQ(inner.batches.size(), 1u);
    EXPECT_EQ(inner.batches[0], (std::vector<std::string>{d + "/a.png", d + "/damaged.png", d + "/b.png"}));
    EXPECT_EQ(Log::since(from).size(), 1u);  // the damaged picture, named once
    ASSERT_EQ(inner.drawn.size(), 5u);
    EXPECT_EQ(inner.drawn[0], own.get());
    EXPECT_EQ(inner.drawn[1]->width(), 2);  // a
    EXPECT_EQ(inner.drawn[2], own.get());
    EXPECT_EQ(inner.drawn[3]->width(), 8);  // b, both its quads as they were
    ASSERT_EQ(inner.quads[3].size(), 2u);
    EXPECT_EQ(inner.quads[3][1].tl.x, 7);
    EXPECT_EQ(inner.drawn[4], inner.drawn[1]);
    EXPECT_EQ(deferred.decodedCount(), 2u);

    // The next frame draws at once, a new picture included, and decodes nothing twice.
    deferred.beginFrame({});
    deferred.drawQuads(b, BlendMode::Normal, &quad, 1);
    deferred.drawQuads(later, BlendMode::Normal, &quad, 1);
    EXPECT_EQ(inner.drawn.size(), 7u);
    EXPECT_EQ(inner.drawn[6]->width(), 4);
    deferred.endFrame();
    EXPECT_EQ(inner.batches.size(), 1u);
    EXPECT_EQ(inner.loads,
              (std::vector<std::string>{d + "/a.png", d + "/damaged.png", d + "/b.png", d + "/later.png"}));
}

// Another scene shown: the pictures larger than a sheet that the last one drew and the new one's
// first frame does not are let go at once (the old scene may live on, unseen, until its fade
// ends); sheets, ones drawn now and ones never drawn (decoded ahead for later) stay. One let go
// and drawn again is decoded again where drawn, never ahead.
TEST_F(DeferredDecodeRendererTest, AnotherSceneLetsGoOfThePicturesOnlyTheLastOneDrew) {
    DeferredDecodeRenderer deferred(inner);
    deferred.setDecodeAhead(true);  // as in a window
    Ptr<Texture> gone = deferred.loadTexture(png("gone.png", 750, 1134));
    Ptr<Texture> kept = deferred.loadTexture(png("kept.png", 600, 700));
    Ptr<Texture> sheet = deferred.loadTexture(png("sheet.png", 512, 512));
    Ptr<Texture> ahead = deferred.loadTexture(png("ahead.png", 750, 1134));
    const Quad quad{};
    auto frame = [&](std::initializer_list<Texture*> drawn) {
        deferred.beginFrame({});
        for (Texture* t : drawn) deferred.drawQuads(t, BlendMode::Normal, &quad, 1);
        deferred.endFrame();
    };
    frame({gone.get(), kept.get(), sheet.get()});
    frame({gone.get(), kept.get(), sheet.get()});  // decodes "ahead.png" at its end
    ASSERT_EQ(deferred.decodedCount(), 4u);

    frame({kept.get()});
    deferred.shownSceneChanged();
    const std::string d = dir.string();
    inner.loads.clear();
    for (int i = 0; i < 3; ++i) frame({kept.get(), sheet.get()});
    EXPECT_TRUE(inner.loads.empty()) << "decoded again: " << inner.loads.front();
    frame({gone.get(), ahead.get()});
    EXPECT_EQ(inner.loads, (std::vector<std::string>{d + "/gone.png"}));
    EXPECT_EQ(deferred.decodedCount(), 5u);
    EXPECT_EQ(inner.drawn.back()->width(), 750);
}

TEST_F(DeferredDecodeRendererTest, OtherFilesAtOnceAndDamagedOnesDrawNothing) {
    DeferredDecodeRenderer deferred(inner);
    const std::string other = (dir / "picture.jpg").string();
    std::ofstream(other) << "not a png";
    EXPECT_EQ(deferred.loadTexture(other), nullptr);
    EXPECT_EQ(inner.loads, std::vector<std::string>{other});

    Ptr<Texture> damaged = deferred.loadTexture(png("damaged.png", 8, 8));
    ASSERT_TRUE(damaged);
    const std::uint64_t from = Log::nextIndex();
    const Quad quad{};
    deferred.drawQuads(damaged, BlendMode::Normal, &quad, 1);
    deferred.drawQuads(damaged, BlendMode::Normal, &quad, 1);
    EXPECT_TRUE(inner.drawn.empty());
    EXPECT_EQ(inner.loads.size(), 2u);  // tried once
    EXPECT_EQ(Log::since(from).size(), 1u);
}

TEST_F(DeferredDecodeRendererTest, TexturesMayOutliveTheRenderer) {
    Ptr<Texture> t;
    {
        DeferredDecodeRenderer deferred(inner);
        t = deferred.loadTexture(png("late.png", 4, 4));
        const Quad quad{};
        deferred.drawQuads(t, BlendMode::Normal, &quad, 1);
    }
    EXPECT_EQ(t->width(), 4);
    t.reset();
    Ref::drainReleasePool();
}

}  // namespace

namespace {

// Decodes on whatever thread asks, once the test opens its gate; notes which threads did.
class OffThreadRenderer : public CountingRenderer {
public:
    bool startDecodingOffThread() override { return true; }
    std::unique_ptr<DecodedPicture> decodePicture(const std::string& path) const override {
        std::call_once(first, [this] { started.set_value(); });
        gate.wait();
        std::lock_guard lock(mutex);
        decodedBy.emplace_back(path, std::this_thread::get_id());
        return std::make_unique<DecodedPicture>();
    }
    Texture* textureFromPicture(std::unique_ptr<DecodedPicture>, const std::string& path) override {
        return NullRenderer::loadTexture(path);
    }
    std::shared_future<void> gate;
    mutable std::promise<void> started;
    mutable std::once_flag first;
    mutable std::mutex mutex;
    mutable std::vector<std::pair<std::string, std::thread::id>> decodedBy;
};

}  // namespace

// Where the renderer behind can decode on another thread, decoding ahead never holds up a
// frame: a frame's end hands the waiting pictures to a helper thread and returns while it
// works; a picture drawn while the helper decodes it waits for that decoding (not a second
// one), and one the helper has not started is decoded where it is drawn. Each picture is
// decoded once.
TEST_F(DeferredDecodeRendererTest, DecodingAheadRunsOnAHelperThread) {
    OffThreadRenderer behind;
    std::promise<void> open;
    behind.gate = open.get_future().share();
    {
        DeferredDecodeRenderer deferred(behind);
        deferred.setDecodeAhead(true);
        Ptr<Texture> a = deferred.loadTexture(png("a.png", 2, 2));
        Ptr<Texture> b = deferred.loadTexture(png("b.png", 2, 2));
        for (int frame = 0; frame < 3; ++frame) {
            deferred.beginFrame({});
            deferred.endFrame();  // returns although the helper is held at the gate
        }
        behind.started.get_future().wait();  // the helper has the first picture
        EXPECT_EQ(deferred.decodedCount(), 0u);
        EXPECT_TRUE(behind.loads.empty());
        open.set_value();
        const Quad quad{};
        deferred.beginFrame({});
        deferred.drawQuads(a, BlendMode::Normal, &quad, 1);  // the helper's: waited for
        deferred.drawQuads(b, BlendMode::Normal, &quad, 1);
        deferred.endFrame();
        EXPECT_EQ(deferred.decodedCount(), 2u);
        ASSERT_EQ(behind.drawn.size(), 2u);
        std::lock_guard lock(behind.mutex);
        std::vector<std::string> all = behind.loads;
        for (const auto& [path, thread] : behind.decodedBy) {
            all.push_back(path);
            EXPECT_NE(thread, std::this_thread::get_id()) << path;
        }
        std::sort(all.begin(), all.end());
        const std::string d = dir.string();
        EXPECT_EQ(all, (std::vector<std::string>{d + "/a.png", d + "/b.png"}));
        ASSERT_FALSE(behind.decodedBy.empty());
        EXPECT_EQ(behind.decodedBy.front().first, d + "/a.png");
        EXPECT_EQ(deferred.decodedOffThread() + behind.loads.size(), 2u);
    }
}
