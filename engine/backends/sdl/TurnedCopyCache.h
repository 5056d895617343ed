#pragma once
// Turned copies of small pictures for SDL's software renderer. There, a quad that is turned
// (a spinning particle) is filled as two triangles, texel by texel through interpolated
// coordinates: a burst of sixty additive sparks costs milliseconds. A small picture drawn
// whole, turned, in one colour, with additive blending (how particles glow) is instead drawn
// from a copy of it turned to the nearest of 32 fixed angles (made once, on first use), scaled
// and tinted by SDL's blitter, which is many times faster. Under a glow the angle being off by
// up to 5.6 degrees does not show. Everything else is left to the usual path. The copies are
// kept as pictures of their own, for OutputBlender to add to the output; an SDL texture of one
// is made only when SDL has to draw it.

#include <SDL.h>

#include <map>
#include <optional>
#include <utility>

namespace engine::sdl {

class TurnedCopyCache {
public:
    struct Turned;
    /// A copy ready to draw: the turned picture (ARGB8888, owned here), the colour it is drawn
    /// in, how SDL would scale it and where it goes, in output pixels.
    struct Copy {
        SDL_Surface* picture;
        SDL_Color colour;
        SDL_ScaleMode scaleMode;
        SDL_FRect at;
        Turned* turned;
    };
    static constexpr int kAngles = 32;
    /// Largest side of a picture that is given turned copies.
    static constexpr int kMostTexels = 128;

    explicit TurnedCopyCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TurnedCopyCache();
    TurnedCopyCache(const TurnedCopyCache&) = delete;
    TurnedCopyCache& operator=(const TurnedCopyCache&) = delete;

    /// The copy to draw for a quad of texture (corners top-left, bottom-left, top-right,
    /// bottom-right in output pixels, texture coordinates 0..1), or nullopt when the quad is
    /// to be drawn as usual: not the whole picture, not a rectangle scaled alike both ways, not
    /// of one colour, or the picture is too large. Making a copy changes the render target for
    /// a moment.
    std::optional<Copy> find(SDL_Texture* texture, const SDL_Vertex (&corners)[4]);
    /// The texels of a picture of at most mostTexels (ARGB8888, as SDL holds them; owned here),
    /// read back once; null for a larger picture or one that cannot be read.
    SDL_Surface* texels(SDL_Texture* texture, long long mostTexels);
    /// Drops the copies of a texture that is about to be destroyed.
    void forget(SDL_Texture* texture);
    /// Draws a copy the usual way, through SDL (additively), making its texture if need be.
    void drawThroughSdl(const Copy& copy);
    std::size_t size() const { return copies_.size(); }

    struct Turned {
        SDL_Surface* picture;
        SDL_ScaleMode scaleMode;
        SDL_Texture* texture = nullptr;  ///< made the first time SDL draws it
    };

private:
    std::optional<Turned> make(SDL_Texture* texture, int angle, int width, int height, bool margin);
    static void free(Turned& turned);

    SDL_Renderer* renderer_;
    std::map<std::pair<SDL_Texture*, int>, Turned> copies_;
    std::map<SDL_Texture*, SDL_Surface*> texels_;
};

}  // namespace engine::sdl
