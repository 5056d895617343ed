/*
 * Keeps pictures of whole textures already turned to one of kAngles steps, so that a rotated quad
 * can be drawn as a plain upright rectangle. find checks that a quad is such a picture, rounds its
 * direction to a step and has make render and read back the turned pixels the first time that step
 * is needed. The result can be drawn from its surface, or handed to drawThroughSdl, which uploads
 * it on first use. texels uses make too, for unturned pixels in a store of their own. Entries are
 * keyed by texture pointer, so forget has to run before SDL can give that address to another
 * texture.
 */
#include "TurnedCopyCache.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace engine::sdl {
namespace {

// The bound itself counts as near; a NaN on either side does not.
bool near(float a, float b, float tolerance) {
    return std::abs(a - b) <= tolerance;
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

TurnedCopyCache::~TurnedCopyCache() {
    for (auto& [key, turned] : copies_) free(turned);
    for (auto& [texture, texels] : texels_) SDL_FreeSurface(texels);
}

// Leaves the pointers in place, so the entry must be dropped straight after. The texture is null
// until drawThroughSdl has needed it.
void TurnedCopyCache::free(Turned& turned) {
    if (turned.texture) SDL_DestroyTexture(turned.texture);
    SDL_FreeSurface(turned.picture);
}

void TurnedCopyCache::forget(SDL_Texture* texture) {
    // Keys sort by texture, then by angle, and find stores no negative angle, so the texture's
    // entries form one run starting at angle 0.
    for (auto it = copies_.lower_bound({texture, 0}); it != copies_.end() && it->first.first == texture;) {
        free(it->second);
        it = copies_.erase(it);
    }
    if (const auto it = texels_.find(texture); it != texels_.end()) {
        SDL_FreeSurface(it->second);
        texels_.erase(it);
    }
}

// The returned surface stays owned by the cache and lasts until forget or the destructor. The size
// limit is tested before the lookup, so a picture stored under a larger limit is still refused to
// a caller with a smaller one.
SDL_Surface* TurnedCopyCache::texels(SDL_Texture* texture, long long mostTexels) {
    int width = 0, height = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0 || width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > mostTexels)
        return nullptr;
    if (const auto it = texels_.find(texture); it != texels_.end()) return it->second;
    SDL_Surface* read = nullptr;
    if (const auto made = make(texture, 0, width, height, false)) read = made->picture;
    // A failure is stored as null too, so a texture that can't be read is not rendered again on
    // every call.
    texels_.emplace(texture, read);
    return read;
}

void TurnedCopyCache::drawThroughSdl(const Copy& copy) {
    Turned& turned = *copy.turned;
    if (!turned.texture) {
        // If this fails the texture stays null: nothing is drawn now, and the next draw tries
        // again.
        turned.texture = SDL_CreateTextureFromSurface(renderer_, turned.picture);
        if (!turned.texture) return;
        // Added pixels are weighted by their alpha, so the cleared, transparent surround of the
        // picture changes nothing on the output.
        SDL_SetTextureBlendMode(turned.texture, SDL_BLENDMODE_ADD);
        SDL_SetTextureScaleMode(turned.texture, turned.scaleMode);
    }
    // Set on each draw, because quads of different colours share the one texture.
    SDL_SetTextureColorMod(turned.texture, copy.colour.r, copy.colour.g, copy.colour.b);
    SDL_SetTextureAlphaMod(turned.texture, copy.colour.a);
    SDL_RenderCopyF(renderer_, turned.texture, nullptr, &copy.at);
}

std::optional<TurnedCopyCache::Turned> TurnedCopyCache::make(SDL_Texture* texture, int angle, int width,
                                                             int height, bool margin) {
    const double radians = angle * 2 * std::numbers::pi / kAngles;
    // Absolute values make the box formula hold in all four quadrants. A 100 x 50 picture turned
    // 45 degrees needs 150 * 0.7071 = 106.07, so 107 and with the margin 109 pixels each way.
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    // A turned copy has room for the turned picture and a pixel around it; a plain one (angle
    // 0, no margin) is the picture's texels as they are.
    const int w = margin ? static_cast<int>(std::ceil(width * c + height * s)) + 2 : width;
    const int h = margin ? static_cast<int>(std::ceil(width * s + height * c)) + 2 : height;
    SDL_Texture* copy =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return std::nullopt;
    // From here the renderer's target, viewport and clip and the source's colour, alpha and blend
    // mode are borrowed, so the code below must reach the restoring calls without returning early.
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
    // Neutral modulation and no blending store the source's own colours and alpha; a quad's colour
    // is applied only when the copy is drawn.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // Centred, so the turn about the middle keeps the picture inside the box: 100 x 50 in 109 x
    // 109 starts at (4, 29).
    const SDL_Rect at{(w - width) / 2, (h - height) / 2, width, height};
    const bool drawn = SDL_RenderCopyEx(renderer_, texture, nullptr, &at, angle * 360.0 / kAngles, nullptr,
                                        SDL_FLIP_NONE) == 0;
    // Read back while it is the target: the picture is kept, the texture goes.
    SDL_Surface* picture =
        drawn ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    // A failed read leaves picture null, which is reported only after the renderer's state is put
    // back.
    if (picture && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, picture->pixels,
                                        picture->pitch) != 0)
        SDL_FreeSurface(std::exchange(picture, nullptr));
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    // Kept because this texture is destroyed below, while drawThroughSdl gives the same scaling to
    // the one it creates later.
    SDL_GetTextureScaleMode(copy, &scaleMode);

