#include "engine/sdl/DesktopHost.h"

#include <SDL.h>
#include <SDL_image.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>

#include "FramePacer.h"
#include "RendererChoice.h"
#include "SdlAudio.h"
#include "SdlInput.h"
#include "SdlRenderer.h"
#include "audio/DeferredAudio.h"
#include "engine/Log.h"
#include "engine/NullBackends.h"
#include "engine/QuitSignals.h"
#include "render/DeferredDecodeRenderer.h"

#ifdef __EMSCRIPTEN__
#include "BrowserPage.h"
#include "engine/Settings.h"
#endif

namespace engine::sdl {
namespace {

constexpr const char* kTag = "host";
constexpr int kMaxCatchUpSteps = 6;
#ifdef __EMSCRIPTEN__
constexpr bool kInBrowser = true;
#else
constexpr bool kInBrowser = false;
#endif

double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Sleeps until the deadline: the OS sleep for the bulk, then a short spin, because a plain
// sleep overshoots by a millisecond or more and a step is under seventeen. While the picture
// stands still a late step shows nowhere: then the OS sleep alone, and no processor spent.
void sleepUntil(double deadline, bool precise) {
    const double left = deadline - nowSeconds();
    if (!precise) {
        if (left > 0) SDL_Delay(static_cast<Uint32>(std::ceil(left * 1000)));
        return;
    }
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.0015) * 1000));
    while (nowSeconds() < deadline) {
    }
}

}  // namespace

struct DesktopHost::Impl {
    explicit Impl(DesktopHost& h) : host(h) {}
    DesktopHost& host;
    DesktopOptions options;
    bool initialised = false;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    /// In front of the renderer: headless, pictures are decoded only for screenshots; in a
    /// window, when first drawn or a frame after another.
    std::unique_ptr<DeferredDecodeRenderer> deferred;
    /// The sound, opened once the first frame is shown (or at a sound wanted before).
    std::unique_ptr<DeferredAudio> sound;
    NullAudio nullAudio;
    NullHost nullHost;
    SdlInput input;
    FramePacer pacer;
    bool quit = false;
    bool background = false;
    bool fullscreen = false;
    /// Where the window was before full screen, to put it back.
    SDL_Rect windowed{0, 0, 0, 0};
#ifdef __EMSCRIPTEN__
    std::function<bool(std::uint64_t frame)> beforeStep;
    /// What each of the page's animation frames runs.
    std::function<void()> pageFrame;
    void runPageFrame();
#endif

    AudioEngine* audio() {
        return sound ? static_cast<AudioEngine*>(sound.get()) : &nullAudio;
    }
    /// The renderer the runtime draws with.
    Renderer* installed() const {
        return deferred ? static_cast<Renderer*>(deferred.get()) : static_cast<Renderer*>(renderer.get());
    }

    void updateFrameSize() {
        if (!window) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (View* view = Runtime::instance().view())
            view->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    }

    bool openOffscreen();
    /// The window's renderer, chosen on purpose (see RendererChoice) and logged once.
    SDL_Renderer* createRenderer();
    bool openWindow();
    /// Frees what init made, in reverse order.
    void close();
    void handleEvent(const SDL_Event& e);
    void toggleFullscreen();
    bool setFullscreen(bool on);
    void enterBackground();
    void enterForeground();
};

DesktopHost::DesktopHost() : impl_(std::make_unique<Impl>(*this)) {}

DesktopHost::~DesktopHost() {
    if (!impl_->initialised) return;
    // Scenes, caches and their textures go while the renderer and the audio still exist.
    Runtime& rt = Runtime::instance();
    rt.reset();
    if (rt.renderer() == impl_->installed()) rt.setRenderer(nullptr);
    rt.setAudio(nullptr);
    rt.setHost(nullptr);
    // The view outlives the host: it goes back to the exact fit it had before the window.
    if (impl_->window)
        if (View* view = rt.view()) view->setKeepAspect(false);
#ifdef __EMSCRIPTEN__
    Settings::instance().setAfterCommit(nullptr);
#endif
    impl_->close();
}

