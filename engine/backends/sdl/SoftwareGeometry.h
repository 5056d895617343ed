#pragma once
// Lays quads out for one SDL_RenderGeometry call on SDL 2.26's software renderer, which draws
// the triangles it is given in one of two ways, each with a fault to steer around:
// - Two triangles sharing the diagonal from the top-left to the bottom-right corner of a
//   screen-aligned rectangle of one colour become a rectangle copy of the texture between those
//   two corners' coordinates. That is exact and fast when the texture runs along the screen's
//   axes (flips included), and wrong when it runs across them (a sheet frame stored a quarter
//   turn comes out mirrored, not turned).
// - Any other triangle is filled pixel by pixel, interpolating texel coordinates; the filler
//   multiplies the texel coordinate of the triangle's third corner by twice the triangle's area
//   (in half pixels) in an int, which overflows for large triangles far into a texture and
//   reads outside it.
// So quads the copy draws correctly are laid out for it; the others go as two triangles of
// their own with the corner nearest the texture's origin third, cut (on texel edges where the
// texture allows) into smaller pieces where even that would overflow. The copy is also kept
// from the cases it gets wrong: untextured quads not blended by alpha (it always fills by
// alpha), spans under a texel (filled with the vertex colour) and spans one texel wide (its
// smooth stretch reads the texels on either side). Texture coordinates are moved by half a
// texel, since SDL truncates them to texels and one on a texel's edge may land a hair below it.

#include <SDL.h>

#include <optional>
#include <vector>

namespace engine::sdl {

class SoftwareGeometry {
public:
    /// Starts a batch on a texture of texWidth x texHeight texels (0 x 0: untextured) drawn
    /// onto an output of width x height pixels. alphaBlend: the batch blends by alpha (SDL
    /// fills untextured rectangles that way whatever blend mode was asked for).
    void begin(int texWidth, int texHeight, int width, int height, bool alphaBlend);
    /// An area on the output: from (x0, y0) to (x1, y1).
    struct Box {
        float x0, y0, x1, y1;
    };

    /// A textured quad SDL would draw as a rectangle copy, as that copy: the texels it reads,
    /// where it puts them, mirrored how, in which colour.
    struct Copy {
        SDL_Rect source;
        SDL_FRect at;
        SDL_RendererFlip flip;
        SDL_Color colour;
    };

    /// Adds a quad: corners top-left, bottom-left, top-right, bottom-right (a parallelogram)
    /// in output pixels, texture coordinates in 0..1. Quads wholly off the output, of no area
    /// or too far out to draw safely are left out. With asCopy, a textured quad the copy draws
    /// exactly is not laid out but returned, for the caller to draw with SDL_RenderCopyF (or
    /// SDL_RenderCopyExF when mirrored) in its place: what SDL would make of it, without
    /// laying it out as triangles for SDL to find the rectangle in again.
    std::optional<Copy> add(const SDL_Vertex (&corners)[4], bool asCopy = false);

    /// The copy of an upright quad from at's top-left to its bottom-right corner (x0 < x1,
    /// y0 < y1), in one colour, over the texels from a (at the top-left corner) to b, coordinates
    /// in 0..1 running along the output's axes: what add(corners, true) gives for that quad;
    /// nullopt where add would lay the quad out (or leave it out) instead.
    std::optional<Copy> uprightCopy(const Box& at, SDL_FPoint a, SDL_FPoint b, SDL_Color colour) const;

    const std::vector<SDL_Vertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    Copy copyBetween(const SDL_Vertex& a, const SDL_Vertex& b) const;
    static SDL_FRect copiedTo(float x0, float y0, float x1, float y1);
    bool copiedTexels(SDL_FPoint& a, SDL_FPoint& b) const;
    bool copiesExactly(SDL_Vertex (&q)[4], const Box& box, bool upright, int topLeft, int bottomRight) const;
    int piecesPerSide(const SDL_Vertex (&q)[4], const Box& b) const;
    void cutsAlong(const SDL_Vertex& a, const SDL_Vertex& b, int pieces, std::vector<float>& cuts) const;
    void addPiece(const SDL_Vertex (&piece)[4]);
    void addTriangle(SDL_Vertex a, SDL_Vertex b, SDL_Vertex c);
    bool fillsSafely(const SDL_Vertex* t) const;
    bool onOutput(const SDL_Vertex (&q)[4]) const;
    bool onOutput(const Box& b) const;

    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Vertex> grid_;
    std::vector<float> cutsAcross_, cutsDown_;
    int texWidth_ = 0, texHeight_ = 0, width_ = 0, height_ = 0;
    float halfTexelU_ = 0, halfTexelV_ = 0;
    bool alphaBlend_ = true;
    /// The texels of the last upright copy worked out: those of the texture coordinates a to b.
    struct LastTexels {
        bool valid = false;
        SDL_FPoint a{}, b{};
        bool copied = false;
        SDL_Rect source{};
        SDL_RendererFlip flip = SDL_FLIP_NONE;
    };
    mutable LastTexels last_;
};

}  // namespace engine::sdl
