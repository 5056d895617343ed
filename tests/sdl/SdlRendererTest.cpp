// The SDL renderer on the off-screen software target: batches become draw calls, the design
// area is stretched exactly over the output with y pointing up, blend modes, textures from
// files, pixels and memory, rotated sheet frames, text, and embedded particle pictures.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "Pictures.h"
#include "SdlRenderer.h"
#include "engine/Engine.h"
#include "engine/sdl/DesktopHost.h"

using namespace engine;
using engine::test::Picture;
using engine::test::Rgba;

namespace {

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::instance().reset();
        dir = test::scratchDir("render");
        Files::instance().setAssetRoot(dir.string());
        Files::instance().setSearchPaths({});
    }
    void TearDown() override {
        host.reset();
        Runtime::instance().reset();
        std::filesystem::remove_all(dir);
    }

    // A headless host drawing into an off-screen surface of the given size.
    void start(int width = 750, int height = 1134) {
        host = std::make_unique<sdl::DesktopHost>();
        sdl::DesktopOptions options;
        options.headless = true;
        options.windowWidth = width;
        options.windowHeight = height;
        ASSERT_TRUE(host->init(options));
        scene = Scene::create();
        Runtime::instance().runWithScene(scene);
        Runtime::instance().stepFrame();
    }
    Texture* solid(Rgba c, int w = 8, int h = 8) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), c.begin(), c.end());
        return Runtime::instance().renderer()->createTexture(w, h, px.data());
    }
    // A sprite of the texture covering the design rectangle (x, y, w, h).
    Sprite* cover(Texture* t, float x, float y, float w, float h) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setScale(w / static_cast<float>(t->width()), h / static_cast<float>(t->height()));
        s->setPosition(x + w / 2, y + h / 2);
        scene->addChild(s);
        return s;
    }
    Picture shoot() {
        const std::string path = (dir / "shot.png").string();
        EXPECT_TRUE(host->screenshot(path));
        return Picture::load(path);
    }

    std::filesystem::path dir;
    std::unique_ptr<sdl::DesktopHost> host;
    Scene* scene = nullptr;
};