bool DesktopHost::init(const DesktopOptions& options) {
    Runtime& rt = Runtime::instance();
    const bool drawing = rt.isDrawEnabled();
    if (!prepare(options)) return false;
    if (open()) return true;
    // As if it had never started: the runtime gets none of it.
    rt.setDrawEnabled(drawing);
    if (rt.renderer() == impl_->installed()) rt.setRenderer(nullptr);
    rt.setAudio(nullptr);
    rt.setHost(nullptr);
    impl_->close();
    impl_->initialised = false;
    return false;
}

bool DesktopHost::open() {
    Impl& m = *impl_;
    if (!m.initialised) {
        Log::error(kTag, "open before prepare");
        return false;
    }
    return m.options.headless || m.deferred->open();
}

bool DesktopHost::prepare(const DesktopOptions& options) {
    Impl& m = *impl_;
    if (m.initialised) {
        Log::error(kTag, "the desktop host is already set up");
        return false;
    }
    m.options = options;
    // The game's own handlers end every mode alike; SDL's would only turn SIGINT and SIGTERM
    // into a window's quit event, and leave SIGHUP and a headless run to die on the spot.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuitSignals::install();
#ifdef __GLIBC__
    // Pictures are large blocks that come and go with scenes. glibc gives each its own mapping
    // at first, but once one is freed it raises that threshold, and later pictures land in
    // the heap, whose freed middle stays resident: several megabytes of a level's peak were
    // pictures already gone. A fixed threshold keeps every picture-sized block (128 KiB and
    // more, a few hundred in a whole game) in a mapping of its own, given back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (options.headless && !m.openOffscreen()) {
        m.close();
        return false;
    }
    // One line when there is no sound: SdlAudio::open names the reason itself. The mixer and
    // the device wait for the first frame: they are not needed to show it.
    if (options.headless)
        Log::warn(kTag, "headless: no audio device");
    else if (!options.audio)
        Log::warn(kTag, "sound is off");
    else
        m.sound = std::make_unique<DeferredAudio>(
            []() -> std::unique_ptr<AudioEngine> { return SdlAudio::open(); });

    // Headless frames are not drawn: decoding every picture would only slow the run down. A
    // window shows its first frame without waiting for the sheets that frame does not draw.
    // The window comes when first needed; meanwhile its pictures are decoded on helper threads.
    if (options.headless)
        m.deferred = std::make_unique<DeferredDecodeRenderer>(*m.renderer);
    else
        m.deferred = std::make_unique<DeferredDecodeRenderer>(
            [&m]() -> Renderer* { return m.openWindow() ? m.renderer.get() : nullptr; },
            SdlRenderer::decodesOffThread() ? DeferredDecodeRenderer::PictureDecoder(&SdlRenderer::decodeFile)
                                            : nullptr);
    m.deferred->setDecodeAhead(!options.headless);
    Runtime& rt = Runtime::instance();
    rt.setRenderer(m.installed());
    rt.setAudio(m.audio());
    rt.setHost(this);
    rt.setDrawEnabled(!options.headless);
#ifdef __EMSCRIPTEN__
    // A page's saved files live in memory until copied on to the browser's lasting storage.
    Settings::instance().setAfterCommit([](const std::string&) { BrowserPage::keepFiles(); });
#endif
    m.initialised = true;
    return true;
}

bool DesktopHost::Impl::openOffscreen() {
    const Size design = Runtime::instance().getDesignSize();
    const int w = options.windowWidth > 0 ? options.windowWidth : static_cast<int>(std::lround(design.width));
    const int h =
        options.windowHeight > 0 ? options.windowHeight : static_cast<int>(std::lround(design.height));
    renderer = SdlRenderer::createOffscreen(w, h);
    if (!renderer) return false;
    // Off screen, the picture is the design area stretched exactly over the size asked for.
    if (View* view = Runtime::instance().view()) {
        view->setKeepAspect(false);
        view->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    }
    return true;
}

