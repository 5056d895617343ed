#pragma once
// The drawing vocabulary of the game's look: flat shapes with a soft light from the upper left
// and a dark warm outline, ground shadows, glows, and words in the game's font.

#include <cairo.h>

#include <string>
#include <vector>

#include "Canvas.h"
#include "Font.h"

namespace assetgen {

/// The outline colour of every drawing: a very dark warm brown rather than black.
inline constexpr Rgb kInk = hex(0x2a1a12);
inline constexpr Rgb kWhite = hex(0xffffff);
inline constexpr Rgb kCream = hex(0xfff4dc);

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);

// Paths (added to the current path).
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turnDeg = 0);
/// A heart of the given width, centred on (cx, cy).
void heartPath(cairo_t* cr, double cx, double cy, double width);
/// A closed smooth curve through the points (Catmull-Rom turned into Bezier segments).
void smoothClosedPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);
/// A leaf: pointed at both ends, from (x0, y0) to (x1, y1), half as wide as `width`.
void leafPath(cairo_t* cr, double x0, double y0, double x1, double y1, double width);

/// Fills the current path with the base colour lit softly from the upper left (a radial
/// gradient over the path's extents); the path is kept.
void shadeFill(cairo_t* cr, Rgb base, double light = 0.32, double dark = 0.22);
/// Strokes the current path in the ink colour and clears it.
void inkStroke(cairo_t* cr, double width, Rgb ink = kInk);
/// A shaded, outlined part: shadeFill then inkStroke.
void part(cairo_t* cr, Rgb base, double outline = 3.0);
/// Fills the current path flat and clears it.
void flat(cairo_t* cr, Rgb c, double alpha = 1.0);
/// A soft elliptic shadow on the ground.
void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.28);
/// A soft round glow fading to nothing at radius r.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha);
/// A short highlight arc (the shine on a round thing).
void shine(cairo_t* cr, double cx, double cy, double r, double alpha = 0.55, double width = 0);

enum class Align { Left, Center, Right };

/// How a line of words is drawn.
struct TextStyle {
    double size = 40;
    Rgb fill = kCream;
    /// Colour at the bottom of the letters (a vertical gradient); equal to fill when unset.
    bool gradient = false;
    Rgb fill2 = kCream;
    Rgb outline = kInk;
    double outlineWidth = 0;
    /// Drop shadow offset down-right in units; 0 for none.
    double shadow = 0;
    double shadowAlpha = 0.35;
    Align align = Align::Center;
};

/// Draws one line with its ink box centred vertically on y; x is its left edge, centre or
/// right edge by the alignment. Returns the drawn width.
double drawText(cairo_t* cr, const Font& font, const std::string& text, double x, double y,
                const TextStyle& s);
/// Height of a line's ink (its letters' extent) at a size.
double inkHeight(cairo_t* cr, const Font& font, const std::string& text, double size);
/// Width of a line at a size.
double textWidth(cairo_t* cr, const Font& font, const std::string& text, double size);
/// The largest size up to `size` at which the line fits in maxWidth.
double fitSize(cairo_t* cr, const Font& font, const std::string& text, double size, double maxWidth);

}  // namespace assetgen
