// The desktop host: headless runs need no display and draw only screenshots; a real window
// (under a display, e.g. xvfb-run) is titled and sized from the view, stretches the design area
// over itself when resized, toggles full screen on F11, reports going to the background and
// back, quits when closed, and shows the same picture as a headless run of the same scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "MixerLibrary.h"
#include "Pictures.h"
#include "SdlRenderer.h"
#include "SdlTest.h"
#include "engine/Engine.h"
#include "engine/sdl/DesktopHost.h"
#include "render/DeferredDecodeRenderer.h"

using namespace engine;
using engine::test::Picture;
using engine::test::Rgba;

namespace {

bool haveDisplay() {
    return std::getenv("DISPLAY") && *std::getenv("DISPLAY");
}

class DesktopHostTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        dir = test::scratchDir("host");
        Files::instance().setAssetRoot(dir.string());
        Files::instance().setSearchPaths({});
        View* view = Runtime::instance().view();
        if (!view) view = View::create("Lanterra");
        view->setDesignResolution(750, 1134);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        SdlTest::TearDown();
    }

    // The pictures of the demo scene, made on the spot.
    void writePictures() {
        test::writePng((dir / "checker.png").string(), 32, 32, [](int x, int y) {
            return ((x / 8 + y / 8) % 2) ? Rgba{230, 40, 40, 255} : Rgba{250, 250, 250, 255};
        });
        test::writePng((dir / "leaf.png").string(), 48, 48, [](int x, int y) {
            const bool border = x < 4 || y < 4 || x > 43 || y > 43;
            return border ? Rgba{250, 220, 0, 255} : Rgba{40, 170, 60, 255};
        });
        test::writePng((dir / "ball.png").string(), 24, 24, [](int x, int y) {
            const double d = std::hypot(x - 11.5, y - 11.5);
            return d < 11 ? Rgba{60, 90, 230, 255} : Rgba{0, 0, 0, 0};
        });
        test::writePng((dir / "bar.png").string(), 300, 30, [](int x, int) {
            return Rgba{255, static_cast<std::uint8_t>(100 + x / 3), 0, 255};
        });
        test::writePng((dir / "spark.png").string(), 16, 16, [](int x, int y) {
            const double d = std::hypot(x - 7.5, y - 7.5) / 8;
            return Rgba{255, 230, 150, static_cast<std::uint8_t>(std::max(0.0, 1 - d) * 255)};
        });
        std::ofstream(dir / "burst.plist")
            << "<plist version=\"1.0\"><dict>"
               "<key>emitterType</key><integer>0</integer><key>maxParticles</key><integer>400</integer>"
               "<key>duration</key><real>0.1</real><key>particleLifespan</key><real>0.8</real>"
               "<key>particleLifespanVariance</key><real>0.2</real>"
               "<key>angle</key><integer>90</integer><key>angleVariance</key><integer>180</integer>"
               "<key>speed</key><integer>220</integer><key>speedVariance</key><integer>60</integer>"
               "<key>gravityy</key><integer>-150</integer>"
               "<key>startParticleSize</key><integer>28</integer><key>finishParticleSize</key><integer>6</"
               "integer>"
               "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real>"
               "<key>startColorBlue</key><real>0.3</real><key>startColorAlpha</key><real>1</real>"
               "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0.2</real>"
               "<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>0.2</real>"
               "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</"
               "integer>"
               "<key>textureFileName</key><string>spark.png</string></dict></plist>";
    }

    // Several textures' sprites, a rotating and fading sprite, a label, a bar at 30 % and a
    // particle burst, over a plain background.
    void buildDemo() {
        Random::seed(2024);
        Scene* scene = Scene::create();
        const std::uint8_t sky[4] = {30, 40, 70, 255};
        Sprite* background =
            Sprite::createWithTexture(Runtime::instance().renderer()->createTexture(1, 1, sky));
        background->setScale(750, 1134);
        background->setPosition(375, 567);
        scene->addChild(background);
        const char* pictures[] = {"checker.png", "leaf.png", "ball.png"};
        for (int i = 0; i < 9; ++i) {
            Sprite* s = Sprite::create(pictures[i % 3]);
            s->setPosition(120 + 255 * (i % 3), 980 - 130 * (i / 3));
            s->setScale(1.5f + 0.5f * static_cast<float>(i / 3));
            scene->addChild(s);
        }
        Sprite* spinner = Sprite::create("leaf.png");
        spinner->setScale(3);
        spinner->setPosition(375, 560);
        spinner->runAction(RotateBy::create(1.0f, 90));
        spinner->runAction(FadeTo::create(1.0f, 0));
        scene->addChild(spinner);
        const std::string font = test::systemFont();
        Label* label = Label::createWithTTF("Lanterra 30%", font, 64);
        label->setPosition(375, 1080);
        label->setTextColor({255, 240, 200, 255});
        scene->addChild(label);
        Sprite* frame = Sprite::create("bar.png");
        frame->setOpacity(60);
        frame->setPosition(375, 200);
        scene->addChild(frame);
        ProgressTimer* bar = ProgressTimer::create(Sprite::create("bar.png"));
        bar->setPercentage(30);
        bar->setPosition(375, 200);
        scene->addChild(bar);
        ParticleSystem* burst = ParticleSystem::create("burst.plist");
        burst->setPosition(375, 380);
        burst->setAutoRemoveOnFinish(true);
        scene->addChild(burst);
        Runtime::instance().runWithScene(scene);
    }

    // Runs the host until `frames` steps have run (giving up, rather than hanging, if the
    // frames stop counting).
    static void runFrames(sdl::DesktopHost& host, std::uint64_t frames) {
        const std::uint64_t end = Runtime::instance().frameCount() + frames;
        int calls = 0;
        EXPECT_EQ(host.run([&](std::uint64_t frame) { return frame < end && ++calls < 1000; }), 0);
        EXPECT_EQ(Runtime::instance().frameCount(), end);
    }

    Picture demoShot(bool headless, int width, int height, const std::string& name) {
        sdl::DesktopHost host;
        sdl::DesktopOptions options;
        options.headless = headless;
        options.windowWidth = width;
        options.windowHeight = height;
        options.audio = false;
        EXPECT_TRUE(host.init(options));
        buildDemo();
        runFrames(host, 20);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(host.screenshot(path));
        if (const char* keep = std::getenv("REDHOOD_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return Picture::load(path);
    }

    std::filesystem::path dir;
};

TEST_F(DesktopHostTest, HeadlessNeedsNoDisplayAndDrawsOnlyScreenshots) {
    sdl::DesktopHost host;
    sdl::DesktopOptions options;
    options.headless = true;
    ASSERT_TRUE(host.init(options));
    EXPECT_TRUE(host.isHeadless());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(Runtime::instance().renderer(), host.renderer());
    EXPECT_EQ(Runtime::instance().view()->getFrameSize(), Size(750, 1134));
    writePictures();
    buildDemo();
    runFrames(host, 10);  // as fast as it goes, nothing drawn
    EXPECT_EQ(host.renderer()->drawCallsLastFrame(), 0u);
    const std::string path = (dir / "headless.png").string();
    ASSERT_TRUE(host.screenshot(path));
    EXPECT_GT(host.renderer()->drawCallsLastFrame(), 0u);
    const Picture shot = Picture::load(path);
    EXPECT_EQ(shot.width, 750);
    EXPECT_EQ(shot.height, 1134);
    // Headless, links and message boxes are only logged.
    const std::uint64_t from = Log::nextIndex();
    host.openURL("https://example.org/redhood");
    host.messageBox("text", "title");
    const auto lines = Log::since(from);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("https://example.org/redhood"), std::string::npos);
    EXPECT_NE(lines[1].text.find("title"), std::string::npos);
}

