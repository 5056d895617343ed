#include "ScaledCopyCache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace engine::sdl {
namespace {

// Smaller pictures cost little to scale each frame (and the characters' frames change often).
constexpr long long kLeastPixels = 32 * 1024;
// One copy may be up to this many screens of pixels (a background two and a quarter screens
// tall), all copies together up to this many.
constexpr long long kMostScreensEach = 3;
constexpr long long kMostScreensAll = 6;
// A copy not drawn for this many frames goes.
constexpr std::uint64_t kKeptFrames = 60;
// Farther than this from the origin SDL's int positions would not hold the picture.
constexpr float kFar = 1 << 24;
// Textures up to this many texels are looked at for being of one colour.
constexpr long long kMostProbedTexels = 64 * 64;
// SDL's surfaces refuse sides much longer.
constexpr int kLongestSide = 16384;
// A side this close to half a pixel rounds either way as the picture moves (float error far
// from the origin): a copy a pixel longer or shorter stands in for it, rather than a second one.
constexpr float kHalfPixelSlack = 1.0f / 64;

/// The other whole size a side of this extent may round to, or the same one.
int neighbour(float extent, int rounded) {
    const float off = extent - static_cast<float>(rounded);
    if (off >= 0.5f - kHalfPixelSlack) return rounded + 1;
    if (off <= kHalfPixelSlack - 0.5f) return rounded - 1;
    return rounded;
}

bool sameColour(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

Uint32 packed(SDL_Color c) {
    return (Uint32{c.a} << 24) | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | Uint32{c.b};
}

}  // namespace

std::size_t ScaledCopyCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.texture);
    for (const int v : {k.sourceX, k.sourceY, k.sourceWidth, k.sourceHeight, k.width, k.height})
        h = h * 1000003u ^ std::hash<int>()(v);
    return h * 1000003u ^ std::hash<Uint32>()(k.colour) ^ (k.flipX ? 1u : 0u) ^ (k.flipY ? 2u : 0u);
}

ScaledCopyCache::~ScaledCopyCache() {
    for (auto& [key, entry] : copies_) SDL_DestroyTexture(entry.copy);
}

void ScaledCopyCache::beginFrame(int width, int height) {
    ++frame_;
    outputPixels_ = static_cast<long long>(std::max(width, 0)) * std::max(height, 0);
    for (auto it = copies_.begin(); it != copies_.end();) {
        const auto next = std::next(it);
        if (it->second.lastUsed + kKeptFrames < frame_) drop(it);
        it = next;
    }
    std::erase_if(seen_, [this](const auto& s) { return s.second + 1 < frame_; });
}

// Most quads are far too small for a copy: that is clear before anything is rounded.
bool ScaledCopyCache::mayCopy(float width, float height) {
    return !((width + 0.5f) * (height + 0.5f) < static_cast<float>(kLeastPixels));
}

