#include "SdlRenderer.h"

#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "render/PngSize.h"

namespace engine::sdl {
namespace {

constexpr const char* kTag = "render";
// Beside (or above and below) the design area in a window of another shape: the forest's
// darkest edge, so the bars read as a frame rather than as part of the picture.
constexpr SDL_Color kBars{13, 20, 16, 255};

SDL_BlendMode sdlBlend(BlendMode m) {
    return m == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

int wrappedAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Left:
            break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer), surface_(surface) {
    SDL_RendererInfo info;
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (software_) {
        scaledCopies_ = std::make_unique<ScaledCopyCache>(renderer);
        turnedCopies_ = std::make_unique<TurnedCopyCache>(renderer);
        registry_->turned = turnedCopies_.get();
        registry_->copies = scaledCopies_.get();
    }
    if (TTF_Init() == 0)
        ttf_ = true;
    else
        Log::error(kTag, "SDL_ttf could not start: %s", TTF_GetError());
}

SdlRenderer::~SdlRenderer() {
    registry_->copies = nullptr;
    registry_->turned = nullptr;
    turnedCopies_.reset();
    scaledCopies_.reset();
    // Textures may outlive the renderer (a cache torn down late): free the SDL side now and
    // leave the engine textures as empty shells.
    for (Slot* slot : registry_->live) {
        SDL_DestroyTexture(slot->texture);
        slot->texture = nullptr;
    }
    registry_->live.clear();
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (ttf_) TTF_Quit();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    // The pixels come zeroed from calloc, which takes a block this size straight from the
    // system untouched: SDL's own surface clears its pixels itself, a page fault a page (3 ms
    // for the design size), though a headless run draws only for its screenshots, if any.
    const auto bytes =
        static_cast<std::size_t>(std::max(width, 1)) * static_cast<std::size_t>(std::max(height, 1)) * 4;
    PixelBuffer pixels(std::calloc(bytes, 1));
    SDL_Surface* surface = pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), width, height, 32,
                                                                       width * 4, SDL_PIXELFORMAT_ARGB8888)
                                  : nullptr;
    if (!surface) {
        Log::error(kTag, "no off-screen surface %dx%d: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::error(kTag, "no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto made = std::make_unique<SdlRenderer>(renderer, surface);
    made->offscreenPixels_ = std::move(pixels);
    return made;
}

void SdlRenderer::destroySlot(void* p) {
    std::unique_ptr<Slot> slot(static_cast<Slot*>(p));
    if (!slot->texture) return;
    if (slot->registry->copies) slot->registry->copies->forget(slot->texture);
    if (slot->registry->turned) slot->registry->turned->forget(slot->texture);
    SDL_DestroyTexture(slot->texture);
    slot->registry->live.erase(slot.get());
}

Texture* SdlRenderer::wrap(SDL_Texture* texture, const std::string& path) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    auto slot = std::make_unique<Slot>(Slot{texture, registry_});
    registry_->live.insert(slot.get());
    return make<Texture>(w, h, path, slot.release(), &SdlRenderer::destroySlot);
}

SDL_Texture* SdlRenderer::sdlTexture(const Texture* texture) const {
    if (!texture || !texture->handle()) return nullptr;
    const auto* slot = static_cast<const Slot*>(texture->handle());
    return slot->registry == registry_ ? slot->texture : nullptr;
}

// On the software renderer pictures are kept as ARGB8888, the layout of the window's own
// picture: its blitter copies and blends that without converting each pixel (PNGs decode as
// ABGR8888, which misses its fast path). The conversion only reorders bytes, and is made
// straight into the texture so a large picture is not held three times over while it loads.
SDL_Texture* SdlRenderer::textureFrom(SDL_Surface* decoded) {
    if (!decoded) return nullptr;
    SurfacePtr owned(decoded);
    const Uint32 format = decoded->format->format;
    const bool plain = SDL_BITSPERPIXEL(format) == 32 && !SDL_ISPIXELFORMAT_INDEXED(format) &&
                       !SDL_HasColorKey(decoded) && SDL_ISPIXELFORMAT_ALPHA(format);
    if (!software_ || format == SDL_PIXELFORMAT_ARGB8888)
        return SDL_CreateTextureFromSurface(renderer_, decoded);
    if (!plain) {
        // Palettes and colour keys: SDL's own conversion turns them into alpha.
        SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0));
        return SDL_CreateTextureFromSurface(renderer_, converted ? converted.get() : decoded);
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       decoded->w, decoded->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        if (t) SDL_DestroyTexture(t);
        return SDL_CreateTextureFromSurface(renderer_, decoded);
    }
    const int rc = SDL_ConvertPixels(decoded->w, decoded->h, format, decoded->pixels, decoded->pitch,
                                     SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
    SDL_UnlockTexture(t);
    if (rc != 0) {
        SDL_DestroyTexture(t);
        return SDL_CreateTextureFromSurface(renderer_, decoded);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

Texture* SdlRenderer::loadTexture(const std::string& path) {
    if (const std::optional<Size> size = pngSize(path); size && isTooLargeToDecode(*size)) return nullptr;
    SDL_Texture* t = textureFrom(IMG_Load(path.c_str()));
    // A picture that cannot be decoded is named once by whoever asked for it (the texture
    // cache, the deferred decoder): a line here as well would tell the same fault twice.
    if (!t) return nullptr;
    return wrap(t, path);
}

namespace {

struct DecodedSurface : DecodedPicture {
    explicit DecodedSurface(SDL_Surface* s) : surface(s) {}
    ~DecodedSurface() override {
        if (surface) SDL_FreeSurface(surface);
    }
    DecodedSurface(const DecodedSurface&) = delete;
    DecodedSurface& operator=(const DecodedSurface&) = delete;
    SDL_Surface* surface;
};

// The picture in ARGB8888, made on the decoding thread: the texture is then a plain copy of
// its pixels (PNGs decode as ABGR8888, palettes or colour keys). Palettes and colour keys become
// alpha as SDL's own conversion makes them.
SDL_Surface* decodeArgb(const std::string& path) {
    if (const std::optional<Size> size = pngSize(path); size && isTooLargeToDecode(*size)) return nullptr;
    SDL_Surface* decoded = IMG_Load(path.c_str());
    if (!decoded || decoded->format->format == SDL_PIXELFORMAT_ARGB8888) return decoded;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted) return decoded;  // made into a texture as it is
    SDL_FreeSurface(decoded);
    return converted;
}

}  // namespace

bool SdlRenderer::decodesOffThread() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page built without threads cannot start one: its pictures are decoded where drawn.
    return false;
#else
    return true;
#endif
}