TEST_F(DesktopHostTest, AWindowNeedsADisplay) {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::uint64_t from = Log::nextIndex();
    {
        sdl::DesktopHost host;
        EXPECT_FALSE(host.init(sdl::DesktopOptions{}));
        EXPECT_EQ(host.renderer(), nullptr);
    }
    EXPECT_EQ(Log::since(from).size(), 1u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(DesktopHostTest, TheWindowAndAHeadlessRunShowTheSamePicture) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    ASSERT_FALSE(test::systemFont().empty());
    writePictures();
    const Picture window = demoShot(false, 500, 756, "demo-window.png");
    const Picture headless = demoShot(true, 500, 756, "demo-headless.png");
    demoShot(true, 0, 0, "demo-headless-full.png");
    ASSERT_EQ(window.width, 500);
    ASSERT_EQ(window.height, 756);
    ASSERT_EQ(headless.width, window.width);
    ASSERT_EQ(headless.height, window.height);
    // Different rasterisers (the window's may be OpenGL) differ along edges and in filtering:
    // allow a small difference per pixel and a few pixels beyond it, no more.
    long total = 0, off = 0;
    for (std::size_t i = 0; i < window.rgb.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(window.rgb[i + c] - headless.rgb[i + c]);
            total += d;
            worst = std::max(worst, d);
        }
        if (worst > 40) ++off;
    }
    const double pixels = window.width * window.height;
    EXPECT_LT(static_cast<double>(total) / (pixels * 3), 2.0);
    EXPECT_LT(static_cast<double>(off) / pixels, 0.02);
}

