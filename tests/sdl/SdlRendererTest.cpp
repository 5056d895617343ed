// The SDL renderer on the off-screen software target: batches become draw calls, the design
// area is stretched exactly over the output with y pointing up, blend modes, textures from
// files, pixels and memory, rotated sheet frames, text, and embedded particle pictures.
// Pictures turned, flipped, stretched and stored turned in a sheet show the right way round on
// the off-screen target and (under a display) on a window's accelerated and software renderers.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "Pictures.h"
#include "SdlRenderer.h"
#include "SdlTest.h"
#include "engine/Engine.h"
#include "engine/NullBackends.h"
#include "engine/sdl/DesktopHost.h"

using namespace engine;
using engine::test::Picture;
using engine::test::Rgba;

namespace {

// Where a test draws: off screen, or in a window with SDL's accelerated renderer or its
// software one.
enum class Output { Offscreen, Window, SoftwareWindow };

bool haveDisplay() {
    return std::getenv("DISPLAY") && *std::getenv("DISPLAY");
}

class SdlRendererTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        dir = test::scratchDir("render");
        Files::instance().setAssetRoot(dir.string());
        Files::instance().setSearchPaths({});
    }
    void TearDown() override {
        if (windowRenderer) Runtime::instance().setRenderer(nullptr);
        windowRenderer.reset();
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        host.reset();
        std::filesystem::remove_all(dir);
        SdlTest::TearDown();
    }

    // A headless host drawing into an off-screen surface of the given size, or into a window.
    void start(int width = 750, int height = 1134, Output output = Output::Offscreen) {
        host = std::make_unique<sdl::DesktopHost>();
        sdl::DesktopOptions options;
        options.headless = true;
        options.windowWidth = width;
        options.windowHeight = height;
        ASSERT_TRUE(host->init(options));
        if (output != Output::Offscreen) openWindow(width, height, output == Output::SoftwareWindow);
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
    // A hidden window (a shown one takes the focus from the other windows on a display without
    // a window manager) whose renderer draws in place of the off-screen one.
    void openWindow(int width, int height, bool software) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        video = true;
        window = SDL_CreateWindow("renderer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                  SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_Renderer* r =
            SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
        ASSERT_NE(r, nullptr) << SDL_GetError();
        SDL_RendererInfo info;
        ASSERT_EQ(SDL_GetRendererInfo(r, &info), 0);
        EXPECT_EQ((info.flags & SDL_RENDERER_SOFTWARE) != 0, software) << info.name;
        windowRenderer = std::make_unique<sdl::SdlRenderer>(r);
        Runtime::instance().setRenderer(windowRenderer.get());
    }
    // The SDL renderer itself drawing (off screen, not the headless host's wrapper round it,
    // or in a window) over a patterned backdrop that covers the whole 750 x 1134 output.
    void startOverPattern(Output output) {
        start(750, 1134, output);
        if (HasFatalFailure()) return;
        if (!windowRenderer) {
            windowRenderer = sdl::SdlRenderer::createOffscreen(750, 1134);
            ASSERT_TRUE(windowRenderer);
            Runtime::instance().setRenderer(windowRenderer.get());
        }
        std::vector<std::uint8_t> px;
        for (int y = 0; y < 1134; ++y)
            for (int x = 0; x < 750; ++x)
                px.insert(px.end(), {static_cast<std::uint8_t>(x / 3), static_cast<std::uint8_t>(y / 5),
                                     static_cast<std::uint8_t>((x ^ y) & 255), 255});
        cover(Runtime::instance().renderer()->createTexture(750, 1134, px.data()), 0, 0, 750, 1134);
    }
    Picture shoot() {
        const std::string path = (dir / "shot.png").string();
        if (windowRenderer) {
            Runtime::instance().drawNow();
            EXPECT_TRUE(windowRenderer->saveScreenshot(path));
        } else {
            EXPECT_TRUE(host->screenshot(path));
        }
        return Picture::load(path);
    }

    std::filesystem::path dir;
    std::unique_ptr<sdl::DesktopHost> host;
    bool video = false;
    SDL_Window* window = nullptr;
    std::unique_ptr<sdl::SdlRenderer> windowRenderer;
    Scene* scene = nullptr;
};

void expectColour(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

// The pictures a frame shows for the first time are decoded together, on several threads: each
// comes out whole and in its place, and one that cannot be read leaves a gap, not a crash.
TEST_F(SdlRendererTest, PicturesDecodedTogetherShowAsEachAlone) {
    start();
    const std::array<Rgba, 4> colours{Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}, Rgba{0, 0, 255, 255},
                                      Rgba{255, 255, 0, 255}};
    std::vector<std::string> files;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        files.push_back((dir / ("quarter" + std::to_string(i) + ".png")).string());
        test::writePng(files.back(), 30 + static_cast<int>(i), 20, [&](int, int) { return colours[i]; });
    }
    const std::string damaged = (dir / "damaged.png").string();
    std::ofstream(damaged, std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x08\0\0\0\x08junk", 28);

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    {
        sdl::SdlRenderer direct(SDL_CreateSoftwareRenderer(target));
        const std::vector<std::string> asked{
            files[0], (dir / "absent.png").string(), damaged, files[1], files[2], files[3]};
        const std::vector<Ptr<Texture>> got = direct.loadTextures(asked);
        ASSERT_EQ(got.size(), asked.size());
        EXPECT_FALSE(got[1]);
        EXPECT_FALSE(got[2]);
        for (std::size_t i : {0u, 3u, 4u, 5u}) {
            ASSERT_TRUE(got[i]) << asked[i];
            EXPECT_EQ(got[i]->width(), 30 + static_cast<int>(i == 0 ? 0 : i - 2)) << asked[i];
        }
    }
    SDL_FreeSurface(target);

    // Through the game's renderer: one frame, four new pictures.
    Renderer& r = *Runtime::instance().renderer();
    for (std::size_t i = 0; i < files.size(); ++i) {
        Ptr<Texture> t = r.loadTexture(files[i]);
        ASSERT_TRUE(t);
        cover(t, 375.0f * static_cast<float>(i % 2), 567.0f * static_cast<float>(i / 2), 375, 567);
    }
    const Picture shot = shoot();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const int x = 187 + 375 * static_cast<int>(i % 2), y = 1134 - 283 - 567 * static_cast<int>(i / 2);
        expectColour(shot.at(x, y), {colours[i][0], colours[i][1], colours[i][2]});
    }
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

    // A file that cannot be decoded is named by the texture cache that asked for it, so the
    // renderer adds no line of its own; pictures from memory are named here.
    const std::uint64_t from = Log::nextIndex();
    EXPECT_EQ(r.loadTexture((dir / "absent.png").string()), nullptr);
    EXPECT_TRUE(Log::since(from).empty());
    const std::uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_EQ(r.loadTextureFromMemory(junk, sizeof junk, "junk"), nullptr);
    EXPECT_EQ(Log::since(from).size(), 1u);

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

