// Pictures behind the deferred-decode renderer: sized from the PNG header, decoded by the
// renderer behind only when first drawn and then only once; damaged ones draw nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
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

namespace {

// A decoder of its own, for a renderer behind that comes later: notes what it decoded and on
// which thread, and holds until the test opens its gate.
struct GatedDecoder {
    std::shared_future<void> gate;
    /// Pictures whose path holds this are decoded opaque everywhere.
    std::string opaqueName;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::thread::id>> decoded;
    DeferredDecodeRenderer::PictureDecoder function() {
        return [this](const std::string& path) {
            gate.wait();
            std::lock_guard lock(mutex);
            decoded.emplace_back(path, std::this_thread::get_id());
            changed.notify_all();
            auto picture = std::make_unique<DecodedPicture>();
            picture->opaque = !opaqueName.empty() && path.find(opaqueName) != std::string::npos;
            return picture;
        };
    }
    void waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return decoded.size() >= count; });
    }
    std::vector<std::string> paths() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& [path, thread] : decoded) out.push_back(path);
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace

// A window opened after the first scene is built: the scene's pictures are decoded on helper
// threads before the renderer behind exists (only those the scene draws: the others wait for
// the frames), and its first frame waits for those decodings rather than decoding again.
TEST_F(DeferredDecodeRendererTest, AComingScenesPicturesAreDecodedBeforeTheRendererBehindExists) {
    OffThreadRenderer behind;  // makes the textures; its own decoding is never asked for
    std::promise<void> open;
    GatedDecoder decoder;
    decoder.gate = open.get_future().share();
    int opened = 0;
    {
        DeferredDecodeRenderer deferred(
            [&]() -> Renderer* {
                ++opened;
                return &behind;
            },
            decoder.function());
        deferred.setDecodeAhead(true);
        Ptr<Texture> sheet = deferred.loadTexture(png("sheet.png", 2, 2));
        Ptr<Texture> backdrop = deferred.loadTexture(png("backdrop.png", 4, 4));
        Ptr<Texture> splash = deferred.loadTexture(png("splash.png", 4, 4));
        EXPECT_EQ(backdrop->width(), 4);  // sized from the header, with nothing behind yet
        deferred.willShow({splash.get(), backdrop.get(), splash.get()});
        open.set_value();
        decoder.waitFor(2);
        EXPECT_EQ(opened, 0);
        const std::string d = dir.string();
        EXPECT_EQ(decoder.paths(), (std::vector<std::string>{d + "/backdrop.png", d + "/splash.png"}));

        ASSERT_TRUE(deferred.open());
        EXPECT_EQ(opened, 1);
        const Quad quad{};
        deferred.beginFrame({});
        deferred.drawQuads(backdrop, BlendMode::Normal, &quad, 1);
        deferred.drawQuads(splash, BlendMode::Normal, &quad, 1);
        deferred.endFrame();
        EXPECT_EQ(behind.drawn.size(), 2u);
        EXPECT_TRUE(behind.loads.empty());
        EXPECT_TRUE(behind.batches.empty());
        EXPECT_EQ(deferred.decodedOffThread(), 2u);
        // The frame's end handed the sheet to a helper.
        decoder.waitFor(3);
        std::lock_guard lock(decoder.mutex);
        EXPECT_EQ(decoder.decoded.back().first, d + "/sheet.png");
        for (const auto& [path, thread] : decoder.decoded)
            EXPECT_NE(thread, std::this_thread::get_id()) << path;
    }
    EXPECT_TRUE(behind.decodedBy.empty());
}

namespace {

// Notes the order the helpers start their pictures in (they finish in any order).
class StartNoter : public OffThreadRenderer {
public:
    std::unique_ptr<DecodedPicture> decodePicture(const std::string& path) const override {
        {
            std::lock_guard lock(startMutex);
            startedOrder.push_back(path);
        }
        return OffThreadRenderer::decodePicture(path);
    }
    mutable std::mutex startMutex;
    mutable std::vector<std::string> startedOrder;
};

}  // namespace

// A scene about to be shown goes before the pictures already waiting for the helper, and the
// pictures its last scene let go of are decoded ahead again.
TEST_F(DeferredDecodeRendererTest, AComingScenesPicturesGoAheadOfTheWaitingOnes) {
    StartNoter behind;
    std::promise<void> open;
    behind.gate = open.get_future().share();
    DeferredDecodeRenderer deferred(behind);
    deferred.setDecodeAhead(true);
    Ptr<Texture> first = deferred.loadTexture(png("first.png", 2, 2));
    std::vector<Ptr<Texture>> waiting;
    for (const char* name : {"w1.png", "w2.png", "w3.png"})
        waiting.emplace_back(deferred.loadTexture(png(name, 2, 2)));
    Ptr<Texture> coming = deferred.loadTexture(png("coming.png", 2, 2));
    deferred.beginFrame({});
    deferred.endFrame();  // all five go to the helper, which holds the first at the gate
    behind.started.get_future().wait();
    deferred.willShow({coming.get()});
    const std::string d = dir.string();
    const auto started = [&behind] {
        std::lock_guard lock(behind.startMutex);
        return behind.startedOrder;
    };
    // Where a second helper takes a coming scene's pictures, it starts on this one while the
    // first is still held; with one helper, the coming one is the next it starts.
    if (std::thread::hardware_concurrency() >= 3) {
        for (int i = 0; i < 5000 && started().size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(started(), (std::vector<std::string>{d + "/first.png", d + "/coming.png"}));
    }
    open.set_value();
    for (int frame = 0; frame < 5000 && deferred.decodedCount() < 5; ++frame) {
        deferred.beginFrame({});
        deferred.endFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(deferred.decodedCount(), 5u);
    const std::vector<std::string> order = started();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], d + "/first.png");
    EXPECT_EQ(order[1], d + "/coming.png");
    EXPECT_TRUE(behind.loads.empty());
}