class WindowTest : public DesktopHostTest {
protected:
    void SetUp() override {
        DesktopHostTest::SetUp();
        if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    }
    static SDL_Window* theWindow() {
        for (Uint32 id = 1; id < 16; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
        return nullptr;
    }
    static void push(Uint32 type, Uint8 windowEvent = 0, SDL_Keycode key = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_WINDOWEVENT) {
            e.window.event = windowEvent;
            e.window.windowID = SDL_GetWindowID(theWindow());
        }
        if (type == SDL_KEYDOWN) e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowTest, OpensTitledAtTheDesignAspectOfTheDisplay) {
    sdl::DesktopHost host;
    ASSERT_TRUE(host.init(sdl::DesktopOptions{}));
    EXPECT_FALSE(host.isHeadless());
    SDL_Window* window = theWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Lanterra");
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_NEAR(h, display.h * 0.85, 1);
    EXPECT_NEAR(static_cast<double>(w) / h, 750.0 / 1134.0, 0.005);
    EXPECT_EQ(Runtime::instance().view()->getFrameSize(), Size(static_cast<float>(w), static_cast<float>(h)));
    EXPECT_TRUE(Runtime::instance().isDrawEnabled());
}

// Prepared, the host has no window yet: the game builds its first scene meanwhile, whose
// pictures are decoded on helper threads while the window opens; the first frame then makes
// their textures without decoding them again.
TEST_F(WindowTest, APreparedHostOpensItsWindowAfterTheFirstSceneIsBuilt) {
    writePictures();
    sdl::DesktopHost host;
    ASSERT_TRUE(host.prepare(sdl::DesktopOptions{}));
    EXPECT_EQ(theWindow(), nullptr);
    Runtime& rt = Runtime::instance();
    Scene* scene = Scene::create();
    Sprite* leaf = Sprite::create((dir / "leaf.png").string());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->getContentSize(), Size(48, 48));  // from the header: nothing decoded yet
    scene->addChild(leaf);
    rt.runWithScene(scene);
    EXPECT_EQ(theWindow(), nullptr);
    ASSERT_TRUE(host.open());
    ASSERT_NE(theWindow(), nullptr);
    EXPECT_TRUE(host.open());  // once
    rt.stepFrame();
    auto* pictures = dynamic_cast<DeferredDecodeRenderer*>(host.renderer());
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(pictures->decodedCount(), 1u);
    EXPECT_EQ(pictures->decodedOffThread(), 1u);
    EXPECT_EQ(rt.renderer()->drawCallsLastFrame(), 1u);
}