std::optional<ScaledCopyCache::Copy> ScaledCopyCache::find(SDL_Texture* texture, SDL_BlendMode blend,
                                                           const SDL_Vertex (&q)[4]) {
    const SDL_Vertex &tl = q[0], &bl = q[1], &tr = q[2], &br = q[3];
    // An upright rectangle on the output, over an upright rectangle of the texture (flipped or
    // not), in one colour.
    if (!texture || tl.position.x != bl.position.x || tr.position.x != br.position.x ||
        tl.position.y != tr.position.y || bl.position.y != br.position.y)
        return std::nullopt;
    if (!(tl.position.x < tr.position.x && tl.position.y < bl.position.y)) return std::nullopt;
    if (!mayCopy(tr.position.x - tl.position.x, bl.position.y - tl.position.y)) return std::nullopt;
    if (!(std::fabs(tl.position.x) < kFar && std::fabs(tr.position.x) < kFar &&
          std::fabs(tl.position.y) < kFar && std::fabs(bl.position.y) < kFar))
        return std::nullopt;
    if (tl.tex_coord.x != bl.tex_coord.x || tr.tex_coord.x != br.tex_coord.x ||
        tl.tex_coord.y != tr.tex_coord.y || bl.tex_coord.y != br.tex_coord.y)
        return std::nullopt;
    if (!sameColour(tl.color, bl.color) || !sameColour(tl.color, tr.color) || !sameColour(tl.color, br.color))
        return std::nullopt;

    // The size comes from the extent, not from the rounded corners: a picture scrolling by
    // fractions of a pixel keeps one size (and one copy).
    const int x0 = static_cast<int>(std::lround(tl.position.x)),
              y0 = static_cast<int>(std::lround(tl.position.y));
    const float extentX = tr.position.x - tl.position.x, extentY = bl.position.y - tl.position.y;
    const int width = static_cast<int>(std::lround(extentX));
    const int height = static_cast<int>(std::lround(extentY));
    const long long area = static_cast<long long>(width) * height;
    if (width <= 0 || height <= 0 || width > kLongestSide || height > kLongestSide || area < kLeastPixels ||
        area > kMostScreensEach * outputPixels_)
        return std::nullopt;

    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return std::nullopt;
    const float u0 = std::min(tl.tex_coord.x, tr.tex_coord.x), u1 = std::max(tl.tex_coord.x, tr.tex_coord.x);
    const float v0 = std::min(tl.tex_coord.y, bl.tex_coord.y), v1 = std::max(tl.tex_coord.y, bl.tex_coord.y);
    const auto texel = [](float t, int n) {
        return static_cast<int>(std::lround(std::clamp(t, 0.0f, 1.0f) * n));
    };
    SDL_Rect source{texel(u0, tw), texel(v0, th), 0, 0};
    source.w = texel(u1, tw) - source.x;
    source.h = texel(v1, th) - source.y;
    // Drawn at its own size, the usual copy is already a plain one.
    if (source.w <= 0 || source.h <= 0 || (source.w == width && source.h == height)) return std::nullopt;

    const Key key{texture,
                  source.x,
                  source.y,
                  source.w,
                  source.h,
                  width,
                  height,
                  packed(tl.color),
                  tl.tex_coord.x > tr.tex_coord.x,
                  tl.tex_coord.y > bl.tex_coord.y};
    auto it = copies_.find(key);
    for (const auto& [w, h] :
         {std::pair{neighbour(extentX, width), height}, std::pair{width, neighbour(extentY, height)},
          std::pair{neighbour(extentX, width), neighbour(extentY, height)}}) {
        if (it != copies_.end()) break;
        if (w == width && h == height) continue;
        Key near = key;
        near.width = w;
        near.height = h;
        it = copies_.find(near);
    }
    if (it == copies_.end()) {
        // Only what is drawn the same way two frames running is worth a copy.
        const auto seen = seen_.find(key);
        const bool again = seen != seen_.end() && seen->second + 1 == frame_;
        seen_[key] = frame_;
        if (!again || pixels_ + area > kMostScreensAll * outputPixels_) return std::nullopt;
        Entry entry{};
        if (!make(key, entry)) return std::nullopt;
        it = copies_.emplace(key, entry).first;
        pixels_ += area;
        seen_.erase(key);
    }
    it->second.lastUsed = frame_;
    SDL_BlendMode mode = SDL_BLENDMODE_ADD;
    if (blend != SDL_BLENDMODE_ADD) mode = it->second.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    return Copy{it->second.copy, SDL_Rect{x0, y0, it->first.width, it->first.height}, mode,
                it->second.uniform, it->second.pixel};
}

