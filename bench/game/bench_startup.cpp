// Start-up, from process start to the first drawn frame of the menu (its splash), with the
// time spent decoding pictures and sounds. bench_startup runs headless; bench_startup --window
// opens the game's window (under a display; run it under xvfb-run, with SDL_AUDIODRIVER=dummy
// where there is no sound card, so the sounds are still decoded).
//
// Process start is the moment the caller took just before starting this program, in
// nanoseconds of the real-time clock, given as REDHOOD_BENCH_T0 (bench/run sets it); without
// it the figures start at main.
//
// The game starts exactly as the desktop entry starts it. The host's pictures are decoded when
// first drawn (and, in a window, one a frame after that); its renderer counts that time, and a
// timing audio engine in front of the host's adds up the preloads. A window's sound is opened
// once the first frame is shown, as the host's loop does: that is timed too. After the first
// frame the menu runs on until every picture is decoded.

#include <SDL.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "GameSession.h"
#include "audio/DeferredAudio.h"
#include "render/DeferredDecodeRenderer.h"

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double sinceMs(double from) {
    return nowMs() - from;
}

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

    std::unique_ptr<TimedAudio> audio;
    engine::DeferredDecodeRenderer* pictures = nullptr;
    engine::DeferredAudio* sound = nullptr;
    double hostReady = 0;
    SessionOptions options;
    options.window = window;
    options.autoplay = false;
    options.beforeLaunch = [&](engine::sdl::DesktopHost& host) {
        hostReady = sinceMs(start);
        pictures = dynamic_cast<engine::DeferredDecodeRenderer*>(host.renderer());
        sound = dynamic_cast<engine::DeferredAudio*>(host.audio());
        audio = std::make_unique<TimedAudio>(*host.audio());
        engine::Runtime::instance().setAudio(audio.get());
    };
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>(options);
    if (!session->ok() || !pictures) {
        std::fprintf(stderr, "bench_startup: the game did not start%s\n", window ? " (no display?)" : "");
        return 1;
    }
    const double launched = sinceMs(start);
    const double decodedAtLaunch = pictures->decodeSeconds() * 1e3;
    const double audioAtLaunch = audio->preloadMs;

    // The first frame of the menu, drawn: a window draws and presents every frame; headless
    // frames are not drawn, so it is drawn as a screenshot would draw it.
    engine::Runtime& rt = engine::Runtime::instance();
    SDL_Renderer* shown = GameSession::windowRenderer();
    session->step();
    if (!window) rt.drawNow();
    if (shown) SDL_RenderPresent(shown);
    const double drawn = sinceMs(start);
    const double decodedFirst = pictures->decodeSeconds() * 1e3;
    const std::size_t picturesFirst = pictures->decodedCount();
    const double soundFrom = nowMs();
    if (sound) sound->start();
    const double soundMs = sinceMs(soundFrom);

    // The menu goes on (a window decodes the rest of the pictures a frame after another).
    int frames = 1;
    std::size_t decoded = picturesFirst;
    for (; window && frames < 120; ++frames) {
        session->step();
        if (shown) SDL_RenderPresent(shown);
        if (pictures->decodedCount() == decoded && frames > 30) break;
        decoded = pictures->decodedCount();
    }

    SDL_RendererInfo info{};
    const std::string where = shown && SDL_GetRendererInfo(shown, &info) == 0
                                  ? std::string("in a window (") + info.name + " renderer)"
                                  : std::string(window ? "in a window" : "headless");
    std::printf("Start-up %s: first menu frame drawn at %.1f ms after process start%s\n", where.c_str(),
                drawn, given ? "" : " (from main: REDHOOD_BENCH_T0 not given)");
    std::printf(
        "  process start to main %.1f ms; host (%s) ready at %.1f ms; game start-up (12 sheets, 8 sounds, "
        "settings, the menu built) done at %.1f ms\n",
        atMain - start, window ? "window, renderer" : "off-screen renderer", hostReady, launched);
    std::printf(
        "  sound preloading %.1f ms (%d sounds%s); picture decoding %.1f ms during start-up, %.1f ms in the "
        "first frame (%zu pictures, the ones it shows)\n",
        audioAtLaunch, audio->preloads, window ? ", kept for later" : ", headless: recorded, not decoded",
        decodedAtLaunch, decodedFirst - decodedAtLaunch, picturesFirst);
    if (sound)
        std::printf(
            "  after the first frame: SDL_mixer loaded, the audio device opened and the sounds decoded in "
            "%.1f "
            "ms (%s)\n",
            soundMs, sound->opened() ? "sound on" : "no sound: silent");
    if (window)
        std::printf(
            "  the other pictures: %zu more decoded over the next frames, %.1f ms in all, one a frame\n",
            pictures->decodedCount() - picturesFirst, pictures->decodeSeconds() * 1e3 - decodedFirst);
    else
        std::printf(
            "  headless, the first frame above is drawn here as a screenshot would draw it: a headless game "
            "draws "
            "no frame and decodes no picture unless a screenshot is asked for\n");
    session.reset();
    return 0;
}