// A 1024 x 1024 sheet, magenta where no frame is, holding a 40 x 20 picture in four colours
// twice, deep in the sheet: as it is, and stored a quarter turn clockwise.
constexpr int kSheet = 1024, kPictureW = 40, kPictureH = 20;
constexpr float kPlainX = 960, kPlainY = 1000, kTurnedX = 900, kTurnedY = 960;

Rgba quarterColour(bool left, bool top) {
    if (top) return left ? Rgba{230, 30, 30, 255} : Rgba{30, 200, 30, 255};
    return left ? Rgba{30, 30, 230, 255} : Rgba{240, 220, 20, 255};
}

std::vector<std::uint8_t> quartersSheet() {
    std::vector<std::uint8_t> px;
    px.reserve(static_cast<std::size_t>(kSheet * kSheet * 4));
    for (int i = 0; i < kSheet * kSheet; ++i) px.insert(px.end(), {255, 0, 255, 255});
    const auto put = [&px](int x, int y, const Rgba& c) {
        std::copy(c.begin(), c.end(), px.begin() + (y * kSheet + x) * 4);
    };
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            const Rgba c = quarterColour(x < kPictureW / 2, y < kPictureH / 2);
            put(static_cast<int>(kPlainX) + x, static_cast<int>(kPlainY) + y, c);
            // Turned clockwise: the picture's left column becomes the stored top row.
            put(static_cast<int>(kTurnedX) + kPictureH - 1 - y, static_cast<int>(kTurnedY) + x, c);
        }
    return px;
}

class TurnedPicturesTest : public SdlRendererTest, public ::testing::WithParamInterface<Output> {
protected:
    void SetUp() override {
        SdlRendererTest::SetUp();
        if (GetParam() != Output::Offscreen && !haveDisplay())
            GTEST_SKIP() << "no display (run under xvfb-run -a)";
        start(750, 1134, GetParam());
        if (HasFatalFailure()) return;
        const auto px = quartersSheet();
        sheet = Runtime::instance().renderer()->createTexture(kSheet, kSheet, px.data());
        ASSERT_TRUE(sheet);
        const Size size(kPictureW, kPictureH);
        plain = SpriteFrame::create(sheet, Rect(kPlainX, kPlainY, kPictureW, kPictureH), false, Vec2(), size);
        turned =
            SpriteFrame::create(sheet, Rect(kTurnedX, kTurnedY, kPictureW, kPictureH), true, Vec2(), size);
    }
    Sprite* add(bool storedTurned, bool flipX, bool flipY, float degrees, float sx, float sy, Vec2 at) {
        Sprite* s = Sprite::createWithSpriteFrame(storedTurned ? turned.get() : plain.get());
        s->setFlippedX(flipX);
        s->setFlippedY(flipY);
        s->setRotation(degrees);
        s->setScale(sx, sy);
        s->setPosition(at);
        scene->addChild(s);
        return s;
    }
    // The texels at the corners of each quarter show their quarter's colour where the sprite
    // puts them: the picture's edge texels (nothing of the sheet around it leaks in) and the
    // texels one in from the edges between quarters (SDL's software filler may be a texel
    // out). Linear filtering blends up to a sixth of the neighbouring texels into a corner.
    static void expectQuarters(const Picture& shot, const Sprite* s, bool flipX, bool flipY) {
        const float fx = static_cast<float>(shot.width) / 750, fy = static_cast<float>(shot.height) / 1134;
        for (float x : {0.5f, 18.5f, 21.5f, 39.5f})
            for (float y : {0.5f, 8.5f, 11.5f, 19.5f}) {
                // Texel (x, y) counts from the picture's top left; node space has y up.
                const Vec2 node(flipX ? kPictureW - x : x, flipY ? y : kPictureH - y);
                const Vec2 world = s->convertToWorldSpace(node);
                const int px = static_cast<int>(std::floor(world.x * fx));
                const int py = static_cast<int>(std::floor((1134 - world.y) * fy));
                SCOPED_TRACE(testing::Message() << "texel " << x << "," << y << " at " << px << "," << py);
                ASSERT_TRUE(px >= 0 && py >= 0 && px < shot.width && py < shot.height);
                const Rgba want = quarterColour(x < kPictureW / 2, y < kPictureH / 2);
                expectColour(shot.at(px, py), {want[0], want[1], want[2]}, 48);
            }
    }

    Ptr<Texture> sheet;
    Ptr<SpriteFrame> plain, turned;
};