bool DesktopHost::Impl::openWindow() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#ifndef __EMSCRIPTEN__
    // The game reads no typed text, so it needs no compose sequences: without this the X input
    // method (and xkbcommon on Wayland) parses the locale's whole Compose table as the video
    // starts, a third of a bare window's start-up (about 10 ms). A table the player chose is kept.
    SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(kTag, "no display for a window: %s", SDL_GetError());
        return false;
    }
    videoStarted = true;
    // With no display SDL falls back to drivers that draw nowhere; a window nobody can see
    // is no window. Asking for one of them by name (SDL_VIDEODRIVER) is honoured.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        Log::error(kTag, "no display for a window (only the %s video driver is available)", driver.c_str());
        return false;
    }
    // On X11 a software renderer's window picture goes straight to the server (shared memory)
    // rather than through an OpenGL texture: without a GPU that texture is itself drawn in
    // software, and merely loading the GL library for it added 80 ms to start-up.
    if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The GL context is made with the renderer; its attributes must be set before.
    const ContextAttributes a = View::contextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);

    Runtime& rt = Runtime::instance();
    const Size design = rt.getDesignSize();
    int w = options.windowWidth, h = options.windowHeight;
    if (w <= 0 || h <= 0) {
        // The design aspect, about 85 % of the display's height: the whole portrait fits.
        SDL_Rect display{0, 0, 1280, 1024};
        SDL_GetDisplayBounds(0, &display);
        h = static_cast<int>(std::lround(display.h * 0.85));
        w = static_cast<int>(std::lround(h * design.width / design.height));
    }
    const std::string title = rt.view() ? rt.view()->name() : std::string("redhood");
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        Log::error(kTag, "cannot open a window: %s", SDL_GetError());
        return false;
    }
    // Full screen from the start is entered as F11 would, so leaving it gives this window back.
    if (options.fullscreen) setFullscreen(true);
    SDL_Renderer* r = createRenderer();
    if (!r) {
        Log::error(kTag, "cannot draw in the window: %s", SDL_GetError());
        return false;
    }
    renderer = std::make_unique<SdlRenderer>(r);
    // A window of any shape (resized, or full screen on a landscape display) shows the whole
    // design area undistorted, with bars outside it.
    if (View* view = rt.view()) view->setKeepAspect(true);
    updateFrameSize();
    return true;
}

SDL_Renderer* DesktopHost::Impl::createRenderer() {
    std::string problem;
    const RendererChoice::Kind wanted =
        RendererChoice::wanted(options.renderer, SDL_getenv("REDHOOD_RENDERER"), problem);
    if (!problem.empty()) Log::warn(kTag, "%s", problem.c_str());
    SDL_Renderer* r = nullptr;
    std::string gl;
    // Without a GPU device there is no OpenGL but a software one: loading it only to learn that
    // costs start-up time.
    if (wanted == RendererChoice::Kind::Gl ||
        (wanted == RendererChoice::Kind::Auto && RendererChoice::mayHaveGpu())) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        SDL_RendererInfo info;
        if (r && SDL_GetRendererInfo(r, &info) == 0 && std::string(info.name).rfind("opengl", 0) == 0) {
            // The renderer's context is current: ask it what draws.
            using GetString = const unsigned char* (*)(unsigned);
            constexpr unsigned kGlRenderer = 0x1F01;
            if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
                if (const unsigned char* text = get(kGlRenderer)) gl = reinterpret_cast<const char*>(text);
        } else if (r) {
            gl = info.name;  // accelerated and not OpenGL (Direct3D, Metal): a GPU
        }
    }
    const RendererChoice::Kind chosen = RendererChoice::choose(wanted, r ? gl : "");
    if (chosen == RendererChoice::Kind::Software && r) {
        SDL_DestroyRenderer(r);
        r = nullptr;
    }
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (r) {
        SDL_RendererInfo info;
        SDL_GetRendererInfo(r, &info);
        Log::debug(kTag, "renderer %s (asked: %s; OpenGL: %s)", info.name, RendererChoice::name(wanted),
                   gl.empty() ? "not loaded" : gl.c_str());
    }
    return r;
}

void DesktopHost::Impl::close() {
    deferred.reset();
    renderer.reset();
    sound.reset();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
    IMG_Quit();
}

