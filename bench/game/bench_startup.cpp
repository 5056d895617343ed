// Start-up, from process start to the first drawn frame of the menu (its splash), with the
// time spent decoding pictures and sounds. bench_startup runs headless; bench_startup --window
// opens the game's window (under a display; run it under xvfb-run, with SDL_AUDIODRIVER=dummy
// where there is no sound card, so the sounds are still decoded).
//
// Process start is the moment the caller took just before starting this program, in
// nanoseconds of the real-time clock, given as REDHOOD_BENCH_T0 (bench/run sets it); without
// it the figures start at main.
//
// The game starts exactly as the desktop entry starts it; timing backends in front of the
// host's add up the time spent in loadTexture and in the audio preloads.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "GameSession.h"
#include "SdlRenderer.h"

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double sinceMs(double from) {
    return nowMs() - from;
}

// Everything goes to the renderer behind; picture loading is timed.
class TimedRenderer : public engine::Renderer {
public:
    explicit TimedRenderer(engine::Renderer& inner) : inner_(inner) {}
    engine::Texture* loadTexture(const std::string& path) override {
        const double t = nowMs();
        engine::Texture* texture = inner_.loadTexture(path);
        loadMs += sinceMs(t);
        ++loads;
        return texture;
    }
    engine::Texture* createTexture(int w, int h, const std::uint8_t* rgba) override {
        return inner_.createTexture(w, h, rgba);
    }
    engine::Texture* loadTextureFromMemory(const std::uint8_t* bytes, std::size_t size,
                                           const std::string& name) override {
        return inner_.loadTextureFromMemory(bytes, size, name);
    }
    engine::Texture* renderText(const std::string& font, float size, const std::string& text,
                                engine::TextAlign a, float width) override {
        return inner_.renderText(font, size, text, a, width);
    }
    void beginFrame(engine::Color4B clear) override { inner_.beginFrame(clear); }
    void drawQuads(engine::Texture* t, engine::BlendMode b, const engine::Quad* q, std::size_t n) override {
        inner_.drawQuads(t, b, q, n);
    }
    void endFrame() override { inner_.endFrame(); }
    bool saveScreenshot(const std::string& path) override { return inner_.saveScreenshot(path); }
    std::size_t drawCallsLastFrame() const override { return inner_.drawCallsLastFrame(); }

    double loadMs = 0;
    int loads = 0;

private:
    engine::Renderer& inner_;
};

// Everything goes to the audio engine behind; preloading is timed.
class TimedAudio : public engine::AudioEngine {
public:
    explicit TimedAudio(engine::AudioEngine& inner) : inner_(inner) {}
    void preloadEffect(const std::string& path) override {
        const double t = nowMs();
        inner_.preloadEffect(path);
        preloadMs += sinceMs(t);
        ++preloads;
    }
    void preloadMusic(const std::string& path) override {
        const double t = nowMs();
        inner_.preloadMusic(path);
        preloadMs += sinceMs(t);
        ++preloads;
    }
    int playEffect(const std::string& path, float pitch, float pan, float gain) override {
        return inner_.playEffect(path, pitch, pan, gain);
    }
    void pauseAllEffects() override { inner_.pauseAllEffects(); }
    void resumeAllEffects() override { inner_.resumeAllEffects(); }
    void stopAllEffects() override { inner_.stopAllEffects(); }
    void playMusic(const std::string& path, bool loop) override { inner_.playMusic(path, loop); }
    void pauseMusic() override { inner_.pauseMusic(); }
    void resumeMusic() override { inner_.resumeMusic(); }
    void stopMusic() override { inner_.stopMusic(); }
    engine::MusicState musicState() const override { return inner_.musicState(); }

    double preloadMs = 0;
    int preloads = 0;

private:
    engine::AudioEngine& inner_;
};

}  // namespace

int main(int argc, char** argv) {
    const double atMain = nowMs();
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    const char* given = std::getenv("REDHOOD_BENCH_T0");
    const double start = given ? std::strtod(given, nullptr) * 1e-6 : atMain;
    if (window) setenv("SDL_RENDER_DRIVER", "software", 0);

    std::unique_ptr<TimedRenderer> renderer;
    std::unique_ptr<TimedAudio> audio;
    double hostReady = 0;
    SessionOptions options;
    options.window = window;
    options.autoplay = false;
    options.beforeLaunch = [&](engine::sdl::DesktopHost& host) {
        hostReady = sinceMs(start);
        renderer = std::make_unique<TimedRenderer>(*host.renderer());
        audio = std::make_unique<TimedAudio>(*host.audio());
        engine::Runtime::instance().setRenderer(renderer.get());
        engine::Runtime::instance().setAudio(audio.get());
    };
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>(options);
    if (!session->ok()) {
        std::fprintf(stderr, "bench_startup: the game did not start%s\n", window ? " (no display?)" : "");
        return 1;
    }
    const double launched = sinceMs(start);
    const double decodeAtLaunch = renderer->loadMs, audioAtLaunch = audio->preloadMs;
    const int picturesAtLaunch = renderer->loads;

    // The first frame of the menu, drawn: a window draws and presents every frame; headless
    // frames are not drawn, so it is drawn as a screenshot would draw it.
    engine::Runtime& rt = engine::Runtime::instance();
    session->step();
    const double stepped = sinceMs(start);
    if (!window) rt.drawNow();
    if (auto* sdl = dynamic_cast<engine::sdl::SdlRenderer*>(session->host().renderer())) sdl->present();
    const double drawn = sinceMs(start);

    std::printf("Start-up %s: first menu frame drawn at %.1f ms after process start%s\n",
                window ? "in a window (software renderer)" : "headless", drawn,
                given ? "" : " (from main: REDHOOD_BENCH_T0 not given)");
    std::printf(
        "  process start to main %.1f ms; host (%s) ready at %.1f ms; game start-up done at %.1f ms; first "
        "frame stepped at %.1f ms\n",
        atMain - start, window ? "window, renderer, audio device" : "off-screen renderer", hostReady,
        launched, stepped);
    std::printf(
        "  during start-up: picture loading %.1f ms (%d pictures%s), sound preloading %.1f ms (%d "
        "sounds%s)\n",
        decodeAtLaunch, picturesAtLaunch, window ? ", decoded" : ", sized from their headers", audioAtLaunch,
        audio->preloads, window ? "" : ", headless: recorded, not decoded");
    if (window)
        std::printf("  the first frame: %.1f ms more picture loading (%d pictures)\n",
                    renderer->loadMs - decodeAtLaunch, renderer->loads - picturesAtLaunch);
    else
        std::printf(
            "  the first frame decodes the pictures it shows as it draws them (in the figure above)\n");
    session.reset();
    return 0;
}