// A renderer behind that comes later is made the first time something needs it, once; one that
// cannot be made is not asked for again, and nothing is made or drawn without it.
TEST_F(DeferredDecodeRendererTest, TheRendererBehindIsMadeWhenFirstNeeded) {
    for (const bool can : {true, false}) {
        SCOPED_TRACE(can ? "made" : "cannot be made");
        CountingRenderer behind;
        int asked = 0;
        DeferredDecodeRenderer deferred(
            [&]() -> Renderer* {
                ++asked;
                return can ? &behind : nullptr;
            },
            nullptr);
        Ptr<Texture> picture = deferred.loadTexture(png("picture.png", 2, 2));
        EXPECT_EQ(asked, 0);
        Ptr<Texture> made = deferred.createTexture(2, 2, nullptr);  // pixels: for the renderer behind
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(static_cast<bool>(made), can);
        EXPECT_EQ(deferred.open(), can);
        const Quad quad{};
        deferred.beginFrame({});
        deferred.drawQuads(picture, BlendMode::Normal, &quad, 1);
        deferred.endFrame();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(behind.drawn.size(), can ? 1u : 0u);
        EXPECT_EQ(deferred.drawCallsLastFrame(), can ? 1u : 0u);
    }
}

namespace {

Quad rectangle(float x0, float y0, float x1, float y1, std::uint8_t alpha = 255) {
    const Color4B c{255, 255, 255, alpha};
    return {{x0, y1, c, 0, 0}, {x0, y0, c, 0, 1}, {x1, y1, c, 1, 0}, {x1, y0, c, 1, 1}};
}

}  // namespace

// The first frame neither waits for nor draws what a later opaque picture covers whole (a
// backdrop under a splash): it is never seen. What sticks out from under it, what is drawn
// over it, and anything under a picture that lets some light through are drawn as usual; the
// covered picture shows in the first frame that does not cover it.
TEST_F(DeferredDecodeRendererTest, TheFirstFrameSkipsWhatAnOpaquePictureCoversWhole) {
    struct Case {
        const char* name;
        bool splashOpaque;
        std::uint8_t splashAlpha;
        bool backdropSeen;
    };
    for (const Case& c :
         {Case{"opaque splash", true, 255, false}, Case{"translucent picture", false, 255, true},
          Case{"splash faded", true, 200, true}}) {
        SCOPED_TRACE(c.name);
        OffThreadRenderer behind;
        std::promise<void> open;
        GatedDecoder decoder;
        decoder.gate = open.get_future().share();
        decoder.opaqueName = c.splashOpaque ? "splash" : "none";
        open.set_value();
        DeferredDecodeRenderer deferred([&]() -> Renderer* { return &behind; }, decoder.function());
        deferred.setDecodeAhead(true);
        Ptr<Texture> backdrop = deferred.loadTexture(png(std::string(c.name) + "-backdrop.png", 4, 4));
        Ptr<Texture> splash = deferred.loadTexture(png(std::string(c.name) + "-splash.png", 4, 4));
        Ptr<Texture> badge = deferred.loadTexture(png(std::string(c.name) + "-badge.png", 2, 2));
        deferred.willShow({backdrop.get(), splash.get()});
        decoder.waitFor(2);
        const Quad under = rectangle(10, 10, 90, 90), out = rectangle(80, 80, 120, 120),
                   whole = rectangle(0, 0, 100, 100, c.splashAlpha), over = rectangle(40, 40, 60, 60);
        deferred.beginFrame({});
        deferred.drawQuads(backdrop, BlendMode::Normal, &under, 1);
        deferred.drawQuads(badge, BlendMode::Normal, &out, 1);  // sticks out
        deferred.drawQuads(splash, BlendMode::Normal, &whole, 1);
        deferred.drawQuads(badge, BlendMode::Normal, &over, 1);
        deferred.endFrame();
        ASSERT_EQ(behind.quads.size(), c.backdropSeen ? 4u : 3u);
        EXPECT_EQ(behind.quads[c.backdropSeen ? 1 : 0][0].br.x, 120);
        EXPECT_EQ(behind.quads.back()[0].br.x, 60);
        deferred.beginFrame({});
        deferred.drawQuads(backdrop, BlendMode::Normal, &under, 1);
        deferred.endFrame();
        ASSERT_FALSE(behind.drawn.empty());
        EXPECT_EQ(behind.drawn.back()->width(), 4);
        EXPECT_EQ(behind.quads.back()[0].br.x, 90);
        EXPECT_TRUE(behind.decodedBy.empty());
    }
}