int DesktopHost::run(const std::function<bool(std::uint64_t frame)>& beforeStep) {
    Impl& m = *impl_;
    Runtime& rt = Runtime::instance();
    if (!m.initialised) {
        Log::error(kTag, "run before init");
        return 1;
    }
    m.quit = false;
    if (!open()) return 1;
    if (!m.window) {
        while (!m.quit && !QuitSignals::received()) {
            if (beforeStep && !beforeStep(rt.frameCount())) break;
            if (m.quit) break;
            rt.stepFrame();
        }
        return 0;
    }

    m.pacer = FramePacer(rt.frameInterval(), kMaxCatchUpSteps);
    m.pacer.reset(nowSeconds());
#ifdef __EMSCRIPTEN__
    // The page's animation frames drive the same steps; this does not come back.
    m.beforeStep = beforeStep;
    m.pageFrame = [&m] { m.runPageFrame(); };
    BrowserPage::runFrames(m.pageFrame);
    return 0;
#endif
    while (!m.quit && !QuitSignals::received()) {
        SDL_Event e;
        // In the background the loop is stopped: wait for the window to come back instead of
        // spinning, and do not catch up the time spent away.
        if (m.background && !rt.isLoopRunning()) {
            if (SDL_WaitEventTimeout(&e, 100)) m.handleEvent(e);
            m.pacer.reset(nowSeconds());
        }
        while (SDL_PollEvent(&e)) m.handleEvent(e);
        if (m.quit) break;
        const int steps = m.pacer.advance(nowSeconds());
        if (steps == 0) {
            sleepUntil(nowSeconds() + m.pacer.untilNext(nowSeconds()), rt.lastFrameDrawn());
            continue;
        }
        // Only the last of several catch-up steps is drawn: the others would never be seen.
        const bool drawing = rt.isDrawEnabled();
        for (int i = 0; i < steps && !m.quit; ++i) {
            rt.setDrawEnabled(drawing && i == steps - 1);
            if (beforeStep && !beforeStep(rt.frameCount())) {
                m.quit = true;
                break;
            }
            rt.stepFrame();
        }
        rt.setDrawEnabled(drawing);
        m.renderer->present();
        if (m.sound) m.sound->start();  // once the first frame is shown
    }
    return 0;
}

#ifdef __EMSCRIPTEN__
// One animation frame: the steps due since the last (at most the catch-up cap), the last drawn.
void DesktopHost::Impl::runPageFrame() {
    Impl& m = *this;
    Runtime& rt = Runtime::instance();
    SDL_Event e;
    while (SDL_PollEvent(&e)) m.handleEvent(e);
    // Stopped in the background: the time away is not caught up.
    if (m.background && !rt.isLoopRunning()) m.pacer.reset(nowSeconds());
    // A frame a little early still runs its step, so frames about a step apart run one each.
    const int steps = m.quit ? 0 : m.pacer.advance(nowSeconds(), rt.frameInterval() / 4);
    const bool drawing = rt.isDrawEnabled();
    for (int i = 0; i < steps && !m.quit; ++i) {
        rt.setDrawEnabled(drawing && i == steps - 1);
        if (m.beforeStep && !m.beforeStep(rt.frameCount())) {
            m.quit = true;
            break;
        }
        rt.stepFrame();
    }
    rt.setDrawEnabled(drawing);
    if (steps > 0) m.renderer->present();
    if (steps > 0 && m.sound) m.sound->start();  // once the first frame is shown
    if (m.quit) BrowserPage::stopFrames();
}
#endif

void DesktopHost::Impl::handleEvent(const SDL_Event& e) {
    Impl& m = *this;
    switch (e.type) {
        case SDL_QUIT:
            m.quit = true;
            return;
        case SDL_WINDOWEVENT:
            // Shown again, resized, uncovered: the window's picture may be gone, so the next
            // frame is drawn even if nothing in the game moved.
            Runtime::instance().requestRedraw();
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    m.updateFrameSize();
                    return;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // A page is minimised by being hidden (below).
                    if (!kInBrowser) enterBackground();
                    return;
                case SDL_WINDOWEVENT_RESTORED:
                    if (!kInBrowser) enterForeground();
                    return;
                case SDL_WINDOWEVENT_HIDDEN:
                    // A page goes to the background when it is hidden (another tab, the phone
                    // locked).
                    if (kInBrowser) enterBackground();
                    return;
                case SDL_WINDOWEVENT_SHOWN:
                    if (kInBrowser) enterForeground();
                    return;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A page keeps playing when another window takes the keyboard.
                    if (kInBrowser || m.background || m.options.ignoreFocus) return;
                    m.input.cancelAll();
                    if (host.onFocusLost) host.onFocusLost();
                    return;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (kInBrowser) return;
                    // A window given back its focus is no longer minimised, whatever was missed.
                    enterForeground();
                    if (!m.options.ignoreFocus && host.onFocusGained) host.onFocusGained();
                    return;
                case SDL_WINDOWEVENT_CLOSE:
                    m.quit = true;
                    return;
                default:
                    return;
            }
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
            break;
        default:
            break;
    }
    m.input.handle(e);
}