void expectColour(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

// Large pictures drawn at about their own size (a level background, a full-screen page) once
// made SDL's software renderer read past the end of the texture and crash.
TEST_F(SdlRendererTest, LargePicturesNearTheirOwnSizeDraw) {
    start();
    const struct {
        int w, h;
        float x, y, dw, dh;
    } cases[] = {
        {750, 1134, 0, 0, 750, 1134},     {750, 750, 0, 134, 750, 1000}, {750, 64, 0, 0, 750, 1134},
        {750, 1701, 0, -2000, 750, 5000}, {163, 97, 300, 400, 163, 577},
    };
    for (const auto& c : cases) {
        Ptr<Texture> t = solid({0, 200, 0, 255}, c.w, c.h);
        Sprite* s = cover(t, c.x, c.y, c.dw, c.dh);
        const Picture shot = shoot();
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        expectColour(shot.at(375, 567), {0, 200, 0});
        s->removeFromParent();
    }
}

TEST_F(SdlRendererTest, OneDrawCallPerRunOfTheSameTextureAndBlend) {
    start();
    Ptr<Texture> a = solid({255, 0, 0, 255}), b = solid({0, 0, 255, 255});
    const struct {
        const char* order;  // A, B: textures; a: texture A drawn additively
        std::size_t calls;
    } cases[] = {{"AAAAAA", 1}, {"AAABBB", 2}, {"ABABAB", 6}, {"AABBAA", 3}, {"AAaAAA", 3}, {"B", 1}};
    for (const auto& c : cases) {
        scene->removeAllChildren();
        float x = 0;
        for (const char* p = c.order; *p; ++p, x += 20) {
            Sprite* s = cover(*p == 'B' ? b.get() : a.get(), x, 100, 16, 16);
            if (*p == 'a') s->setBlendMode(BlendMode::Additive);
        }
        Runtime::instance().drawNow();
        EXPECT_EQ(Runtime::instance().renderer()->drawCallsLastFrame(), c.calls) << c.order;
    }
}

TEST_F(SdlRendererTest, HeadlessFramesAreNotDrawnButScreenshotsAre) {
    start();
    cover(solid({255, 0, 0, 255}), 0, 0, 750, 1134);
    EXPECT_FALSE(Runtime::instance().isDrawEnabled());
    Runtime::instance().stepFrame();
    EXPECT_EQ(Runtime::instance().renderer()->drawCallsLastFrame(), 0u);
    const Picture shot = shoot();
    ASSERT_EQ(shot.width, 750);
    ASSERT_EQ(shot.height, 1134);
    expectColour(shot.at(375, 567), {255, 0, 0});
}

TEST_F(SdlRendererTest, StretchesTheDesignAreaExactlyWithYUp) {
    start(375, 1134);  // half as wide as the design area: x is squeezed, nothing is cut
    cover(solid({0, 255, 0, 255}), 0, 1084, 750, 50);     // a band along the top edge
    cover(solid({255, 0, 0, 255}), 0, 0, 100, 100);       // bottom left
    cover(solid({0, 0, 255, 255}), 650, 1034, 100, 100);  // top right, over the band
    const Picture shot = shoot();
    ASSERT_EQ(shot.width, 375);
    expectColour(shot.at(25, 1134 - 25), {255, 0, 0});
    expectColour(shot.at(60, 1134 - 25), {0, 0, 0});  // design x 120: past the red square
    expectColour(shot.at(350, 25), {0, 0, 255});
    expectColour(shot.at(5, 25), {0, 255, 0});  // the band spans the whole width
    expectColour(shot.at(370, 10), {0, 0, 255});
    expectColour(shot.at(187, 567), {0, 0, 0});
}

TEST_F(SdlRendererTest, NormalAndAdditiveBlending) {
    start();
    cover(solid({0, 100, 0, 255}), 0, 0, 750, 1134);
    cover(solid({200, 0, 0, 255}), 100, 100, 100, 100)->setBlendMode(BlendMode::Additive);
    cover(solid({200, 0, 0, 128}), 300, 100, 100, 100);
    Sprite* faded = cover(solid({200, 0, 0, 255}), 500, 100, 100, 100);
    faded->setOpacity(128);
    faded->setBlendMode(BlendMode::Additive);
    const Picture shot = shoot();
    expectColour(shot.at(150, 1134 - 150), {200, 100, 0});  // added onto the green
    expectColour(shot.at(350, 1134 - 150), {100, 50, 0});   // half covering it
    expectColour(shot.at(550, 1134 - 150), {100, 100, 0});  // half the red added
}

TEST_F(SdlRendererTest, ASceneFadeDrawsAnUntexturedBlackQuadOverEverything) {
    start();
    Sprite* white = cover(solid({255, 255, 255, 255}), 0, 0, 750, 1134);
    white->setGlobalZOrder(100);
    Scene* next = Scene::create();
    Runtime::instance().replaceSceneWithFade(next, 0.5f);
    for (int i = 0; i < 8; ++i) Runtime::instance().stepFrame();  // well into the fade out
    const float fade = Runtime::instance().fadeAmount();
    ASSERT_GT(fade, 0.2f);
    ASSERT_LT(fade, 0.9f);
    const Picture shot = shoot();
    const int expected = static_cast<int>(std::lround(255 * (1 - fade)));
    expectColour(shot.at(375, 567), {expected, expected, expected}, 4);
}

TEST_F(SdlRendererTest, TexturesFromFilesPixelsAndMemory) {
    start();
    const std::string file = (dir / "quarters.png").string();
    test::writePng(file, 40, 20, [](int x, int y) -> Rgba {
        if (y < 10) return x < 20 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        return x < 20 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
    });
    Renderer& r = *Runtime::instance().renderer();
    Ptr<Texture> fromFile = r.loadTexture(file);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->width(), 40);
    EXPECT_EQ(fromFile->height(), 20);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    Ptr<Texture> fromMemory = r.loadTextureFromMemory(bytes.data(), bytes.size(), "quarters");
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->width(), 40);

    const std::uint64_t from = Log::nextIndex();
    EXPECT_EQ(r.loadTexture((dir / "absent.png").string()), nullptr);
    const std::uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_EQ(r.loadTextureFromMemory(junk, sizeof junk, "junk"), nullptr);
    EXPECT_EQ(Log::since(from).size(), 2u);

    // The picture's top row is at the top of the screen.
    cover(fromFile, 0, 500, 400, 200);
    cover(fromMemory, 400, 500, 200, 100);
    const Picture shot = shoot();
    const int top = 1134 - 700;
    expectColour(shot.at(100, top + 50), {255, 0, 0});
    expectColour(shot.at(300, top + 50), {0, 255, 0});
    expectColour(shot.at(100, top + 150), {0, 0, 255});
    expectColour(shot.at(300, top + 150), {255, 255, 255});
    expectColour(shot.at(450, 1134 - 575), {255, 0, 0});
}

