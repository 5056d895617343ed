// The classic sprite benchmark: N 32 x 32 sprites of one texture, alpha-blended, bouncing off
// the edges of an 800 x 600 window, drawn through the engine (scene graph, per-sprite updates,
// render queue, the SDL renderer) and by a bare loop of SDL_RenderCopyF calls, in the same
// process on alternate frames. For the software renderer and for OpenGL (when the machine has
// it) it prints the most sprites each way sustains at 60 frames a second and the engine's frame
// time over the bare one at N = 10000. Frames are timed on the wall clock, present included,
// with vsync off. Run under a display (xvfb-run).
//
//   bench_bunny                 both renderers
//   bench_bunny software|gl     one of them

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "SdlRenderer.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

constexpr int kWidth = 800, kHeight = 600, kSize = 32;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kRatioCount = 10000;

// The whole process's processor time: the software renderer draws on this thread, OpenGL on
// llvmpipe's or the driver's threads too; other work on a busy machine does not count.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A round, soft-edged blob: every edge pixel is blended.
std::vector<std::uint8_t> bunnyPixels() {
    std::vector<std::uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            std::uint8_t* p = &px[static_cast<std::size_t>((y * kSize + x) * 4)];
            p[0] = 240;
            p[1] = static_cast<std::uint8_t>(120 + x * 4);
            p[2] = static_cast<std::uint8_t>(80 + y * 5);
            p[3] = static_cast<std::uint8_t>(std::clamp((16.0f - d) * 64.0f, 0.0f, 255.0f));
        }
    return px;
}

// One bouncing sprite's motion, the same for both ways of drawing.
struct Bounce {
    float x, y, vx, vy;
    void step() {
        x += vx;
        y += vy;
        vy -= 0.5f;  // design y is up: gravity pulls down
        if (x < 0 || x > kWidth - kSize)
            vx = -vx, x = std::clamp(x, 0.0f, static_cast<float>(kWidth - kSize));
        if (y < 0) vy = std::abs(vy) * 0.85f + 2.0f, y = 0;
        if (y > kHeight - kSize) vy = 0, y = static_cast<float>(kHeight - kSize);
    }
};

Bounce spawn(int i) {
    const float r = static_cast<float>((i * 7919) % 1000) / 1000.0f;
    const float s = static_cast<float>((i * 104729) % 1000) / 1000.0f;
    return {r * (kWidth - kSize), kHeight - kSize - s * 200.0f, 1.0f + r * 5.0f, -s * 5.0f};
}

// A sprite that moves itself every frame, as the game's characters do.
class Bunny : public Sprite {
public:
    static Bunny* create(Texture* texture, int index) {
        auto* b = make<Bunny>();
        b->initWithTexture(texture);
        b->motion_ = spawn(index);
        b->place();
        return b;
    }
    void onEnter() override {
        Sprite::onEnter();
        scheduleUpdate();
    }
    void update(float) override {
        motion_.step();
        place();
    }

private:
    void place() { setPosition(motion_.x + kSize / 2.0f, motion_.y + kSize / 2.0f); }
    Bounce motion_{};
};

struct Bench {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<sdl::SdlRenderer> renderer;
    Ptr<Texture> engineTexture;
    SDL_Texture* rawTexture = nullptr;
    Scene* scene = nullptr;
    std::vector<Bounce> raw;
    int count = 0;

    void resize(int n) {
        while (count < n) {
            scene->addChild(Bunny::create(engineTexture, count));
            raw.push_back(spawn(count));
            ++count;
        }
        while (count > n) {
            scene->getChildren().back()->removeFromParent();
            raw.pop_back();
            --count;
        }
    }
    double engineFrame() {
        const double t = cpuMs();
        Runtime::instance().stepFrame();
        renderer->present();
        return cpuMs() - t;
    }
    double rawFrame() {
        const double t = cpuMs();
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (Bounce& b : raw) {
            b.step();
            const SDL_FRect at{b.x, static_cast<float>(kHeight - kSize) - b.y, kSize, kSize};
            SDL_RenderCopyF(sdl, rawTexture, nullptr, &at);
        }
        SDL_RenderPresent(sdl);
        return cpuMs() - t;
    }
    // Median frame times at n sprites, engine and bare frames alternating.
    std::pair<double, double> measure(int n, int frames = 24) {
        resize(n);
        for (int i = 0; i < 4; ++i) engineFrame(), rawFrame();
        std::vector<double> e, r;
        for (int i = 0; i < frames; ++i) {
            e.push_back(engineFrame());
            r.push_back(rawFrame());
        }
        const auto median = [](std::vector<double>& v) {
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        return {median(e), median(r)};
    }
};

bool open(Bench& b, const std::string& kind) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    b.window =
        SDL_CreateWindow("bunnies", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    if (!b.window) return false;
    if (kind == "gl") {
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0)
                b.sdl = SDL_CreateRenderer(b.window, i, SDL_RENDERER_ACCELERATED);
        }
    } else {
        b.sdl = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!b.sdl) return false;
    b.renderer = std::make_unique<sdl::SdlRenderer>(b.sdl);
    Runtime& rt = Runtime::instance();
    rt.reset();
    rt.setRenderer(b.renderer.get());
    rt.setDrawEnabled(true);
    View* view = rt.view() ? rt.view() : View::create("bunnies");
    view->setDesignResolution(kWidth, kHeight);
    view->setFrameSize({kWidth, kHeight});
    const auto px = bunnyPixels();
    b.engineTexture = b.renderer->createTexture(kSize, kSize, px.data());
    // The bare loop gets the picture in the layout the engine would give it: the fastest one.
    b.rawTexture = b.renderer->sdlTexture(b.engineTexture.get());
    SDL_SetTextureBlendMode(b.rawTexture, SDL_BLENDMODE_BLEND);
    b.scene = Scene::create();
    rt.runWithScene(b.scene);
    rt.stepFrame();
    return true;
}