    // The target goes back first, so that the viewport and clip set next apply to it and not to
    // the copy.
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetViewport(renderer_, &viewport);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_DestroyTexture(copy);
    if (!picture) return std::nullopt;
    return Turned{picture, scaleMode};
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
    // Sides under half a pixel are refused, which also keeps the scale and the direction below
    // well defined.
    const float across = std::hypot(ux, uy), down = std::hypot(vx, vy);
    if (across < 0.5f || down < 0.5f) return std::nullopt;
    // The dot product over both lengths is the cosine of the corner, so about one degree off
    // square is let through.
    if (std::abs(ux * vx + uy * vy) > 0.02f * across * down) return std::nullopt;
    const float scale = across / static_cast<float>(width);
    // A 64 x 32 picture drawn 128 x 64 has scale 2 both ways; drawn 128 x 66 it gives 2.0625 down,
    // beyond the 0.04 allowed.
    if (!near(down / static_cast<float>(height), scale, 0.02f * scale)) return std::nullopt;
    // Not mirrored: the picture's down is a clockwise quarter turn from its across on screen.
    if (ux * vy - uy * vx < 0) return std::nullopt;

    const double degrees = std::atan2(uy, ux) * 180 / std::numbers::pi;
    int angle = static_cast<int>(std::lround(degrees * kAngles / 360.0)) % kAngles;
    // A quad turned by -90 degrees rounds to minus a quarter of kAngles and becomes three
    // quarters, the same direction as a valid key.
    if (angle < 0) angle += kAngles;
    auto it = copies_.find({texture, angle});
    if (it == copies_.end()) {
        const auto made = make(texture, angle, width, height, true);
        if (!made) return std::nullopt;
        it = copies_.emplace(std::make_pair(texture, angle), *made).first;
    }
    Turned& turned = it->second;
    // The midpoint of a diagonal is the rectangle's centre, which turning does not move. The box
    // is scaled with its margin, so the picture inside keeps the quad's size.
    const float cx = (tl.position.x + br.position.x) / 2, cy = (tl.position.y + br.position.y) / 2;
    const float w = static_cast<float>(turned.picture->w) * scale,
                h = static_cast<float>(turned.picture->h) * scale;
    // The result borrows the surface and the entry, so it must not be used once forget has run for
    // this texture.
    return Copy{turned.picture, tl.color, turned.scaleMode, {cx - w / 2, cy - h / 2, w, h}, &turned};
}

}  // namespace engine::sdl
