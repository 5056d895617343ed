#pragma once
// Scaled copies of pictures for SDL's software renderer. There, a picture drawn larger or
// smaller than it is (a background stretched to the screen, a mask, the walls, the targets) is
// rescaled pixel by pixel every frame: a full-screen stretched background alone costs several
// milliseconds. A large picture drawn at the same size, in the same colour, frame after frame,
// is scaled once into a texture of its size on the output, colour and opacity included, and
// from then on copied unscaled. Small pictures, turned or skewed ones and ones seen in only one
// frame are left to the usual path. Copies unused for a while, and those of a texture that goes,
// are dropped; their pixels together stay under a few screens' worth.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace engine::sdl {

class ScaledCopyCache {
public:
    /// A copy ready to draw: the texture, where it goes (output pixels) and its blend mode.
    /// uniform: every pixel of it is pixel (ARGB8888, not premultiplied), as in a dimming veil.
    struct Copy {
        SDL_Texture* texture;
        SDL_Rect at;
        SDL_BlendMode blend;
        bool uniform = false;
        Uint32 pixel = 0;
    };

    explicit ScaledCopyCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledCopyCache();
    ScaledCopyCache(const ScaledCopyCache&) = delete;
    ScaledCopyCache& operator=(const ScaledCopyCache&) = delete;

    /// A new frame on an output of width x height pixels.
    void beginFrame(int width, int height);
    /// The copy to draw for a quad of texture (corners top-left, bottom-left, top-right,
    /// bottom-right in output pixels, texture coordinates 0..1) drawn with blend (SDL_BLENDMODE_BLEND
    /// or SDL_BLENDMODE_ADD), made now if the same quad was also drawn in the frame before; nullopt
    /// when the quad is to be drawn as usual. Making a copy changes the render target for a moment.
    std::optional<Copy> find(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex (&corners)[4]);
    /// Whether a quad of this extent on the output (pixels) may be given a copy at all: smaller
    /// ones never are.
    static bool mayCopy(float width, float height);
    /// Drops the copies of a texture that is about to be destroyed.
    void forget(SDL_Texture* texture);

    std::size_t size() const { return copies_.size(); }

private:
    struct Key {
        SDL_Texture* texture;
        int sourceX, sourceY, sourceWidth, sourceHeight;  ///< the texture's rectangle, in texels
        int width, height;                                ///< on the output, in pixels
        Uint32 colour;
        bool flipX, flipY;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        SDL_Texture* copy;
        bool opaque;
        std::uint64_t lastUsed;
        bool uniform = false;
        Uint32 pixel = 0;
    };
    bool make(const Key& key, Entry& entry);
    std::optional<Uint32> oneColour(const Key& key);
    void drop(std::unordered_map<Key, Entry, KeyHash>::iterator it);

    SDL_Renderer* renderer_;
    std::unordered_map<Key, Entry, KeyHash> copies_;
    /// Quads that qualified but have no copy yet, with the frame they were last drawn in.
    std::unordered_map<Key, std::uint64_t, KeyHash> seen_;
    /// Small textures looked at: their one colour (ARGB8888), or none.
    std::unordered_map<SDL_Texture*, std::optional<Uint32>> colours_;
    std::uint64_t frame_ = 0;
    long long pixels_ = 0;
    long long outputPixels_ = 0;
};

}  // namespace engine::sdl