void close(Bench& b) {
    Runtime& rt = Runtime::instance();
    rt.reset();
    b.engineTexture.reset();
    rt.setRenderer(nullptr);
    b.renderer.reset();  // destroys the SDL renderer
    SDL_DestroyWindow(b.window);
}

// The most sprites at 60 frames a second, from a sweep: linear between the last count inside
// the budget and the first over it.
struct Sweep {
    int engineMax = 0, rawMax = 0;
    double engineAt10k = 0, rawAt10k = 0;
};

Sweep sweep(Bench& b) {
    Sweep s;
    const auto at10k = b.measure(kRatioCount, 60);
    s.engineAt10k = at10k.first;
    s.rawAt10k = at10k.second;
    int lastN = 0;
    double lastE = 0, lastR = 0;
    bool engineDone = false, rawDone = false;
    for (int n = 1000; n <= 60000 && !(engineDone && rawDone); n += 1000) {
        const auto [e, r] = b.measure(n);
        if (std::getenv("BUNNY_TRACE")) std::fprintf(stderr, "%d: %.2f %.2f\n", n, e, r);
        const auto crossing = [&](double before, double now) {
            if (now <= before) return n;
            return lastN + static_cast<int>((kBudgetMs - before) / (now - before) * (n - lastN));
        };
        if (!engineDone && e > kBudgetMs) s.engineMax = crossing(lastE, e), engineDone = true;
        if (!rawDone && r > kBudgetMs) s.rawMax = crossing(lastR, r), rawDone = true;
        lastN = n, lastE = e, lastR = r;
    }
    if (!engineDone) s.engineMax = lastN;
    if (!rawDone) s.rawMax = lastN;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    Log::setEcho(false);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_bunny: no display (run under xvfb-run): %s\n", SDL_GetError());
        return 1;
    }
    std::vector<std::string> kinds = {"software", "gl"};
    if (argc > 1) kinds = {argv[1]};
    std::printf(
        "Sprites: N %dx%d sprites of one texture, alpha-blended, bouncing, %dx%d window; engine and bare "
        "SDL_RenderCopyF on alternate frames (process CPU time, present included, no vsync)\n",
        kSize, kSize, kWidth, kHeight);
    for (const std::string& kind : kinds) {
        Bench b;
        if (!open(b, kind)) {
            std::printf("  %s: no such renderer here\n", kind.c_str());
            if (b.window) SDL_DestroyWindow(b.window);
            continue;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(b.sdl, &info);
        std::string name = info.name;
        if (kind == "gl")
            if (auto get = reinterpret_cast<const unsigned char* (*)(unsigned)>(
                    SDL_GL_GetProcAddress("glGetString")))
                if (const unsigned char* text = get(0x1F01))
                    name += std::string(", ") + reinterpret_cast<const char*>(text);
        const Sweep s = sweep(b);
        const double aim = kind == "gl" ? 1.02 : 1.10;
        std::printf("  %s (%s): at 60 fps the engine sustains %d sprites, bare SDL %d (%.2f)\n", kind.c_str(),
                    name.c_str(), s.engineMax, s.rawMax,
                    s.rawMax > 0 ? static_cast<double>(s.engineMax) / s.rawMax : 0.0);
        std::printf(
            "    at N = %d: engine %.2f ms, bare %.2f ms a frame (median): engine/raw %.2f (aim: at most "
            "%.2f; "
            "before: 1.50 on the software renderer)\n",
            kRatioCount, s.engineAt10k, s.rawAt10k, s.engineAt10k / s.rawAt10k, aim);
        close(b);
    }
    SDL_Quit();
    return 0;
}