// The mixer and the sound device cost the first frame nothing: the window opens and shows its
// first frame before the audio is started (a preload waits for it); a sound wanted before the
// first frame opens it at once. One window a test: a second one in the same test is at times
// refused its display under Xvfb.
class SoundTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (const char* before = std::getenv("SDL_AUDIODRIVER")) driverBefore = before;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // closed with the host
        if (driverBefore.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", driverBefore.c_str(), 1);
        WindowTest::TearDown();
    }
    // A window with a preload asked for before any frame: nothing of the sound is open yet.
    void openWithAPreload(sdl::DesktopHost& host) {
        ASSERT_TRUE(host.init(sdl::DesktopOptions{}));
        Runtime::instance().runWithScene(Scene::create());
        host.audio()->preloadEffect("sound/absent.mp3");
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    std::string driverBefore;
};

TEST_F(SoundTest, SoundIsOpenedOnceTheFirstFrameIsShown) {
    {
        sdl::DesktopHost host;
        openWithAPreload(host);
        runFrames(host, 1);
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_TRUE(sdl::MixerLibrary::isOpen());
    }
}

TEST_F(SoundTest, ASoundWantedBeforeTheFirstFrameOpensItAtOnce) {
    {
        sdl::DesktopHost host;
        openWithAPreload(host);
        host.audio()->playEffect("sound/absent.mp3");
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_TRUE(sdl::MixerLibrary::isOpen());
    }
}

// A window of another shape shows the whole design area at its own aspect, as large as fits and
// centred, with dark bars outside it; clicks land where the picture is. (Stretching it made the
// round targets ovals.)
TEST_F(WindowTest, TheDesignAreaKeepsItsAspectInAResizedWindow) {
    sdl::DesktopHost host;
    sdl::DesktopOptions options;
    options.windowWidth = 300;
    options.windowHeight = 300;
    ASSERT_TRUE(host.init(options));
    Scene* scene = Scene::create();
    const std::uint8_t red[4] = {255, 0, 0, 255};
    Sprite* corner = Sprite::createWithTexture(Runtime::instance().renderer()->createTexture(1, 1, red));
    corner->setScale(375, 567);  // the bottom-left quarter of the design area
    corner->setPosition(187.5f, 283.5f);
    scene->addChild(corner);
    Runtime::instance().runWithScene(scene);
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{400, 200}, Case{200, 500}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_SetWindowSize(theWindow(), c.w, c.h);
        runFrames(host, 2);
        const View& view = *Runtime::instance().view();
        EXPECT_EQ(view.getFrameSize(), Size(static_cast<float>(c.w), static_cast<float>(c.h)));
        const std::string path = (dir / "resized.png").string();
        ASSERT_TRUE(host.screenshot(path));
        const Picture shot = Picture::load(path);
        ASSERT_EQ(shot.width, c.w);
        ASSERT_EQ(shot.height, c.h);
        // The red quarter's extent on screen: half the area each way, at the design aspect.
        int minX = c.w, maxX = -1, minY = c.h, maxY = -1;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (shot.at(x, y) == std::array<int, 3>{255, 0, 0}) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0) << "no red drawn";
        const double qw = maxX - minX + 1, qh = maxY - minY + 1;
        EXPECT_NEAR(qw / qh, 750.0 / 1134.0, 0.02);
        const double scale = std::min(c.w / 750.0, c.h / 1134.0);
        EXPECT_NEAR(qh, 567 * scale, 1.5);
        // Centred: the bars on either side (or above and below) are as wide as each other.
        const double left = minX, right = c.w - (minX + 2 * qw);
        const double top = minY - qh, bottom = c.h - 1 - maxY;
        // Within a pixel or two: renderers round the quads' edges their own ways.
        EXPECT_NEAR(left, right, 2.5);
        EXPECT_NEAR(top, bottom, 2.5);
        // The bars are dark and not the scene's own black; the area's top half is the scene's.
        const auto bar = c.w > c.h ? shot.at(2, c.h / 2) : shot.at(c.w / 2, 2);
        EXPECT_NE(bar, (std::array<int, 3>{0, 0, 0}));
        EXPECT_LT(bar[0] + bar[1] + bar[2], 90);
        EXPECT_EQ(shot.at(minX + static_cast<int>(qw / 2), minY - static_cast<int>(qh / 2)),
                  (std::array<int, 3>{0, 0, 0}));
        // A click on the red quarter's centre is the quarter's centre in design units.
        const Vec2 at =
            view.windowToDesign(Vec2(static_cast<float>(minX + qw / 2), static_cast<float>(minY + qh / 2)));
        const double pixel = 750.0 / (2 * qw);  // design units a pixel
        EXPECT_NEAR(at.x, 187.5, 1.5 * pixel);
        EXPECT_NEAR(at.y, 283.5, 1.5 * pixel);
    }
}