TEST_F(SdlRendererTest, RotatedSheetFramesShowUpright) {
    start();
    // A 20 x 10 picture, red on the left and blue on the right, stored a quarter turn
    // clockwise: 10 wide and 20 tall, its left (red) half on top.
    const std::string file = (dir / "sheet.png").string();
    test::writePng(file, 10, 20, [](int, int y) {
        return y < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
    Ptr<Texture> sheet = Runtime::instance().renderer()->loadTexture(file);
    ASSERT_TRUE(sheet);
    Sprite* s = Sprite::createWithSpriteFrame(
        SpriteFrame::create(sheet, Rect(0, 0, 20, 10), true, Vec2(), Size(20, 10)));
    s->setScale(10);
    s->setPosition(375, 567);
    scene->addChild(s);
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    const Picture shot = shoot();
    expectColour(shot.at(375 - 50, 567), {255, 0, 0});
    expectColour(shot.at(375 + 50, 567), {0, 0, 255});
    expectColour(shot.at(375, 567 - 60), {0, 0, 0});  // 100 tall, not 200
}

TEST_F(SdlRendererTest, LabelsRenderTextAndOnlyAgainWhenItChanges) {
    const std::string font = test::systemFont();
    ASSERT_FALSE(font.empty()) << "no font installed (scripts/deps installs fonts-comic-neue)";
    start();
    Label* label = Label::createWithTTF("Lanterra", font, 48);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 100);
    EXPECT_GT(size.height, 40);
    EXPECT_LT(size.height, 100);
    const unsigned made = label->renderCount();
    label->setString("Lanterra");
    Runtime::instance().drawNow();
    EXPECT_EQ(label->renderCount(), made);
    label->setString("Lanterra!");
    EXPECT_EQ(label->renderCount(), made + 1);
    EXPECT_GT(label->getContentSize().width, size.width);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
}

TEST_F(SdlRendererTest, LabelAlignmentPlacesTextInsideItsWidth) {
    const std::string font = test::systemFont();
    ASSERT_FALSE(font.empty());
    start();
    const struct {
        TextAlign align;
        int from, to;  // where the ink's middle must lie, in screen x
    } cases[] = {{TextAlign::Left, 75, 225}, {TextAlign::Center, 300, 450}, {TextAlign::Right, 525, 675}};
    for (const auto& c : cases) {
        scene->removeAllChildren();
        Label* label = Label::createWithTTF("ii", font, 40, 600, c.align);
        label->setTextColor({255, 255, 0, 255});
        label->setPosition(375, 567);
        scene->addChild(label);
        EXPECT_NEAR(label->getContentSize().width, 600, 1);
        const Picture shot = shoot();
        long sum = 0, count = 0;
        for (int y = 500; y < 634; ++y)
            for (int x = 0; x < 750; ++x)
                if (shot.at(x, y)[0] > 128) sum += x, ++count;
        ASSERT_GT(count, 0);
        const long middle = sum / count;
        EXPECT_GE(middle, c.from);
        EXPECT_LE(middle, c.to);
    }
}

TEST_F(SdlRendererTest, AMissingFontDrawsNothingAndLogsOnce) {
    start();
    const std::uint64_t from = Log::nextIndex();
    Label* a = Label::createWithTTF("hello", "fonts/absent.ttf", 20);
    Label* b = Label::createWithTTF("again", "fonts/absent.ttf", 20);
    scene->addChild(a);
    scene->addChild(b);
    EXPECT_NEAR(a->getContentSize().width, 0.55 * 20 * 5, 1e-3);
    Runtime::instance().drawNow();
    EXPECT_EQ(Runtime::instance().renderer()->drawCallsLastFrame(), 0u);
    std::size_t naming = 0;
    for (const LogLine& line : Log::since(from))
        if (line.text.find("absent.ttf") != std::string::npos) ++naming;
    EXPECT_EQ(naming, 1u);
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[n & 63] : '=';
    }
    return out;
}

std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& in) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // +16: gzip
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST_F(SdlRendererTest, ParticlesUseTheEmbeddedPictureWhenTheFileIsMissing) {
    start();
    const std::string png = (dir / "spark.png").string();
    test::writePng(png, 16, 16, [](int, int) { return Rgba{255, 0, 0, 255}; });
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::filesystem::remove(png);
    const std::string plist = (dir / "spark.plist").string();
    std::ofstream(plist)
        << "<plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><integer>1</integer>"
           "<key>particleLifespan</key><real>5</real>"
           "<key>duration</key><integer>-1</integer>"
           "<key>startParticleSize</key><real>100</real>"
           "<key>finishParticleSize</key><real>-1</real>"
           "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>"
           "<key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>"
           "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>"
           "<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>1</real>"
           "<key>blendFuncSource</key><integer>770</integer>"
           "<key>blendFuncDestination</key><integer>771</integer>"
           "<key>textureFileName</key><string>spark.png</string>"
           "<key>textureImageData</key><string>"
        << base64(gzip(bytes)) << "</string></dict></plist>";
    const std::uint64_t from = Log::nextIndex();
    ParticleSystem* p = ParticleSystem::create(plist);
    EXPECT_TRUE(Log::since(from).empty());
    p->setPosition(375, 567);
    scene->addChild(p);
    Runtime::instance().stepFrame();
    ASSERT_EQ(p->particleCount(), 1u);
    const Picture shot = shoot();
    expectColour(shot.at(375, 567), {255, 0, 0});
    expectColour(shot.at(375 + 40, 567 - 40), {255, 0, 0});
    expectColour(shot.at(375 + 60, 567), {0, 0, 0});
}

}  // namespace