TEST_P(TurnedPicturesTest, SmallPicturesShowTheRightWayRound) {
    for (float degrees : {0.0f, 90.0f, 180.0f, 270.0f, 30.0f}) {
        scene->removeAllChildren();
        struct Placed {
            Sprite* sprite;
            bool turned, flipX, flipY;
        };
        std::vector<Placed> placed;
        for (int i = 0; i < 8; ++i) {
            const bool storedTurned = i & 1, flipX = i & 2, flipY = i & 4;
            const Vec2 at(i % 2 ? 560.0f : 190.0f, 150.0f + static_cast<float>(i / 2) * 270);
            placed.push_back(
                {add(storedTurned, flipX, flipY, degrees, 6, 6, at), storedTurned, flipX, flipY});
        }
        const Picture shot = shoot();
        for (const Placed& p : placed) {
            SCOPED_TRACE(testing::Message()
                         << degrees << " degrees, " << (p.turned ? "stored turned" : "plain")
                         << (p.flipX ? ", flipped x" : "") << (p.flipY ? ", flipped y" : ""));
            expectQuarters(shot, p.sprite, p.flipX, p.flipY);
        }
    }
}

// Stretched over the screen, deep in a large sheet: SDL's software filler overflowed on these.
TEST_P(TurnedPicturesTest, PicturesStretchedOverTheScreenShowTheRightWayRound) {
    const struct {
        float degrees, sx, sy;
    } turns[] = {{0, 750.0f / kPictureW, 1134.0f / kPictureH},
                 {0, -750.0f / kPictureW, 1134.0f / kPictureH},
                 {0, -750.0f / kPictureW, -1134.0f / kPictureH},
                 {90, 1134.0f / kPictureW, 750.0f / kPictureH},
                 {30, 12, 24}};
    for (const auto& t : turns)
        for (bool storedTurned : {false, true})
            for (bool flip : {false, true}) {
                scene->removeAllChildren();
                Sprite* s = add(storedTurned, flip, flip, t.degrees, t.sx, t.sy, Vec2(375, 567));
                const Picture shot = shoot();
                SCOPED_TRACE(testing::Message() << t.degrees << " degrees, scale " << t.sx << " x " << t.sy
                                                << ", " << (storedTurned ? "stored turned" : "plain")
                                                << (flip ? ", flipped both ways" : ""));
                expectQuarters(shot, s, flip, flip);
            }
}

INSTANTIATE_TEST_SUITE_P(Outputs, TurnedPicturesTest,
                         ::testing::Values(Output::Offscreen, Output::Window, Output::SoftwareWindow),
                         [](const ::testing::TestParamInfo<Output>& output) {
                             switch (output.param) {
                                 case Output::Window:
                                     return "Window";
                                 case Output::SoftwareWindow:
                                     return "SoftwareWindow";
                                 case Output::Offscreen:
                                     break;
                             }
                             return "Offscreen";
                         });

// A veil of one colour stretched over the screen (the game's dimming) is blended by the
// renderer itself once its scaled copy is made: the picture is the one SDL's own blending gave
// in the frame before the copy, within 2 / 255, off screen and in a window.
class VeilTest : public SdlRendererTest, public ::testing::WithParamInterface<Output> {};

TEST_P(VeilTest, AVeilOfOneColourLooksAsSdlBlendsIt) {
    if (GetParam() != Output::Offscreen && !haveDisplay())
        GTEST_SKIP() << "no display (run under xvfb-run -a)";
    startOverPattern(GetParam());
    if (HasFatalFailure()) return;
    cover(solid({12, 16, 32, 255}, 32, 32), 0, 0, 750, 1134)->setOpacity(100);
    auto* renderer = dynamic_cast<sdl::SdlRenderer*>(Runtime::instance().renderer());
    ASSERT_NE(renderer, nullptr);
    const std::size_t before = renderer->ownBlends();
    const Picture bySdl = shoot();  // the veil's first frame: scaled and blended by SDL
    EXPECT_EQ(renderer->ownBlends(), before);
    shoot();  // the copy is made
    const Picture own = shoot();
    EXPECT_GT(renderer->ownBlends(), before);
    ASSERT_EQ(own.width, bySdl.width);
    EXPECT_LE(own.difference(bySdl).worst, 2);
    // Darker than the picture, by about the veil's share.
    EXPECT_NEAR(own.at(600, 10)[0], 200 * 155 / 255 + 12 * 100 / 255, 3);
}

INSTANTIATE_TEST_SUITE_P(SoftwareOutputs, VeilTest,
                         ::testing::Values(Output::Offscreen, Output::SoftwareWindow),
                         [](const ::testing::TestParamInfo<Output>& p) {
                             return p.param == Output::Offscreen ? "Offscreen" : "SoftwareWindow";
                         });

// Glowing (additive) particles are added to the output by the renderer itself: turned copies
// scaled up, down or not at all, particles turned inside a parent stretched apart across and
// down (filled triangle by triangle), tinted, see-through, piled up until the channels
// saturate and cut by the output's edges. The picture is the very one SDL draws, pixel for
// pixel, off screen (ARGB8888) and in a window (RGB888).
class GlowTest : public SdlRendererTest, public ::testing::WithParamInterface<Output> {};