std::unique_ptr<DecodedPicture> SdlRenderer::decodeFile(const std::string& path) {
    SDL_Surface* decoded = decodeArgb(path);
    if (!decoded) return nullptr;
    auto picture = std::make_unique<DecodedSurface>(decoded);
    picture->pixels = static_cast<std::size_t>(decoded->w) * static_cast<std::size_t>(decoded->h);
    if (decoded->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(decoded)) {
        picture->opaque = true;
        for (int y = 0; y < decoded->h && picture->opaque; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(decoded->pixels) + static_cast<std::ptrdiff_t>(y) * decoded->pitch);
            picture->opaque = std::all_of(row, row + decoded->w, [](Uint32 p) { return (p >> 24) == 0xff; });
        }
    }
    return picture;
}

bool SdlRenderer::startDecodingOffThread() {
    // The PNG decoder is initialised here, before any other thread could race to do it.
    if (decodesOffThread()) IMG_Init(IMG_INIT_PNG);
    return decodesOffThread();
}

std::unique_ptr<DecodedPicture> SdlRenderer::decodePicture(const std::string& path) const {
    return decodeFile(path);
}

Texture* SdlRenderer::textureFromPicture(std::unique_ptr<DecodedPicture> picture, const std::string& path) {
    auto* decoded = dynamic_cast<DecodedSurface*>(picture.get());
    if (!decoded || !decoded->surface) return nullptr;
    const bool large = decoded->pixels >= 256 * 256;
    SDL_Texture* t = textureFrom(std::exchange(decoded->surface, nullptr));
#ifdef __GLIBC__
    // A large picture was decoded into the helper thread's heap and is freed here: give that
    // memory back rather than keep it for the helper's next picture.
    if (large) malloc_trim(0);
#else
    (void)large;
#endif
    return t ? wrap(t, path) : nullptr;
}

std::vector<Ptr<Texture>> SdlRenderer::loadTextures(const std::vector<std::string>& paths) {
    const std::size_t helpers =
        std::min<std::size_t>({paths.size(), 2, std::max(1u, std::thread::hardware_concurrency()) - 1});
    if (paths.size() < 2 || helpers == 0) return Renderer::loadTextures(paths);
    // Decoding a file touches no renderer state, so helpers decode while this thread makes the
    // textures, in order, each as soon as its picture is ready. Helpers keep at most a few
    // decoded pictures waiting, so a scene with many new sheets never holds them all at once.
    // The PNG decoder is initialised once, before any helper could race to do it.
    constexpr std::size_t kAhead = 2;
    IMG_Init(IMG_INIT_PNG);
    std::vector<SDL_Surface*> surfaces(paths.size(), nullptr);
    std::vector<char> ready(paths.size(), 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0, made = 0;
    auto work = [&] {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next >= paths.size() || next < made + kAhead; });
                if (next >= paths.size()) return;
                i = next++;
            }
            // Converted where the texture is made, straight into it: one copy of each picture.
            const std::optional<Size> size = pngSize(paths[i]);
            SDL_Surface* decoded = size && isTooLargeToDecode(*size) ? nullptr : IMG_Load(paths[i].c_str());
            {
                std::lock_guard lock(mutex);
                surfaces[i] = decoded;
                ready[i] = 1;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    std::vector<Ptr<Texture>> out;
    out.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SDL_Surface* decoded = nullptr;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ready[i] != 0; });
            decoded = std::exchange(surfaces[i], nullptr);
        }
        SDL_Texture* t = textureFrom(decoded);
        out.emplace_back(t ? wrap(t, paths[i]) : nullptr);
        {
            std::lock_guard lock(mutex);
            ++made;
        }
        changed.notify_all();
    }
    for (std::thread& t : threads) t.join();
