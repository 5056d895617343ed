#include "TurnedCopyCache.h"

#include <cmath>
#include <numbers>

namespace engine::sdl {
namespace {

bool near(float a, float b, float tolerance) {
    return std::abs(a - b) <= tolerance;
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

TurnedCopyCache::~TurnedCopyCache() {
    for (auto& [key, turned] : copies_) SDL_DestroyTexture(turned.texture);
}

void TurnedCopyCache::forget(SDL_Texture* texture) {
    for (auto it = copies_.lower_bound({texture, 0}); it != copies_.end() && it->first.first == texture;) {
        SDL_DestroyTexture(it->second.texture);
        it = copies_.erase(it);
    }
}

std::optional<TurnedCopyCache::Turned> TurnedCopyCache::make(SDL_Texture* texture, int angle, int width,
                                                             int height) {
    const double radians = angle * 2 * std::numbers::pi / kAngles;
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    const int w = static_cast<int>(std::ceil(width * c + height * s)) + 2;
    const int h = static_cast<int>(std::ceil(width * s + height * c)) + 2;
    SDL_Texture* copy =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return std::nullopt;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect viewport, clip;
    SDL_RenderGetViewport(renderer_, &viewport);
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    SDL_RenderGetClipRect(renderer_, &clip);
    Uint8 r, g, b, a;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_BlendMode blend;
    SDL_GetTextureBlendMode(texture, &blend);

    SDL_SetRenderTarget(renderer_, copy);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    const SDL_Rect at{(w - width) / 2, (h - height) / 2, width, height};
    const int ok =
        SDL_RenderCopyEx(renderer_, texture, nullptr, &at, angle * 360.0 / kAngles, nullptr, SDL_FLIP_NONE);

    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetViewport(renderer_, &viewport);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    SDL_SetTextureBlendMode(texture, blend);
    if (ok != 0) {
        SDL_DestroyTexture(copy);
        return std::nullopt;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_ADD);
    return Turned{copy, w, h};
}

std::optional<TurnedCopyCache::Copy> TurnedCopyCache::find(SDL_Texture* texture, const SDL_Vertex (&q)[4]) {
    const SDL_Vertex &tl = q[0], &bl = q[1], &tr = q[2], &br = q[3];
    // The whole picture, upright in the texture.
    constexpr float kUv = 1e-4f;
    if (!near(tl.tex_coord.x, 0, kUv) || !near(tl.tex_coord.y, 0, kUv) || !near(tr.tex_coord.x, 1, kUv) ||
        !near(tr.tex_coord.y, 0, kUv) || !near(bl.tex_coord.x, 0, kUv) || !near(bl.tex_coord.y, 1, kUv) ||
        !near(br.tex_coord.x, 1, kUv) || !near(br.tex_coord.y, 1, kUv))
        return std::nullopt;
    if (!sameColour(tl.color, bl.color) || !sameColour(tl.color, tr.color) || !sameColour(tl.color, br.color))
        return std::nullopt;
    int width = 0, height = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0 || width > kMostTexels ||
        height > kMostTexels || width <= 0 || height <= 0)
        return std::nullopt;
    // A rectangle (a parallelogram with a right angle), scaled alike both ways.
    const float ux = tr.position.x - tl.position.x, uy = tr.position.y - tl.position.y;
    const float vx = bl.position.x - tl.position.x, vy = bl.position.y - tl.position.y;
    const float across = std::hypot(ux, uy), down = std::hypot(vx, vy);
    if (across < 0.5f || down < 0.5f) return std::nullopt;
    if (std::abs(ux * vx + uy * vy) > 0.02f * across * down) return std::nullopt;
    const float scale = across / static_cast<float>(width);
    if (!near(down / static_cast<float>(height), scale, 0.02f * scale)) return std::nullopt;
    // Not mirrored: the picture's down is a clockwise quarter turn from its across on screen.
    if (ux * vy - uy * vx < 0) return std::nullopt;

    const double degrees = std::atan2(uy, ux) * 180 / std::numbers::pi;
    int angle = static_cast<int>(std::lround(degrees * kAngles / 360.0)) % kAngles;
    if (angle < 0) angle += kAngles;
    auto it = copies_.find({texture, angle});
    if (it == copies_.end()) {
        const auto made = make(texture, angle, width, height);
        if (!made) return std::nullopt;
        it = copies_.emplace(std::make_pair(texture, angle), *made).first;
    }
    const Turned& turned = it->second;
    SDL_SetTextureColorMod(turned.texture, tl.color.r, tl.color.g, tl.color.b);
    SDL_SetTextureAlphaMod(turned.texture, tl.color.a);
    const float cx = (tl.position.x + br.position.x) / 2, cy = (tl.position.y + br.position.y) / 2;
    const float w = static_cast<float>(turned.width) * scale, h = static_cast<float>(turned.height) * scale;
    return Copy{turned.texture, {cx - w / 2, cy - h / 2, w, h}};
}

}  // namespace engine::sdl