TEST_P(GlowTest, GlowingParticlesAreAddedExactlyAsSdlAddsThem) {
    if (GetParam() != Output::Offscreen && !haveDisplay())
        GTEST_SKIP() << "no display (run under xvfb-run -a)";
    startOverPattern(GetParam());
    if (HasFatalFailure()) return;
    // A soft spark: brighter and more opaque towards its middle, with a little noise.
    constexpr int kSpark = 40;
    std::vector<std::uint8_t> px;
    for (int y = 0; y < kSpark; ++y)
        for (int x = 0; x < kSpark; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 19.5f, static_cast<float>(y) - 19.5f);
            const int noise = (x * 37 + y * 91) % 23;
            px.insert(
                px.end(),
                {255, static_cast<std::uint8_t>(std::clamp(230 - 6 * static_cast<int>(d), 0, 255)),
                 static_cast<std::uint8_t>(60 + noise * 4),
                 static_cast<std::uint8_t>(std::clamp(255 - 13 * static_cast<int>(d) + noise, 0, 255))});
        }
    Ptr<Texture> spark = Runtime::instance().renderer()->createTexture(kSpark, kSpark, px.data());
    struct Case {
        float x, y, degrees, scale, parentX, parentY;
        Color3B colour;
        std::uint8_t opacity;
    };
    const Case cases[] = {
        {120, 900, 30, 1.7f, 1, 1, {255, 255, 255}, 255},     // turned, scaled up
        {300, 900, 0, 1, 1, 1, {255, 255, 255}, 255},         // upright at its own size
        {450, 900, 45, 0.6f, 1, 1, {200, 120, 40}, 180},      // turned, scaled down, tinted
        {600, 900, 100, 2.5f, 1, 1, {255, 90, 30}, 230},      // turned, large
        {150, 600, 25, 1, 1.6f, 0.9f, {255, 255, 255}, 255},  // stretched apart
        {350, 600, 70, 1.3f, 0.7f, 1.8f, {255, 211, 74}, 230},
        {500, 600, 160, 0.8f, 2.2f, 1.1f, {90, 200, 255}, 120},
        {10, 400, 35, 1.5f, 1.7f, 1, {255, 255, 255}, 255},       // stretched, cut by the left edge
        {740, 300, 50, 2, 1, 1, {255, 255, 255}, 255},            // turned, cut by the right edge
        {375, 5, 15, 2, 1, 1, {255, 180, 60}, 255},               // turned, cut by the top
        {375, 1130, 60, 1.2f, 1.5f, 0.8f, {255, 255, 255}, 255},  // stretched, cut by the bottom
    };
    for (const Case& c : cases)
        for (int pile = 0; pile < 3; ++pile) {  // three on top of each other: channels saturate
            Node* parent = Node::create();
            parent->setPosition(c.x, c.y);
            parent->setScale(c.parentX, c.parentY);
            Sprite* s = Sprite::createWithTexture(spark);
            s->setBlendMode(BlendMode::Additive);
            s->setRotation(c.degrees + static_cast<float>(pile) * 3);
            s->setScale(c.scale);
            s->setColor(c.colour);
            s->setOpacity(c.opacity);
            parent->addChild(s);
            scene->addChild(parent);
        }
    auto* renderer = dynamic_cast<sdl::SdlRenderer*>(Runtime::instance().renderer());
    ASSERT_NE(renderer, nullptr);
    renderer->setOwnDrawing(false);
    const Picture bySdl = shoot();
    renderer->setOwnDrawing(true);
    const std::size_t adds = renderer->ownAdds(), fills = renderer->ownFills();
    const Picture own = shoot();
    EXPECT_GT(renderer->ownAdds(), adds);
    EXPECT_GT(renderer->ownFills(), fills);
    ASSERT_EQ(own.width, bySdl.width);
    ASSERT_EQ(own.height, bySdl.height);
    const Picture::Difference diff = own.difference(bySdl);
    EXPECT_EQ(diff.worst, 0) << diff.channels << " channels differ";
    // The sparks did show: brighter than the backdrop where they pile up.
    EXPECT_GT(own.at(300, 234)[1], 250);
}

// Sprites drawn larger or smaller than their texels (the girl's pulsing shield, the
// ultimate's streaks, the stretched bullseyes) are blended by the renderer itself: plain,
// tinted, see-through, from part of a sheet, cut by the output's edges. The very picture SDL
// draws, pixel for pixel.
TEST_P(GlowTest, ScaledSpritesAreBlendedExactlyAsSdlBlendsThem) {
    if (GetParam() != Output::Offscreen && !haveDisplay())
        GTEST_SKIP() << "no display (run under xvfb-run -a)";
    startOverPattern(GetParam());
    if (HasFatalFailure()) return;
    // A sheet of 60 x 50: opaque, see-through and clear texels in bands, colours everywhere.
    constexpr int kW = 60, kH = 50;
    std::vector<std::uint8_t> px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(255 - y * 5),
                                 static_cast<std::uint8_t>((x * y) & 255),
                                 static_cast<std::uint8_t>(y < 10   ? 255
                                                           : y < 20 ? 0
                                                                    : (x * 9 + y * 3) & 255)});
    Ptr<Texture> sheet = Runtime::instance().renderer()->createTexture(kW, kH, px.data());
    Ptr<SpriteFrame> part = SpriteFrame::create(sheet, Rect(10, 5, 30, 40), false, Vec2(), Size(30, 40));
    struct Case {
        float x, y, sx, sy;
        bool part;
        Color3B colour;
        std::uint8_t opacity;
    };
    const Case cases[] = {
        {120, 900, 2.3f, 2.3f, false, {255, 255, 255}, 255},  // plain, larger
        {320, 900, 0.7f, 0.6f, false, {255, 255, 255}, 255},  // plain, smaller
        {520, 900, 3.1f, 1.4f, true, {255, 255, 255}, 255},   // part of the sheet
        {150, 600, 2, 2, false, {200, 120, 40}, 255},         // tinted
        {400, 600, 2.5f, 1.5f, false, {255, 255, 255}, 120},  // see-through
        {620, 600, 1.8f, 2.2f, true, {90, 200, 255}, 200},
        {5, 300, 3, 3, false, {255, 255, 255}, 255},     // cut by the left edge
        {745, 300, 2, 4, true, {255, 255, 255}, 180},    // cut by the right edge
        {375, 1130, 4, 2, false, {255, 200, 200}, 255},  // cut by the top
    };
    for (const Case& c : cases) {
        Sprite* s = c.part ? Sprite::createWithSpriteFrame(part) : Sprite::createWithTexture(sheet);
        s->setPosition(c.x, c.y);
        s->setScale(c.sx, c.sy);
        s->setColor(c.colour);
        s->setOpacity(c.opacity);
        scene->addChild(s);
    }
    auto* renderer = dynamic_cast<sdl::SdlRenderer*>(Runtime::instance().renderer());
    ASSERT_NE(renderer, nullptr);
    renderer->setOwnDrawing(false);
    const Picture bySdl = shoot();
    renderer->setOwnDrawing(true);
    const std::size_t copies = renderer->ownCopies();
    const Picture own = shoot();
    EXPECT_GE(renderer->ownCopies(), copies + std::size(cases));
    ASSERT_EQ(own.width, bySdl.width);
    ASSERT_EQ(own.height, bySdl.height);
    const Picture::Difference diff = own.difference(bySdl);
    EXPECT_EQ(diff.worst, 0) << diff.channels << " channels differ";
}