#ifdef __GLIBC__
    // The pictures were decoded into the helpers' own heaps and freed here: give that memory
    // back now rather than keep it for helpers that are gone.
    malloc_trim(0);
#endif
    return out;
}

Texture* SdlRenderer::loadTextureFromMemory(const std::uint8_t* bytes, std::size_t size,
                                            const std::string& name) {
    if (const std::optional<Size> pixels = pngSize(bytes, size); pixels && isTooLargeToDecode(*pixels)) {
        Log::error(kTag, "cannot decode image %s: %s", name.c_str(), tooLargeMessage(name, *pixels).c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    SDL_Texture* t = rw ? textureFrom(IMG_Load_RW(rw, 1)) : nullptr;
    if (!t) {
        Log::error(kTag, "cannot decode image %s: %s", name.c_str(), IMG_GetError());
        return nullptr;
    }
    return wrap(t, "");
}

Texture* SdlRenderer::createTexture(int width, int height, const std::uint8_t* rgba) {
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (pixels && rgba)
        for (int y = 0; y < height; ++y)
            std::copy_n(
                rgba + static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4,
                static_cast<std::uint8_t*>(pixels->pixels) + static_cast<std::size_t>(y) * pixels->pitch);
    SDL_Texture* t = textureFrom(pixels);
    if (!t) {
        Log::error(kTag, "cannot create a %dx%d texture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    return wrap(t, "");
}

TTF_Font* SdlRenderer::font(const std::string& path, int size) {
    auto key = std::make_pair(path, size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (!ttf_) return nullptr;
    // Opened from the file's bytes in memory: from a file, FreeType seeks and reads the file
    // for each glyph it first draws (hundreds of calls in a game whose score keeps changing).
    auto file = fontFiles_.find(path);
    if (file == fontFiles_.end()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        file = fontFiles_.emplace(path, in.bad() ? std::vector<char>() : std::move(bytes)).first;
    }
    SDL_RWops* bytes = file->second.empty()
                           ? nullptr
                           : SDL_RWFromConstMem(file->second.data(), static_cast<int>(file->second.size()));
    TTF_Font* f = bytes ? TTF_OpenFontRW(bytes, 1, size) : TTF_OpenFont(path.c_str(), size);
    if (!f) {
        if (missingFonts_.insert(path).second)
            Log::error(kTag, "cannot open font %s: %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    fonts_.emplace(key, f);
    return f;
}

Texture* SdlRenderer::renderText(const std::string& fontPath, float size, const std::string& text,
                                 TextAlign align, float lineWidth) {
    if (text.empty()) return nullptr;
    TTF_Font* f = font(fontPath, std::max(1, static_cast<int>(std::lround(size))));
    if (!f) return nullptr;
    // White glyphs: the label's colour and opacity tint them through the vertex colours.
    const SDL_Color white{255, 255, 255, 255};
    const auto wrapWidth = static_cast<Uint32>(std::max(0.0f, std::round(lineWidth)));
    TTF_SetFontWrappedAlign(f, wrappedAlign(align));
    SurfacePtr lines(TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, wrapWidth));
    if (!lines) {
        Log::error(kTag, "cannot render text with %s: %s", fontPath.c_str(), TTF_GetError());
        return nullptr;
    }
    // A fixed line width is the label's width: place the block inside it by the alignment.
    const int width = std::max(lines->w, static_cast<int>(wrapWidth));
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, width, lines->h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    SDL_FillRect(out.get(), nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    SDL_SetSurfaceBlendMode(lines.get(), SDL_BLENDMODE_NONE);
    SDL_Rect at{0, 0, lines->w, lines->h};
    if (align == TextAlign::Center) at.x = (width - lines->w) / 2;
    if (align == TextAlign::Right) at.x = width - lines->w;
    SDL_BlitSurface(lines.get(), nullptr, out.get(), &at);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, out.get());
    if (!t) return nullptr;
    return wrap(t, "");
}

std::pair<int, int> SdlRenderer::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

void SdlRenderer::beginFrame(Color4B clear) {
    const Size design = Runtime::instance().getDesignSize();
    const auto [fullW, fullH] = outputSize();
    // The design area's place: the whole output, or (keeping its aspect) a centred rectangle
    // with dark bars beside or above it.
    const View* view = Runtime::instance().view();
    const Rect area = view ? view->designArea({static_cast<float>(fullW), static_cast<float>(fullH)})
                           : Rect(0, 0, static_cast<float>(fullW), static_cast<float>(fullH));
    const SDL_Rect viewport{static_cast<int>(area.origin.x), static_cast<int>(area.origin.y),
                            static_cast<int>(area.size.width), static_cast<int>(area.size.height)};
    const bool bars = viewport.w != fullW || viewport.h != fullH;
    const int w = viewport.w, h = viewport.h;
    outputWidth_ = w;
    outputHeight_ = h;
    if (scaledCopies_) scaledCopies_->beginFrame(w, h);
    // Exact fit over the area: each axis scaled on its own (the same scale when it keeps the
    // design aspect).
    scaleX_ = design.width > 0 ? static_cast<float>(w) / design.width : 1.0f;
    scaleY_ = design.height > 0 ? static_cast<float>(h) / design.height : 1.0f;
    designHeight_ = design.height;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderSetViewport(renderer_, nullptr);
    if (bars) {
        SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderSetViewport(renderer_, &viewport);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(renderer_, nullptr);
    } else {
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
    }
    calls_ = 0;
    ownDrawingsLastFrame_.clear();
    flushesThisFrame_ = 0;
    if (++framesBegun_ >= 2) warmNext();
}

// OpenGL drawn on the processor (llvmpipe) compiles a shader the first time each draw state is
// used, which can stall that frame for a long while (all of them at once: half a second); on a
// GPU it is a smaller hitch of the same kind. So from the second frame on (the splash is on the
// screen by then), one frame after another, drawn or still, uses the next of every state the
// game draws with, once: in a corner of the output, in opaque black on the black of a fresh
// frame (nothing shows, and a drawn frame's scene goes over it). Quads untextured and textured
// in a picture file's layout (ABGR8888) and text's (ARGB8888), with sides of a power of two
// long or not (llvmpipe compiles each apart), upright, turned and over the whole output, blended
// by alpha and added, and the untextured fill of the bars.
//
// llvmpipe compiles apart, each in 10-40 ms: a vertex stage for each layout of vertices (quads,
// fills and copies have their own), a triangle setup for what is interpolated, and a pixel stage
// for each program, kind of texture and blending. So that a frame makes as few of them at once as
// it can, a fill in each blending comes before the untextured quads (which then make only their
// vertex stage and setup) and a copy of the first picture in each blending before its quads; the
// first pictures have sides not a power of two long, as a first frame's mostly have, whose pixel
// stage is made by then.
namespace {

struct WarmStep {
    enum class Kind { Fill, Copy, Quad } kind;
    int texture;  // into the warm-up textures; 0 is none
    SDL_BlendMode blend;
    int shape;  // a quad's: upright, turned, over the whole output
};

constexpr int kWarmShapes = 3;
constexpr std::pair<int, int> kWarmSizes[] = {{3, 3}, {2, 3}, {3, 2}, {2, 2}};
constexpr Uint32 kWarmFormats[] = {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888};

std::vector<WarmStep> warmSteps() {
    using K = WarmStep::Kind;
    std::vector<WarmStep> steps;
    const auto quads = [&steps](int texture, SDL_BlendMode blend) {
        for (int shape = 0; shape < kWarmShapes; ++shape) steps.push_back({K::Quad, texture, blend, shape});
    };
    steps.push_back({K::Fill, 0, SDL_BLENDMODE_NONE, 0});  // the bars
    for (const SDL_BlendMode blend : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD}) {
        steps.push_back({K::Fill, 0, blend, 0});
        quads(0, blend);
    }
    const int textures = static_cast<int>(std::size(kWarmFormats) * std::size(kWarmSizes));
    for (int texture = 1; texture <= textures; ++texture)
        for (const SDL_BlendMode blend : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD}) {
            if (texture == 1) steps.push_back({K::Copy, texture, blend, 0});
            quads(texture, blend);
        }
    return steps;
}

}  // namespace

void SdlRenderer::warmNext() {
    if (software_ || warmDone_) return;
    static const std::vector<WarmStep> steps = warmSteps();
    if (warmTextures_.empty()) {
        warmTextures_.push_back(nullptr);
        const std::vector<Uint32> white(9, 0xffffffffu);
        for (const Uint32 format : kWarmFormats)
            for (const auto& [w, h] : kWarmSizes) {
                SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
                if (t) SDL_UpdateTexture(t, nullptr, white.data(), w * 4);
                warmTextures_.push_back(t);
            }
    }
    const auto start = SDL_GetPerformanceCounter();
    const WarmStep& step = steps[static_cast<std::size_t>(warmStep_++)];
    const SDL_Color black{0, 0, 0, 255};
    constexpr float s = 48;
    SDL_Texture* t = warmTextures_[static_cast<std::size_t>(step.texture)];
    if (step.texture > 0 && !t) {
        // not made: nothing to warm
    } else if (step.kind == WarmStep::Kind::Fill) {
        SDL_SetRenderDrawBlendMode(renderer_, step.blend);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        const SDL_Rect corner{0, 0, static_cast<int>(s), static_cast<int>(s)};
        if (SDL_RenderFillRect(renderer_, &corner) == 0) ++warmedStates_;
    } else if (step.kind == WarmStep::Kind::Copy) {
        SDL_SetTextureBlendMode(t, step.blend);
        SDL_SetTextureColorMod(t, 0, 0, 0);
        const SDL_Rect corner{0, 0, static_cast<int>(s), static_cast<int>(s)};
        if (SDL_RenderCopy(renderer_, t, nullptr, &corner) == 0) ++warmedStates_;
        SDL_SetTextureColorMod(t, 255, 255, 255);
    } else {
        const auto [w, h] = outputSize();
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        const SDL_Vertex quads[kWarmShapes][4] = {
            {{{0, 0}, black, {0, 0}},
             {{0, s}, black, {0, 1}},
             {{s, 0}, black, {1, 0}},
             {{s, s}, black, {1, 1}}},
            {{{s / 2, 0}, black, {0, 0}},
             {{0, s / 2}, black, {0, 1}},
             {{s, s / 2}, black, {1, 0}},
             {{s / 2, s}, black, {1, 1}}},
            {{{0, 0}, black, {0, 0}},
             {{0, fh}, black, {0, 1}},
             {{fw, 0}, black, {1, 0}},
             {{fw, fh}, black, {1, 1}}},
        };
        const int indices[6] = {0, 1, 3, 0, 3, 2};
        if (t)
            SDL_SetTextureBlendMode(t, step.blend);
        else
            SDL_SetRenderDrawBlendMode(renderer_, step.blend);
        if (SDL_RenderGeometry(renderer_, t, quads[step.shape], 4, indices, 6) == 0) ++warmedStates_;
    }
    SDL_RenderFlush(renderer_);
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1e3 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    warmMs_ += ms;
    warmLongestMs_ = std::max(warmLongestMs_, ms);
    if (static_cast<std::size_t>(warmStep_) < steps.size()) return;
    warmDone_ = true;
    for (SDL_Texture* texture : warmTextures_)
        if (texture) SDL_DestroyTexture(texture);
    warmTextures_.clear();
    Log::debug(kTag, "%zu draw states warmed up, one a frame, in %.0f ms in all (the longest %.0f ms)",
               warmedStates_, warmMs_, warmLongestMs_);
}

void SdlRenderer::idleFrame() {
    // A still frame, after the last drawn one was shown: what is drawn now is never presented
    // (the next drawn frame clears it first).
    if (framesBegun_ > 0) warmNext();
}

void SdlRenderer::drawQuads(Texture* texture, BlendMode blend, const Quad* quads, std::size_t count) {
    ++calls_;
    SDL_Texture* t = nullptr;
    if (texture) {
        t = sdlTexture(texture);
        if (!t) return;  // a size-only or foreign texture: nothing to show
        setBlend(t, sdlBlend(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
    }
    const float sx = scaleX_, sy = scaleY_, top = designHeight_;
    const auto toSdl = [sx, sy, top](const Vertex& in) {
        return SDL_Vertex{
            {in.x * sx, (top - in.y) * sy}, {in.color.r, in.color.g, in.color.b, in.color.a}, {in.u, in.v}};
    };
    if (software_) {
        int tw = 0, th = 0;
        if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        const auto drawLaidOut = [&] {
            const auto& v = softwareGeometry_.vertices();
            const auto& k = softwareGeometry_.indices();
            if (k.empty()) return;
            SDL_RenderGeometry(renderer_, t, v.data(), static_cast<int>(v.size()), k.data(),
                               static_cast<int>(k.size()));
            softwareGeometry_.begin(tw, th, outputWidth_, outputHeight_, blend != BlendMode::Additive);
        };
        // The texture's colour and opacity as SDL holds them: set only when a copy needs others.
        SDL_Color mods{255, 255, 255, 255};
        if (t) {
            SDL_GetTextureColorMod(t, &mods.r, &mods.g, &mods.b);
            SDL_GetTextureAlphaMod(t, &mods.a);
        }
        softwareGeometry_.begin(tw, th, outputWidth_, outputHeight_, blend != BlendMode::Additive);
        const auto drawCopy = [&](const SoftwareGeometry::Copy& c) {
            drawLaidOut();
            // Most copies are at their own size, which SDL blends straight away.
            const bool scaled =
                static_cast<int>(c.at.w) != c.source.w || static_cast<int>(c.at.h) != c.source.h;
            if (scaled && blend == BlendMode::Normal && c.flip == SDL_FLIP_NONE && blendCopyOver(t, c))
                return;
            if (c.colour.r != mods.r || c.colour.g != mods.g || c.colour.b != mods.b) {
                SDL_SetTextureColorMod(t, c.colour.r, c.colour.g, c.colour.b);
                ++stateChanges_;
            }
            if (c.colour.a != mods.a) {
                SDL_SetTextureAlphaMod(t, c.colour.a);
                ++stateChanges_;
            }
            mods = c.colour;
            if (c.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer_, t, &c.source, &c.at);
            else
                SDL_RenderCopyExF(renderer_, t, &c.source, &c.at, 0, nullptr, c.flip);
        };
        for (std::size_t i = 0; i < count; ++i) {
            // The usual sprite, upright at its own size or near it: its copy straight away.
            if (t && blend == BlendMode::Normal)
                if (const auto c = uprightCopy(quads[i])) {
                    drawCopy(*c);
                    continue;
                }
            const SDL_Vertex corners[4] = {toSdl(quads[i].tl), toSdl(quads[i].bl), toSdl(quads[i].tr),
                                           toSdl(quads[i].br)};
            // A scaled copy is drawn in its place among the batch's quads.
            if (const auto copy = t ? scaledCopies_->find(t, sdlBlend(blend), corners) : std::nullopt) {
                drawLaidOut();
                if (copy->uniform && copy->blend == SDL_BLENDMODE_BLEND && blendOver(copy->at, copy->pixel)) {
                    ownDrawingsLastFrame_.push_back(
                        {OwnDrawing::Kind::Veil, flushesThisFrame_, copy->texture, copy->at});
                    continue;
                }
                setBlend(copy->texture, copy->blend);
                SDL_RenderCopy(renderer_, copy->texture, nullptr, &copy->at);
                continue;
            }
            if (t && blend == BlendMode::Additive)
                if (const auto turned = turnedCopies_->find(t, corners)) {
                    drawLaidOut();
                    if (!addOver(*turned)) turnedCopies_->drawThroughSdl(*turned);
                    continue;
                }
            // Other glowing particles (turned, and stretched apart across and down) are filled
            // here as SDL would fill their triangles.
            if (t && blend == BlendMode::Additive && ownDrawing_)
                if (SDL_Surface* texels = turnedCopies_->texels(
                        t, TurnedCopyCache::kMostTexels * TurnedCopyCache::kMostTexels)) {
                    drawLaidOut();
                    fillOver(t, texels, corners);
                    continue;
                }
            // Sprites drawn at their own size (upright, in one colour) are rectangle copies: drawn
            // here as SDL would draw them, without laying them out as triangles for it to find the
            // rectangle in again.
            if (const auto c = softwareGeometry_.add(corners, t != nullptr)) drawCopy(*c);
        }
        drawLaidOut();
        return;
    }
    const std::size_t vertexCount = count * 4;
    vertices_.resize(vertexCount);
    SDL_Vertex* out = vertices_.data();
    for (std::size_t i = 0; i < count; ++i)
        for (const Vertex* in : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br}) {
            *out = toSdl(*in);
            // SDL refuses a whole batch over one texture coordinate outside 0..1.
            out->tex_coord = {std::clamp(in->u, 0.0f, 1.0f), std::clamp(in->v, 0.0f, 1.0f)};
            ++out;
        }
    // Two triangles per quad, (tl, bl, br) and (tl, br, tr); the index list only ever grows.
    for (std::size_t q = indices_.size() / 6; q < count; ++q) {
        const int base = static_cast<int>(q * 4);
        for (int k : {0, 1, 3, 0, 3, 2}) indices_.push_back(base + k);
    }
    SDL_RenderGeometry(renderer_, t, vertices_.data(), static_cast<int>(vertexCount), indices_.data(),
                       static_cast<int>(count * 6));
}

// A quad upright on the output, not mirrored there, in one colour, over texels running along
// the output's axes, too small for a scaled copy: the rectangle copy softwareGeometry_ would
// make of it, worked out from the two corners that matter; nullopt for any other quad.
std::optional<SoftwareGeometry::Copy> SdlRenderer::uprightCopy(const Quad& q) const {
    if (q.tl.x != q.bl.x || q.tr.x != q.br.x || q.tl.y != q.tr.y || q.bl.y != q.br.y) return std::nullopt;
    if (q.tl.u != q.bl.u || q.tr.u != q.br.u || q.tl.v != q.tr.v || q.bl.v != q.br.v) return std::nullopt;
    const auto inUnit = [](float t) { return t >= 0 && t <= 1; };
    if (!inUnit(q.tl.u) || !inUnit(q.tr.u) || !inUnit(q.tl.v) || !inUnit(q.bl.v)) return std::nullopt;
    const auto same = [](Color4B a, Color4B b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    if (!same(q.tl.color, q.bl.color) || !same(q.tl.color, q.tr.color) || !same(q.tl.color, q.br.color))
        return std::nullopt;
    const SoftwareGeometry::Box at{q.tl.x * scaleX_, (designHeight_ - q.tl.y) * scaleY_, q.tr.x * scaleX_,
                                   (designHeight_ - q.bl.y) * scaleY_};
    if (!(at.x0 < at.x1 && at.y0 < at.y1) || ScaledCopyCache::mayCopy(at.x1 - at.x0, at.y1 - at.y0))
        return std::nullopt;
    return softwareGeometry_.uprightCopy(at, {q.tl.u, q.tl.v}, {q.br.u, q.br.v},
                                         {q.tl.color.r, q.tl.color.g, q.tl.color.b, q.tl.color.a});
}

// The surface SDL's software renderer draws this frame on, with everything queued drawn on it
// already, when pictures may be blended straight into it: null when drawing into a texture, on
// a surface of another layout, or with SDL scaling or clipping the output itself.
SDL_Surface* SdlRenderer::directTarget() {
    if (!ownDrawing_ || SDL_GetRenderTarget(renderer_) || SDL_RenderIsClipEnabled(renderer_)) return nullptr;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx != 1 || sy != 1) return nullptr;
    SDL_Window* window = surface_ ? nullptr : SDL_RenderGetWindow(renderer_);
    ++flushesThisFrame_;
    if (SDL_RenderFlush(renderer_) != 0) return nullptr;
    SDL_Surface* target = surface_ ? surface_ : window ? SDL_GetWindowSurface(window) : nullptr;
    return OutputBlender::writes(target) ? target : nullptr;
}

// One colour blended by its alpha over a rectangle of the output, straight into the pixels the
// software renderer draws on: a dimming veil over the whole screen is the one large picture of
// a frame that SDL blends texel by texel (as it does a rectangle filled by alpha), and
// everything under it has to be drawn first anyway. False (nothing done) where the output is
// not a surface of this layout.
bool SdlRenderer::blendOver(const SDL_Rect& at, Uint32 argb) {
    SDL_Surface* target = directTarget();
    if (!target) return false;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_Rect r{at.x + viewport.x, at.y + viewport.y, at.w, at.h};
    if (SDL_IntersectRect(&r, &viewport, &r)) OutputBlender::veil(target, r, argb);
    ++ownBlends_;
    return true;
}

// Where SDL's copy of a picture (width x height texels) to the rectangle at lands: nothing
// unless the rectangle meets the viewport, then its corner and size cut to whole pixels
// (towards zero), inside the viewport cut to the output. A scaled copy that the viewport inside
// the output (bars beside the picture) would cut is left to SDL, with its own rounding.
SdlRenderer::Placement SdlRenderer::placement(const SDL_Surface* target, const SDL_FRect& at, int width,
                                              int height) const {
    Placement place;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    const SDL_FRect view{0, 0, static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
    if (!SDL_HasIntersectionF(&at, &view)) return place;
    place.at = {static_cast<int>(at.x) + viewport.x, static_cast<int>(at.y) + viewport.y,
                static_cast<int>(at.w), static_cast<int>(at.h)};
    const SDL_Rect whole{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&viewport, &whole, &place.clip)) return place;
    const auto within = [&place](const SDL_Rect& r) {
        const SDL_Rect& a = place.at;
        return a.x >= r.x && a.y >= r.y && a.x + a.w <= r.x + r.w && a.y + a.h <= r.y + r.h;
    };
    const bool scaled = place.at.w != width || place.at.h != height;
    place.kind =
        scaled && within(whole) && !within(place.clip) ? Placement::Kind::BySdl : Placement::Kind::Here;
    return place;
}

// A particle's turned copy added to the output here, where SDL would add it through its
// slowest blitter, at the very pixels SDL's copy covers. False (nothing done) where SDL has to
// draw it: the output is not a surface of this layout, or SDL would cut a scaled copy to a
// viewport inside the output (bars beside the picture) with its own rounding.
bool SdlRenderer::addOver(const TurnedCopyCache::Copy& copy) {
    SDL_Surface* target = directTarget();
    if (!target) return false;
    const Placement place = placement(target, copy.at, copy.picture->w, copy.picture->h);
    if (place.kind != Placement::Kind::Here) return place.kind == Placement::Kind::Unseen;
    if (!blender_.add(target, place.clip, copy.picture, place.at, copy.scaleMode, copy.colour)) return false;
    OwnDrawing drawn{OwnDrawing::Kind::Add, flushesThisFrame_};
    drawn.picture = copy.picture;
    drawn.atF = copy.at;
    drawn.colour = copy.colour;
    drawn.scaleMode = copy.scaleMode;
    ownDrawingsLastFrame_.push_back(drawn);
    ++ownAdds_;
    return true;
}

// A sprite's copy drawn larger or smaller than its texels blended over the output here, where
// SDL would scale it into a picture allocated for the purpose and blend that one texel at a
// time; the very pixels SDL's copy gives. False (nothing done) where SDL draws it: drawn at its
// own size (SDL blends that straight away), a large texture (whose texels are not kept), an
// output this cannot draw on, or a copy SDL would cut to a viewport inside the output.
bool SdlRenderer::blendCopyOver(SDL_Texture* texture, const SoftwareGeometry::Copy& c) {
    constexpr long long kMostTexels = 256 * 512;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const SDL_Rect whole{0, 0, tw, th};
    SDL_Rect source{};
    if (!ownDrawing_ || !SDL_IntersectRect(&c.source, &whole, &source)) return false;
    if (static_cast<int>(c.at.w) == source.w && static_cast<int>(c.at.h) == source.h) return false;
    SDL_Surface* texels = turnedCopies_->texels(texture, kMostTexels);
    SDL_Surface* target = texels ? directTarget() : nullptr;
    if (!target) return false;
    const Placement place = placement(target, c.at, source.w, source.h);
    if (place.kind != Placement::Kind::Here) return place.kind == Placement::Kind::Unseen;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &scaleMode);
    if (!blender_.blend(target, place.clip, texels, source, place.at, scaleMode, c.colour)) return false;
    OwnDrawing drawn{OwnDrawing::Kind::Copy, flushesThisFrame_, texture};
    drawn.source = source;
    drawn.atF = c.at;
    drawn.colour = c.colour;
    ownDrawingsLastFrame_.push_back(drawn);
    ++ownCopies_;
    return true;
}

// An additive quad of a small texture laid out as SDL's batch would have it, and its triangles
// filled by OutputBlender as SDL fills them; SDL draws those it would not fill itself: a pair
// it would take for a rectangle copy, texture coordinates it refuses, a triangle in more than
// one colour, an output that is not a surface this can draw on.
void SdlRenderer::fillOver(SDL_Texture* texture, const SDL_Surface* texels, const SDL_Vertex (&corners)[4]) {
    ownGeometry_.begin(texels->w, texels->h, outputWidth_, outputHeight_, false);
    ownGeometry_.add(corners);
    const auto& v = ownGeometry_.vertices();
    const auto& k = ownGeometry_.indices();
    if (k.empty()) return;
    const auto drawBySdl = [&](const int* indices, int count) {
        SDL_RenderGeometry(renderer_, texture, v.data(), static_cast<int>(v.size()), indices, count);
    };
    const auto inUnit = [](float t) { return t >= 0 && t <= 1; };
    bool own = std::all_of(v.begin(), v.end(), [&](const SDL_Vertex& p) {
        return inUnit(p.tex_coord.x) && inUnit(p.tex_coord.y);
    });
    // SDL copies two neighbouring triangles as a rectangle only if corners share an x or a y.
    for (std::size_t t = 0; own && t + 5 < k.size(); t += 3) {
        std::vector<SDL_FPoint> points;
        for (std::size_t i = t; i < t + 6; ++i) {
            const SDL_FPoint p = v[static_cast<std::size_t>(k[i])].position;
            if (std::none_of(points.begin(), points.end(),
                             [p](SDL_FPoint q) { return q.x == p.x && q.y == p.y; }))
                points.push_back(p);
        }
        for (std::size_t i = 0; own && i < points.size(); ++i)
            for (std::size_t j = i + 1; own && j < points.size(); ++j)
                own = points[i].x != points[j].x && points[i].y != points[j].y;
    }
    if (!own) return drawBySdl(k.data(), static_cast<int>(k.size()));
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    for (std::size_t t = 0; t + 2 < k.size(); t += 3) {
        SDL_Surface* target = directTarget();
        const SDL_Vertex triangle[3] = {v[static_cast<std::size_t>(k[t])],
                                        v[static_cast<std::size_t>(k[t + 1])],
                                        v[static_cast<std::size_t>(k[t + 2])]};
        SDL_Rect clip{};
        const SDL_Rect whole = target ? SDL_Rect{0, 0, target->w, target->h} : SDL_Rect{};
        if (target && !SDL_IntersectRect(&viewport, &whole, &clip)) continue;
        if (target && OutputBlender::addTriangle(target, clip, {viewport.x, viewport.y}, texels, triangle)) {
            OwnDrawing drawn{OwnDrawing::Kind::Fill, flushesThisFrame_, texture};
            std::copy(std::begin(triangle), std::end(triangle), drawn.triangle);
            ownDrawingsLastFrame_.push_back(drawn);
            ++ownFills_;
        } else
            drawBySdl(&k[t], 3);
    }
}

void SdlRenderer::setBlend(SDL_Texture* texture, SDL_BlendMode blend) {
    SDL_BlendMode now = SDL_BLENDMODE_INVALID;
    if (SDL_GetTextureBlendMode(texture, &now) == 0 && now == blend) return;
    SDL_SetTextureBlendMode(texture, blend);
    ++stateChanges_;
}

void SdlRenderer::endFrame() {
    lastCalls_ = calls_;
    framePending_ = true;
}

bool SdlRenderer::present() {
    if (!framePending_) return false;
    SDL_RenderPresent(renderer_);
    framePending_ = false;
    return true;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    const auto [w, h] = outputSize();
    // Opaque RGB: the picture as the player sees it (bars and all), whatever the target's
    // alpha holds. Pixels are read from the viewport, so it is opened up to the whole output.
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_RenderSetViewport(renderer_, nullptr);
    const bool read = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                                   shot->pitch) == 0;
    SDL_RenderSetViewport(renderer_, &viewport);
    if (!read) {
        Log::error(kTag, "cannot read the frame for %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    if (IMG_SavePNG(shot.get(), path.c_str()) != 0) {
        Log::error(kTag, "cannot write %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine::sdl