void DesktopHost::Impl::toggleFullscreen() {
    if (!window) return;
    if (!setFullscreen(!fullscreen)) Log::warn(kTag, "cannot switch full screen: %s", SDL_GetError());
    updateFrameSize();
    Runtime::instance().requestRedraw();  // the bars and the picture move
}

bool DesktopHost::Impl::setFullscreen(bool on) {
    if (on == fullscreen) return true;
    if (on) {
        // The window itself is first made borderless and as large as its display: without a
        // window manager to honour the full-screen request, SDL would take the window for the
        // display's size and draw into it cropped.
        SDL_Rect display;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0) return false;
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowSize(window, windowed.w, windowed.h);
            SDL_SetWindowPosition(window, windowed.x, windowed.y);
            return false;
        }
        fullscreen = true;
        return true;
    }
    if (SDL_SetWindowFullscreen(window, 0) != 0) return false;
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, windowed.w, windowed.h);
    SDL_SetWindowPosition(window, windowed.x, windowed.y);
    fullscreen = false;
    return true;
}

void DesktopHost::Impl::enterBackground() {
    Impl& m = *this;
    if (m.background) return;
    m.background = true;
    m.input.cancelAll();
    if (host.onEnterBackground)
        host.onEnterBackground();
    else if (Application* app = Application::instance())
        app->applicationDidEnterBackground();
}

void DesktopHost::Impl::enterForeground() {
    Impl& m = *this;
    if (!m.background) return;
    m.background = false;
    if (host.onEnterForeground)
        host.onEnterForeground();
    else if (Application* app = Application::instance())
        app->applicationWillEnterForeground();
}

void DesktopHost::quit() {
    impl_->quit = true;
}

void DesktopHost::toggleFullscreen() {
    impl_->toggleFullscreen();
}

bool DesktopHost::isFullscreen() const {
    return impl_->fullscreen;
}

bool DesktopHost::screenshot(const std::string& path) {
    Impl& m = *impl_;
    if (!open() || !m.renderer) {
        Log::error(kTag, "no renderer for the screenshot %s", path.c_str());
        return false;
    }
    Runtime::instance().drawNow();
    const bool ok = m.renderer->saveScreenshot(path);
    if (m.window) m.renderer->present();
    return ok;
}

bool DesktopHost::isHeadless() const {
    return impl_->options.headless;
}
Renderer* DesktopHost::renderer() const {
    return impl_->installed();
}
AudioEngine* DesktopHost::audio() const {
    return impl_->initialised ? impl_->audio() : nullptr;
}

void DesktopHost::messageBox(const std::string& text, const std::string& title) {
    Impl& m = *impl_;
    Log::write(LogPriority::Warn, kTag, "message box \"" + title + "\": " + text);
    // Shown inside the game, never as a modal box: that would stop the frame loop (and a
    // script, and the signals that end the game) until someone closed it.
    if (m.window) Runtime::instance().showNotice(title, text);
}

void DesktopHost::callFromPlatform(std::function<void()> fn) {
#ifdef __EMSCRIPTEN__
    BrowserPage::later(std::move(fn));
#else
    Host::callFromPlatform(std::move(fn));
#endif
}

bool DesktopHost::openURL(const std::string& url) {
    Impl& m = *impl_;
    if (!m.window) return m.nullHost.openURL(url);
    Log::write(LogPriority::Info, kTag, "open " + url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::warn(kTag, "cannot open %s: %s", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine::sdl