INSTANTIATE_TEST_SUITE_P(SoftwareOutputs, GlowTest,
                         ::testing::Values(Output::Offscreen, Output::SoftwareWindow),
                         [](const ::testing::TestParamInfo<Output>& p) {
                             return p.param == Output::Offscreen ? "Offscreen" : "SoftwareWindow";
                         });

// Drawn at its own size a sheet frame shows exactly its texels, flipped or not, even where the
// frame's edge in texture coordinates falls a hair short of a texel (7 / 750 does).
TEST_F(SdlRendererTest, AFrameAtItsOwnSizeShowsExactlyItsTexels) {
    start();
    constexpr int w = 750, h = 40;
    std::vector<std::uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(x & 255),
                                 static_cast<std::uint8_t>((x >> 8) * 64 + y), 128, 255});
    Ptr<Texture> sheet = Runtime::instance().renderer()->createTexture(w, h, px.data());
    const Rect frame(7, 3, 64, 32);
    const struct {
        bool flipX, flipY;
        int left, top;  // on the screen
    } cases[] = {
        {false, false, 100, 100}, {true, false, 300, 100}, {false, true, 100, 300}, {true, true, 300, 300}};
    for (const auto& c : cases) {
        Sprite* s =
            Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, frame, false, Vec2(), frame.size));
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setPosition(static_cast<float>(c.left) + 32, 1134.0f - static_cast<float>(c.top) - 16);
        scene->addChild(s);
    }
    const Picture shot = shoot();
    for (const auto& c : cases) {
        int wrong = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 64; ++i) {
                const int tx = 7 + (c.flipX ? 63 - i : i), ty = 3 + (c.flipY ? 31 - j : j);
                const std::array<int, 3> want{tx & 255, (tx >> 8) * 64 + ty, 128};
                if (shot.at(c.left + i, c.top + j) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "flipped x " << c.flipX << ", flipped y " << c.flipY;
    }
}

// On OpenGL every draw state the game uses is used once behind the splash, one a frame from
// the second on, in drawn frames and still ones alike, so play never waits for a shader to
// compile; unseen: a frame shows only its scene. The software renderer has nothing to warm.
TEST_F(SdlRendererTest, OpenGlWarmsItsDrawStatesOnceBehindTheSplash) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    start(750, 1134, Output::Window);
    if (HasFatalFailure()) return;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(windowRenderer->sdl(), &info);
    if (std::string(info.name).rfind("opengl", 0) != 0) GTEST_SKIP() << "no OpenGL here: " << info.name;
    cover(solid({200, 100, 50, 255}), 0, 0, 750, 1134);
    sdl::SdlRenderer& r = *windowRenderer;
    shoot();
    r.present();
    const std::size_t first = r.warmedDrawStates();
    r.idleFrame();  // a still frame
    EXPECT_EQ(r.warmedDrawStates(), first + 1);
    const Picture shot = shoot();  // a drawn one
    r.present();
    EXPECT_EQ(r.warmedDrawStates(), first + 2);
    expectColour(shot.at(0, 0), {200, 100, 50}, 2);
    expectColour(shot.at(20, 20), {200, 100, 50}, 2);
    // The first states are fills of the corner, then copies of a picture: drawn frames show none
    // of them either.
    for (int frame = 0; frame < 12; ++frame) {
        const Picture drawn = shoot();
        r.present();
        expectColour(drawn.at(0, 0), {200, 100, 50}, 2);
        expectColour(drawn.at(20, 20), {200, 100, 50}, 2);
    }
    for (int frame = 0; frame < 80; ++frame) r.idleFrame();
    // Untextured and eight textures (two layouts, four shapes), each blended two ways, upright,
    // turned and over the whole output; the bars' fill, a fill blended each way, and a copy of the
    // first picture blended each way: each once.
    EXPECT_EQ(r.warmedDrawStates(), 9u * 2 * 3 + 1 + 2 + 2);
    expectColour(shoot().at(0, 0), {200, 100, 50}, 2);
    expectColour(shoot().at(20, 20), {200, 100, 50}, 2);

    auto software = sdl::SdlRenderer::createOffscreen(64, 64);
    ASSERT_TRUE(software);
    for (int frame = 0; frame < 3; ++frame)
        software->beginFrame({}), software->endFrame(), software->idleFrame();
    EXPECT_EQ(software->warmedDrawStates(), 0u);
}