TEST_F(WindowTest, MinimisingAndRestoringCallTheHooksAndClosingQuits) {
    sdl::DesktopHost host;
    ASSERT_TRUE(host.init(sdl::DesktopOptions{}));
    Runtime::instance().runWithScene(Scene::create());
    std::vector<std::string> calls;
    host.onEnterBackground = [&] {
        calls.push_back("background");
        Runtime::instance().stopLoop();
    };
    host.onEnterForeground = [&] {
        calls.push_back("foreground");
        Runtime::instance().startLoop();
    };
    // Minimised now, restored a moment later from another thread, as the window system would:
    // meanwhile the loop waits, and the one frame asked for runs after the restore.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);  // already away: no second call
    const SDL_TimerID restore = SDL_AddTimer(
        100,
        [](Uint32, void*) -> Uint32 {
            push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
            return 0;
        },
        nullptr);
    ASSERT_NE(restore, 0);
    runFrames(host, 1);
    // Other windows on the same display may take the focus for a while too: the calls pair up.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.size() % 2, 0u);
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], i % 2 ? "foreground" : "background");
    EXPECT_TRUE(Runtime::instance().isLoopRunning());

    host.onEnterBackground = [] {};
    host.onEnterForeground = [] {};
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
    const std::uint64_t before = Runtime::instance().frameCount();
    int steps = 0;
    EXPECT_EQ(host.run([&](std::uint64_t) { return ++steps < 1000; }), 0);
    EXPECT_LE(Runtime::instance().frameCount(), before + 1);
}

// One window a test: a second window opened in the same test after the first had gone was at
// times refused its display under Xvfb (SDL fell back to its offscreen driver).
class FocusTest : public WindowTest {
protected:
    static void expectFocusReported(bool ignore) {
        sdl::DesktopHost host;
        sdl::DesktopOptions options;
        options.ignoreFocus = ignore;
        ASSERT_TRUE(host.init(options));
        Runtime::instance().runWithScene(Scene::create());
        std::vector<std::string> calls;
        host.onEnterBackground = [&] { calls.push_back("background"); };
        host.onEnterForeground = [&] { calls.push_back("foreground"); };
        host.onFocusLost = [&] { calls.push_back("lost"); };
        host.onFocusGained = [&] { calls.push_back("gained"); };
        runFrames(host, 2);
        calls.clear();  // the window's own first focus
        push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
        push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
        runFrames(host, 2);
        EXPECT_TRUE(Runtime::instance().isLoopRunning());
        const std::vector<std::string> expected =
            ignore ? std::vector<std::string>{} : std::vector<std::string>{"lost", "gained"};
        EXPECT_EQ(calls, expected);
    }
};

TEST_F(FocusTest, FocusIsReportedApartFromTheBackground) {
    expectFocusReported(false);
}

TEST_F(FocusTest, FocusIsNotReportedWhenIgnored) {
    expectFocusReported(true);
}

TEST_F(WindowTest, F11TogglesFullScreen) {
    sdl::DesktopHost host;
    ASSERT_TRUE(host.init(sdl::DesktopOptions{}));
    Runtime::instance().runWithScene(Scene::create());
    push(SDL_KEYDOWN, 0, SDLK_F11);
    runFrames(host, 1);
    EXPECT_TRUE(SDL_GetWindowFlags(theWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    push(SDL_KEYDOWN, 0, SDLK_F11);
    runFrames(host, 1);
    EXPECT_FALSE(SDL_GetWindowFlags(theWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace
