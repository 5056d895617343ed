#pragma once
// Blending straight into the pixels SDL's software renderer draws on (the window's surface or
// the off-screen one), for the two kinds of picture its blitter is slowest with: a dimming veil
// of one colour over the whole screen, and small glowing (additive) pictures drawn scaled and
// tinted, particles. SDL blends those a channel at a time in plain C; here four pixels go at
// once. The additive copy gives the very pixels SDL's own copy would: the picture is scaled
// by SDL's own stretcher (as its copy does, into a scratch picture kept from one copy to the
// next instead of one allocated each time) and added with SDL's arithmetic, truncations and
// all. Turned and stretched particles (their parent scaled apart across and down) are filled as
// SDL fills their triangles, pixel for pixel, without its two 64-bit divisions per pixel and
// without testing every pixel of the triangle's bounding box. Whatever SDL has queued must be
// drawn (flushed) first.

#include <SDL.h>

#include <memory>

namespace engine::sdl {

class OutputBlender {
public:
    OutputBlender() = default;
    ~OutputBlender();
    OutputBlender(const OutputBlender&) = delete;
    OutputBlender& operator=(const OutputBlender&) = delete;

    /// Whether target is a layout these blends write (ARGB8888 or RGB888).
    static bool writes(const SDL_Surface* target);
    /// One colour (ARGB8888, not premultiplied) blended by its alpha over r, clipped to the
    /// target: d' = (d (256 - a) + s a) / 256 per channel, the alpha going towards opaque.
    static void veil(SDL_Surface* target, SDL_Rect r, Uint32 argb);
    /// picture (ARGB8888) scaled to at (output pixels, as SDL's copy places it) with scaleMode,
    /// tinted by colour (its alpha scaling the picture's) and added to the target inside clip,
    /// each channel saturating, as SDL_BLENDMODE_ADD does. False (nothing drawn) when the
    /// picture cannot be scaled here.
    bool add(SDL_Surface* target, const SDL_Rect& clip, SDL_Surface* picture, const SDL_Rect& at,
             SDL_ScaleMode scaleMode, SDL_Color colour);
    /// The rectangle source of texels (ARGB8888) scaled to at (output pixels, as SDL's copy
    /// places it; another size than source's) with scaleMode, tinted by colour and blended by
    /// its alpha over the target inside clip, as SDL_BLENDMODE_BLEND does (with SDL's x86
    /// blitter's arithmetic where nothing tints it). False (nothing drawn) when it cannot be
    /// scaled here.
    bool blend(SDL_Surface* target, const SDL_Rect& clip, SDL_Surface* texels, const SDL_Rect& source,
               const SDL_Rect& at, SDL_ScaleMode scaleMode, SDL_Color colour);
    /// A triangle of texels (ARGB8888) in one colour added to the target inside clip, as
    /// SDL_RenderGeometry adds it there: corners in output pixels (then moved by offset, the
    /// viewport's corner) and cut to whole ones, texture coordinates in 0..1 cut to texels, the
    /// pixels whose centres it covers by SDL's top-left rule, each reading the texel SDL's
    /// interpolation reaches. False (nothing drawn) for a triangle in more than one colour or
    /// one so large SDL's own arithmetic would overflow on it.
    static bool addTriangle(SDL_Surface* target, const SDL_Rect& clip, SDL_Point offset,
                            const SDL_Surface* texels, const SDL_Vertex (&corners)[3]);

private:
    /// picture's source scaled to w x h into the scratch picture; null when it cannot be.
    SDL_Surface* scaled(SDL_Surface* picture, const SDL_Rect* source, int w, int h, SDL_ScaleMode scaleMode);
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, SurfaceDeleter> scratch_;
};

}  // namespace engine::sdl