// A sprite at its own size shows all its texels, one to a pixel, wherever it stands: at these
// places the float sum of its corners comes out a hair under its width and height (31.99999),
// which SDL's copy truncated to a pixel less, rescaling the picture and losing a column and a
// row.
TEST_F(SdlRendererTest, ASpriteAtItsOwnSizeKeepsItsSizeAtEveryPlace) {
    start();
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px.insert(px.end(),
                      {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 200, 255});
    Ptr<Texture> t = Runtime::instance().renderer()->createTexture(32, 32, px.data());
    for (const float at : {112.18f, 113.43f, 112.0f}) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setPosition(at, at);
        scene->addChild(s);
        const Picture shot = shoot();
        // Its top-left corner lands on the pixel SDL truncates the corner's position to.
        const int left = static_cast<int>(at - 16), top = static_cast<int>(1134 - (at + 16));
        int wrong = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                if (shot.at(left + i, top + j) != std::array<int, 3>{i * 8, j * 8, 200}) ++wrong;
        EXPECT_EQ(wrong, 0) << "at " << at;
        s->removeFromParent();
    }
}

// A texture's blend mode, colour and opacity are handed to SDL only when they change: a run of
// sprites in one colour sets nothing after the first, a frame like the last one sets only what
// its runs switch between.
TEST_F(SdlRendererTest, TextureStateIsSetOnlyWhenItChanges) {
    start();
    auto renderer = sdl::SdlRenderer::createOffscreen(750, 1134);
    ASSERT_TRUE(renderer);
    const std::uint8_t white[4 * 16 * 16] = {};
    Ptr<Texture> t = renderer->createTexture(16, 16, white);
    const auto quads = [](Color4B c) {
        std::vector<Quad> q;
        for (int k = 0; k < 50; ++k) {
            const float x = static_cast<float>(k * 10), y = 100;
            q.push_back(
                {{x, y + 16, c, 0, 0}, {x, y, c, 0, 1}, {x + 16, y + 16, c, 1, 0}, {x + 16, y, c, 1, 1}});
        }
        return q;
    };
    const std::vector<Quad> plain = quads({255, 255, 255, 255}), faded = quads({255, 255, 255, 128}),
                            tinted = quads({255, 0, 0, 128});
    const auto frame = [&](std::initializer_list<const std::vector<Quad>*> runs) {
        const std::size_t before = renderer->textureStateChanges();
        renderer->beginFrame({0, 0, 0, 255});
        for (const std::vector<Quad>* run : runs)
            renderer->drawQuads(t, BlendMode::Normal, run->data(), run->size());
        renderer->endFrame();
        return renderer->textureStateChanges() - before;
    };
    EXPECT_EQ(frame({&plain}), 0u);  // made for blending by alpha, in white
    EXPECT_EQ(frame({&plain, &plain}), 0u);
    EXPECT_EQ(frame({&plain, &faded}), 1u);           // the opacity, once for the whole run
    EXPECT_EQ(frame({&plain, &faded}), 2u);           // back to opaque, then faded again
    EXPECT_EQ(frame({&faded, &tinted, &plain}), 3u);  // the colour to red, and both back
    const Quad glow = plain.front();
    renderer->beginFrame({0, 0, 0, 255});
    const std::size_t before = renderer->textureStateChanges();
    renderer->drawQuads(t, BlendMode::Additive, &glow, 1);
    renderer->drawQuads(t, BlendMode::Additive, &glow, 1);
    EXPECT_EQ(renderer->textureStateChanges() - before, 1u);  // the blend mode, once
}

// One batch drawn partly as rectangle copies and partly as triangles keeps its order.
TEST_F(SdlRendererTest, QuadsOfOneBatchOverlapInTheirOrder) {
    start();
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(x < 8 ? 255 : 0),
                                 static_cast<std::uint8_t>(x / 8 == 1 ? 255 : 0),
                                 static_cast<std::uint8_t>(x >= 16 ? 255 : 0), 255});
    Ptr<Texture> sheet = Runtime::instance().renderer()->createTexture(24, 8, px.data());
    const Size eight(8, 8);
    // Red drawn as a copy, green stored turned (triangles) over it, blue (a copy) over both.
    const struct {
        Rect rect;
        bool turned;
        float size;
    } layers[] = {
        {Rect(0, 0, 8, 8), false, 300}, {Rect(8, 0, 8, 8), true, 200}, {Rect(16, 0, 8, 8), false, 100}};
    for (const auto& l : layers) {
        Sprite* s =
            Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, l.rect, l.turned, Vec2(), eight));
        s->setScale(l.size / 8);
        s->setPosition(375, 567);
        scene->addChild(s);
    }
    const Picture shot = shoot();
    EXPECT_EQ(Runtime::instance().renderer()->drawCallsLastFrame(), 1u);
    expectColour(shot.at(375, 567), {0, 0, 255});
    expectColour(shot.at(375 + 75, 567), {0, 255, 0});
    expectColour(shot.at(375 + 125, 567), {255, 0, 0});
}

