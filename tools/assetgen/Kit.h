#pragma once
// Small pieces shared by the character drawings: eyes, brows, cheeks, dazed stars, and the
// frame-making helper that sets up display space for a character's stretch.

#include <cairo.h>

#include <functional>
#include <string>

#include "Canvas.h"
#include "Frame.h"
#include "Paint.h"

namespace assetgen {

inline constexpr double kPi = 3.14159265358979323846;
inline double rad(double deg) {
    return deg * kPi / 180.0;
}

/// A frame of pw x ph pixels that the game shows stretched by s; draw() works in design units
/// over the shown box (pw*s.sx x ph*s.sy).
Frame makeFrame(const std::string& name, int pw, int ph, Stretch s,
                const std::function<void(cairo_t*, double w, double h)>& draw);

/// Paints a frame as the game shows it (its stretch), times scale, centred on (cx, cy),
/// turned by turnDeg.
void stamp(cairo_t* cr, const Frame& f, double cx, double cy, double scale = 1.0, double turnDeg = 0);

/// An open eye: white, iris looking along (lookX, lookY) in -1..1, pupil, shine. lid in 0..1
/// closes it from the top (a flat upper lid, which reads as sly or sleepy).
void eye(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb iris, double lookX = 0,
         double lookY = 0, double lid = 0, Rgb lidColor = kInk, double outline = 2.0);
/// A shut happy eye (an arc bowed upwards).
void happyEye(cairo_t* cr, double cx, double cy, double r, double width);
/// A cross for a knocked-out eye.
void crossEye(cairo_t* cr, double cx, double cy, double r, double width);
/// A dizzy spiral eye.
void spiralEye(cairo_t* cr, double cx, double cy, double r, double width);
/// A brow stroke from (x0, y0) to (x1, y1).
void brow(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c);
/// Rosy cheek.
void cheek(cairo_t* cr, double cx, double cy, double r, double alpha = 0.35);
/// A ring of little stars circling a dazed head, turned by phase (degrees).
void dazedStars(cairo_t* cr, double cx, double cy, double rx, double ry, double phase, double size);
/// Short motion lines (a whoosh) at (x, y) pointing along angle (degrees).
void whoosh(cairo_t* cr, double x, double y, double angleDeg, double length, double spread, int count);

}  // namespace assetgen