// Scales the texture's rectangle into a new target texture of the size on the output, with
// the quad's colour and opacity applied, and notes whether the result is opaque everywhere
// (then it is copied without blending). The renderer's and the texture's state are put back.
bool ScaledCopyCache::make(const Key& key, Entry& entry) {
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          key.width, key.height);
    if (!copy) return false;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE, textureBlend = SDL_BLENDMODE_NONE;
    Uint8 r = 0, g = 0, b = 0, a = 0, cr = 255, cg = 255, cb = 255, ca = 255;
    SDL_GetRenderDrawBlendMode(renderer_, &drawBlend);
    SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
    SDL_GetTextureBlendMode(key.texture, &textureBlend);
    SDL_GetTextureColorMod(key.texture, &cr, &cg, &cb);
    SDL_GetTextureAlphaMod(key.texture, &ca);

    // A small picture of one colour (the dimming veil's) scales to that colour, tinted as the
    // copy would tint it: the copy is filled with it rather than scaled texel by texel and read
    // back, which for a screen-sized veil took longer than the frame.
    const std::optional<Uint32> one = oneColour(key);
    bool made = SDL_SetRenderTarget(renderer_, copy) == 0;
    bool opaque = false, uniform = false;
    Uint32 first = 0;
    if (made && one) {
        const auto tint = [](Uint32 c, int shift, Uint32 m) {
            return ((c >> shift & 0xff) * m / 255) << shift;
        };
        first = tint(*one, 24, key.colour >> 24) | tint(*one, 16, key.colour >> 16 & 0xff) |
                tint(*one, 8, key.colour >> 8 & 0xff) | tint(*one, 0, key.colour & 0xff);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(first >> 16), static_cast<Uint8>(first >> 8),
                               static_cast<Uint8>(first), static_cast<Uint8>(first >> 24));
        made = SDL_RenderClear(renderer_) == 0;
        uniform = true;
        opaque = (first >> 24) == 0xff;
    } else if (made) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureBlendMode(key.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(key.texture, static_cast<Uint8>(key.colour >> 16),
                               static_cast<Uint8>(key.colour >> 8), static_cast<Uint8>(key.colour));
        SDL_SetTextureAlphaMod(key.texture, static_cast<Uint8>(key.colour >> 24));
        const int flip = (key.flipX ? SDL_FLIP_HORIZONTAL : 0) | (key.flipY ? SDL_FLIP_VERTICAL : 0);
        const SDL_Rect source{key.sourceX, key.sourceY, key.sourceWidth, key.sourceHeight};
        made = SDL_RenderCopyEx(renderer_, key.texture, &source, nullptr, 0, nullptr,
                                static_cast<SDL_RendererFlip>(flip)) == 0;
        std::vector<Uint32> pixels(static_cast<std::size_t>(key.width) *
                                   static_cast<std::size_t>(key.height));
        if (made && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                         key.width * 4) == 0) {
            opaque = std::all_of(pixels.begin(), pixels.end(), [](Uint32 p) { return (p >> 24) == 0xff; });
            first = pixels.front();
            uniform = std::all_of(pixels.begin(), pixels.end(), [first](Uint32 p) { return p == first; });
        }
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetRenderDrawBlendMode(renderer_, drawBlend);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_SetTextureBlendMode(key.texture, textureBlend);
    SDL_SetTextureColorMod(key.texture, cr, cg, cb);
    SDL_SetTextureAlphaMod(key.texture, ca);
    if (!made) {
        SDL_DestroyTexture(copy);
        return false;
    }
    entry = Entry{copy, opaque, frame_, uniform, first};
    return true;
}

// The one colour of a small texture drawn whole, its texels read back once (a picture stays
// the same while it lives); nullopt for a larger or partly drawn texture or one of many colours.
std::optional<Uint32> ScaledCopyCache::oneColour(const Key& key) {
    int tw = 0, th = 0;
    if (SDL_QueryTexture(key.texture, nullptr, nullptr, &tw, &th) != 0 || key.sourceX != 0 ||
        key.sourceY != 0 || key.sourceWidth != tw || key.sourceHeight != th ||
        static_cast<long long>(tw) * th > kMostProbedTexels)
        return std::nullopt;
    if (const auto known = colours_.find(key.texture); known != colours_.end()) return known->second;
    std::optional<Uint32> colour;
    SDL_Texture* probe =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (probe && SDL_SetRenderTarget(renderer_, probe) == 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureBlendMode(key.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(key.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(key.texture, 255);
        std::vector<Uint32> texels(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
        if (SDL_RenderCopy(renderer_, key.texture, nullptr, nullptr) == 0 &&
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, texels.data(), tw * 4) == 0 &&
            std::all_of(texels.begin(), texels.end(), [&texels](Uint32 p) { return p == texels.front(); }))
            colour = texels.front();
    }
    if (probe) SDL_DestroyTexture(probe);
    colours_[key.texture] = colour;
    return colour;
}

void ScaledCopyCache::drop(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
    pixels_ -= static_cast<long long>(it->first.width) * it->first.height;
    SDL_DestroyTexture(it->second.copy);
    copies_.erase(it);
}

void ScaledCopyCache::forget(SDL_Texture* texture) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        const auto next = std::next(it);
        if (it->first.texture == texture) drop(it);
        it = next;
    }
    std::erase_if(seen_, [texture](const auto& s) { return s.first.texture == texture; });
    colours_.erase(texture);
}

}  // namespace engine::sdl