// Quads handed straight to the renderer: odd ones neither crash nor take their batch with them,
// and untextured ones blend as asked.
TEST_F(SdlRendererTest, OddQuadsNeitherCrashNorSpoilTheirBatch) {
    start();
    auto renderer = sdl::SdlRenderer::createOffscreen(750, 1134);
    ASSERT_TRUE(renderer);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    Ptr<Texture> t = renderer->createTexture(1, 1, white);
    const auto quad = [](float x0, float y0, float x1, float y1, Color4B c, float u0 = 0, float u1 = 1) {
        return Quad{{x0, y1, c, u0, u0}, {x0, y0, c, u0, u1}, {x1, y1, c, u1, u0}, {x1, y0, c, u1, u1}};
    };
    const float nan = std::nanf("");
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const Quad textured[] = {
        quad(nan, 0, 100, 100, red),
        quad(-1e9f, -1e9f, 1e9f, 1e9f, green),     // far too large to draw: left out
        quad(0, 0, 100, 100, red, -0.01f, 1.01f),  // coordinates a little outside 0..1
        quad(200, 0, 300, 100, green),
    };
    const Quad under = quad(400, 0, 500, 100, red);
    const Quad added = quad(400, 0, 500, 100, blue);
    const Quad blended = quad(600, 0, 700, 100, {0, 0, 255, 128});
    renderer->beginFrame({0, 0, 0, 255});
    renderer->drawQuads(t, BlendMode::Normal, textured, std::size(textured));
    renderer->drawQuads(nullptr, BlendMode::Normal, &under, 1);
    renderer->drawQuads(nullptr, BlendMode::Additive, &added, 1);
    renderer->drawQuads(nullptr, BlendMode::Normal, &blended, 1);
    renderer->endFrame();
    const std::string path = (dir / "odd.png").string();
    ASSERT_TRUE(renderer->saveScreenshot(path));
    const Picture shot = Picture::load(path);
    expectColour(shot.at(50, 1084), {255, 0, 0});
    expectColour(shot.at(250, 1084), {0, 255, 0});
    expectColour(shot.at(450, 1084), {255, 0, 255});
    expectColour(shot.at(650, 1084), {0, 0, 128});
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

namespace {

// A PNG of a few dozen bytes, little more than a header, that claims the given size.
std::vector<std::uint8_t> headerOnlyPng(std::uint32_t w, std::uint32_t h) {
    const auto crc = [](const std::uint8_t* p, std::size_t n) {
        std::uint32_t c = 0xffffffffu;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    const auto be = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        be(png, static_cast<std::uint32_t>(data.size()));
        const std::size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        be(png, crc(png.data() + start, png.size() - start));
    };
    std::vector<std::uint8_t> ihdr;
    be(ihdr, w);
    be(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    return png;
}

// A picture whose header claims more than 8192 pixels a side or 64 MiB decoded is refused by
// every renderer before it decodes anything, from a file or from memory, and the texture
// cache names the file and its size in one line. Pictures at the limits still load.
TEST_F(SdlRendererTest, PicturesTooLargeToDecodeAreRefusedByTheirHeaderInEveryRenderer) {
    start();
    struct Case {
        std::uint32_t w, h;
        bool refused;
    };
    const Case cases[] = {
        {65535, 65535, true}, {8193, 1, true},     {1, 8193, true},
        {4096, 4097, true},   {8192, 2048, false},  // exactly 64 MiB decoded
    };
    std::unique_ptr<sdl::SdlRenderer> offscreen = sdl::SdlRenderer::createOffscreen(64, 64);
    ASSERT_TRUE(offscreen);
    NullRenderer null;
    Renderer* const renderers[] = {Runtime::instance().renderer(), offscreen.get(), &null};
    for (const Case& c : cases) {
        const std::string name = "claims-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = headerOnlyPng(c.w, c.h);
        ASSERT_LT(bytes.size(), 80u);
        {
            std::ofstream out(dir / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        if (!c.refused) continue;
        for (Renderer* r : renderers) {
            EXPECT_EQ(Ptr<Texture>(r->loadTexture((dir / name).string())), nullptr);
            EXPECT_EQ(Ptr<Texture>(r->loadTextureFromMemory(bytes.data(), bytes.size(), name)), nullptr);
        }
        const std::uint64_t from = Log::nextIndex();
        EXPECT_EQ(TextureCache::instance().addImage(name), nullptr);
        EXPECT_EQ(TextureCache::instance().addImage(name), nullptr);
        const auto said = Log::since(from);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].text.find(name), std::string::npos) << said[0].text;
        EXPECT_NE(said[0].text.find(std::to_string(c.w) + " x " + std::to_string(c.h)), std::string::npos)
            << said[0].text;
    }
    // At the limits a real picture is decoded and drawn as usual.
    const std::string edge = (dir / "edge.png").string();
    test::writePng(edge, 8192, 4, [](int, int) { return Rgba{10, 20, 30, 255}; });
    for (Renderer* r : {static_cast<Renderer*>(offscreen.get()), static_cast<Renderer*>(&null)}) {
        Ptr<Texture> t = r->loadTexture(edge);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), 8192);
    }
}

}  // namespace

namespace {

// Pictures are kept in the window picture's own layout, whichever way they were made, so the
// software blitter never converts a pixel; the conversion changes no colour.
TEST(SdlRendererFormatTest, PicturesAreArgbAndShowTheSameColours) {
    const std::filesystem::path dir = test::scratchDir("format");
    const std::string file = (dir / "glass.png").string();
    const auto colour = [](int x, int) -> Rgba {
        return x < 4 ? Rgba{200, 100, 50, 255} : Rgba{200, 100, 50, 128};
    };
    test::writePng(file, 8, 8, colour);
    std::unique_ptr<sdl::SdlRenderer> r = sdl::SdlRenderer::createOffscreen(8, 24);
    ASSERT_TRUE(r);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 64; ++i) {
        const Rgba c = colour(i % 8, i / 8);
        rgba.insert(rgba.end(), c.begin(), c.end());
    }
    const Ptr<Texture> made[] = {Ptr<Texture>(r->loadTexture(file)),
                                 Ptr<Texture>(r->loadTextureFromMemory(bytes.data(), bytes.size(), "glass")),
                                 Ptr<Texture>(r->createTexture(8, 8, rgba.data()))};
    Runtime::instance().reset();
    const Size design = Runtime::instance().getDesignSize();
    View* view = Runtime::instance().view();
    if (!view) view = View::create("format");
    view->setDesignResolution(8, 24);
    r->beginFrame({0, 0, 0, 255});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(made[i]);
        Uint32 format = 0;
        SDL_QueryTexture(r->sdlTexture(made[i].get()), &format, nullptr, nullptr, nullptr);
        EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888)) << SDL_GetPixelFormatName(format);
        // Stacked bottom to top (design y is up), each at its own size.
        const float bottom = static_cast<float>(16 - 8 * i), top = bottom + 8;
        const Color4B white{255, 255, 255, 255};
        const Quad quad{
            {0, top, white, 0, 0}, {0, bottom, white, 0, 1}, {8, top, white, 1, 0}, {8, bottom, white, 1, 1}};
        r->drawQuads(made[i].get(), BlendMode::Normal, &quad, 1);
    }
    r->endFrame();
    const std::string shotPath = (dir / "shot.png").string();
    ASSERT_TRUE(r->saveScreenshot(shotPath));
    const Picture shot = Picture::load(shotPath);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expectColour(shot.at(1, 8 * i + 4), {200, 100, 50}, 2);
        expectColour(shot.at(6, 8 * i + 4), {100, 50, 25}, 2);  // half over black
    }
    view->setDesignResolution(design.width, design.height);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A spark as particle files draw it: a soft white dot, a little off round so a wrong turn shows.
std::vector<std::uint8_t> sparkPixels(int size) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 0.5f;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 0.5f;
            const float d = std::sqrt(dx * dx * 4 + dy * dy);  // twice as tall as wide
            const auto a = static_cast<std::uint8_t>(std::clamp((0.5f - d) * 600.0f, 0.0f, 255.0f));
            px.insert(px.end(), {255, static_cast<std::uint8_t>(200 + x % 50), 120, a});
        }
    return px;
}

// Glowing particles drawn turned come from turned copies of their picture on the software
// renderer: the picture is the one SDL's triangle filler draws from the same quads (within a
// dozen levels on average over the sparks; the angle is rounded to a 32nd of a turn).
TEST(SdlRendererTurnedTest, TurnedGlowingQuadsLookAsFilledTriangles) {
    constexpr int kSide = 160;
    const std::filesystem::path dir = test::scratchDir("turned");
    Runtime::instance().reset();
    const Size design = Runtime::instance().getDesignSize();
    View* view = Runtime::instance().view();
    if (!view) view = View::create("turned");
    view->setDesignResolution(kSide, kSide);
    const auto px = sparkPixels(64);

    // Through the engine's renderer; and the same quads as bare triangles.
    std::unique_ptr<sdl::SdlRenderer> engine = sdl::SdlRenderer::createOffscreen(kSide, kSide);
    SDL_Surface* bareSurface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* bare = SDL_CreateSoftwareRenderer(bareSurface);
    ASSERT_TRUE(engine && bare);
    Ptr<Texture> spark = engine->createTexture(64, 64, px.data());
    SDL_Texture* bareSpark =
        SDL_CreateTexture(bare, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_UpdateTexture(bareSpark, nullptr, px.data(), 64 * 4);
    SDL_SetTextureBlendMode(bareSpark, SDL_BLENDMODE_ADD);

    std::vector<Quad> quads;
    const struct {
        float x, y, size, degrees;
        Color4B colour;
    } sparks[] = {{40, 40, 48, 30, {255, 255, 255, 255}},
                  {110, 50, 40, 100, {255, 160, 80, 200}},
                  {60, 115, 56, 212, {120, 255, 255, 180}},
                  {115, 115, 30, 0, {255, 255, 255, 128}}};
    for (const auto& s : sparks) {
        const float r = s.degrees * std::numbers::pi_v<float> / 180, h = s.size / 2;
        const float c = std::cos(r) * h, n = std::sin(r) * h;
        // Clockwise on screen, as node rotations; design y is up.
        auto corner = [&](float x, float y, float u, float v) {
            return Vertex{s.x + x * c + y * n, s.y - x * n + y * c, s.colour, u, v};
        };
        quads.push_back({corner(-1, 1, 0, 0), corner(-1, -1, 0, 1), corner(1, 1, 1, 0), corner(1, -1, 1, 1)});
    }
    engine->beginFrame({20, 30, 40, 255});
    engine->drawQuads(spark, BlendMode::Additive, quads.data(), quads.size());
    engine->endFrame();
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (const Quad& q : quads) {
        const int base = static_cast<int>(vertices.size());
        for (const Vertex* v : {&q.tl, &q.bl, &q.tr, &q.br})
            vertices.push_back({{v->x, static_cast<float>(kSide) - v->y},
                                {v->color.r, v->color.g, v->color.b, v->color.a},
                                {v->u, v->v}});
        for (int k : {0, 1, 3, 0, 3, 2}) indices.push_back(base + k);
    }
    SDL_SetRenderDrawColor(bare, 20, 30, 40, 255);
    SDL_RenderClear(bare);
    SDL_RenderGeometry(bare, bareSpark, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    SDL_RenderPresent(bare);

    const std::string enginePath = (dir / "engine.png").string(), barePath = (dir / "bare.png").string();
    ASSERT_TRUE(engine->saveScreenshot(enginePath));
    ASSERT_EQ(IMG_SavePNG(bareSurface, barePath.c_str()), 0);
    const Picture a = Picture::load(enginePath), b = Picture::load(barePath);
    // Compared where either picture is lit by a spark.
    double total = 0;
    int worst = 0, lit = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            if (p[0] <= 24 && q[0] <= 24) continue;
            ++lit;
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(p[k] - q[k]);
                total += d;
                worst = std::max(worst, d);
            }
        }
    EXPECT_GT(lit, 1000) << "the sparks did not draw";
    const double mean = lit ? total / (lit * 3) : 0;
    EXPECT_LT(mean, 12.0) << "mean difference per channel over the sparks; worst " << worst;
    if (std::getenv("REDHOOD_KEEP_PICTURES")) {
        std::filesystem::copy_file(enginePath, "/tmp/turned-engine.png",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(barePath, "/tmp/turned-bare.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_GT(engine->drawCallsLastFrame(), 0u);

    SDL_DestroyTexture(bareSpark);
    SDL_DestroyRenderer(bare);
    SDL_FreeSurface(bareSurface);
    spark.reset();
    engine.reset();
    view->setDesignResolution(design.width, design.height);
    std::filesystem::remove_all(dir);
}

}  // namespace
