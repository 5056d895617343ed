/*
 * Draws the small face and motion details with cairo, and carries frames between pixels and the
 * stretched size they are shown at. makeFrame gives a drawing callback a context in display space,
 * and stamp applies the same stretch when a finished frame is painted into another picture. The
 * face helpers build a path, then fill or stroke it, and most leave their colour and line width
 * set on the context.
 */
#include "Kit.h"

#include <cmath>

#include "Paint.h"

namespace assetgen {

Frame makeFrame(const std::string& name, int pw, int ph, Stretch s,
                const std::function<void(cairo_t*, double, double)>& draw) {
    Frame f{name, Canvas(pw, ph), s};
    cairo_t* cr = f.canvas.cr();
    cairo_save(cr);
    enterDisplaySpace(cr, s);
    // The callback gets the shown size, not the pixel size: 200 pixels with sx 1.5 give it a width
    // of 300 units.
    draw(cr, pw * s.sx, ph * s.sy);
    cairo_restore(cr);
    return f;
}

void stamp(cairo_t* cr, const Frame& f, double cx, double cy, double scale, double turnDeg) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rad(turnDeg));
    cairo_scale(cr, f.stretch.sx * scale, f.stretch.sy * scale);
    // Cairo applies the last transform first: the frame's middle moves to the origin, is
    // stretched, then turned, then moved to (cx, cy). Stretching before turning keeps the
    // picture's shape the same at any angle.
    cairo_translate(cr, -f.canvas.width() / 2.0, -f.canvas.height() / 2.0);
    cairo_surface_flush(f.canvas.surface());
    cairo_set_source_surface(cr, f.canvas.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void eye(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb iris, double lookX, double lookY,
         double lid, Rgb lidColor, double outline) {
    cairo_save(cr);
    ellipsePath(cr, cx, cy, rx, ry);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    // The white's own ellipse becomes the clip, so the iris, pupil and lid cannot spill over the
    // edge of the eye.
    cairo_clip(cr);
    // The gaze factors keep the iris inside the white along each axis: with rx 10 and lookX 1 it
    // shifts by 3.5 and, being 6.2 in half-width, reaches 9.7.
    const double ix = cx + lookX * rx * 0.35, iy = cy + lookY * ry * 0.3;
    ellipsePath(cr, ix, iy, rx * 0.62, ry * 0.66);
    shadeFill(cr, iris, 0.35, 0.3);
    // shadeFill keeps the path, so the iris must be dropped here or the pupil's ink would fill it
    // too.
    cairo_new_path(cr);
    ellipsePath(cr, ix, iy, rx * 0.32, ry * 0.36);
    flat(cr, kInk);
    ellipsePath(cr, ix - rx * 0.22, iy - ry * 0.25, rx * 0.17, ry * 0.17);
    flat(cr, kWhite, 0.95);
    if (lid > 0) {
        // The upper lid comes down flat from the top: sly, sleepy or cross.
        cairo_rectangle(cr, cx - rx - 2, cy - ry - 2, 2 * rx + 4, 2 * ry * lid + 2);
        // The two spare units above the eye cancel out in the height: with ry 10 and lid 0.5 the
        // rectangle starts at cy - 12, is 12 high and ends at cy, just where the lid's ink line
        // goes.
        flat(cr, lidColor);
        cairo_move_to(cr, cx - rx - 2, cy - ry + 2 * ry * lid);
        cairo_line_to(cr, cx + rx + 2, cy - ry + 2 * ry * lid);
        setColor(cr, kInk);
        cairo_set_line_width(cr, outline);
        cairo_stroke(cr);
    }
    // The clip has to go before the outline is stroked, or the outer half of the line would be cut
    // off.
    cairo_restore(cr);
    ellipsePath(cr, cx, cy, rx, ry);
    inkStroke(cr, outline);
}

void happyEye(cairo_t* cr, double cx, double cy, double r, double width) {
    cairo_new_sub_path(cr);
    // Angles run clockwise on the screen because y points down, so 200 to 340 degrees passes over
    // the top. The lowered centre puts the top of the arc 0.6 r above cy.
    cairo_arc(cr, cx, cy + r * 0.4, r, rad(200), rad(340));
    setColor(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void crossEye(cairo_t* cr, double cx, double cy, double r, double width) {
    cairo_move_to(cr, cx - r, cy - r);
    cairo_line_to(cr, cx + r, cy + r);
    cairo_move_to(cr, cx + r, cy - r);
    cairo_line_to(cr, cx - r, cy + r);
    setColor(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void spiralEye(cairo_t* cr, double cx, double cy, double r, double width) {
    ellipsePath(cr, cx, cy, r * 1.15, r * 1.15);
    flat(cr, kWhite);
    cairo_new_path(cr);
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        // The spiral makes 2.1 turns while its radius grows evenly from 0 to r; 60 straight pieces
        // of 12.6 degrees each look round.
        const double a = t * 4.2 * kPi;
        const double rr = r * t;
        const double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    setColor(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void brow(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void cheek(cairo_t* cr, double cx, double cy, double r, double alpha) {
    glow(cr, cx, cy, r, hex(0xff6f7a), alpha);
}

void dazedStars(cairo_t* cr, double cx, double cy, double rx, double ry, double phase, double size) {
    // The orbit, faint, then three stars on it.
    cairo_save(cr);
    ellipsePath(cr, cx, cy, rx, ry);
    setColor(cr, hex(0xfff2a8), 0.55);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    for (int i = 0; i < 3; ++i) {
        const double a = rad(phase + i * 120);
        const double x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
        // Stars low on the orbit are drawn larger, as if nearer: 1.05 times size at the bottom and
        // 0.55 times at the top.
        const double s = size * (0.8 + 0.25 * std::sin(a));
        starPath(cr, x, y, s, s * 0.45, 5, phase + i * 40);
        shadeFill(cr, hex(0xffd93b), 0.4, 0.15);
        inkStroke(cr, 1.6);
    }
}

void whoosh(cairo_t* cr, double x, double y, double angleDeg, double length, double spread, int count) {
    const double a = rad(angleDeg);
    const double dx = std::cos(a), dy = std::sin(a);
    cairo_save(cr);
    setColor(cr, kWhite, 0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        // Spaces the lines evenly about (x, y): a count of 3 with spread 10 gives -10, 0 and 10,
        // and a count of 2 gives -5 and 5.
        const double off = (i - (count - 1) / 2.0) * spread;
        const double sx = x - dy * off, sy = y + dx * off;
        const double len = length * (i % 2 == 0 ? 1.0 : 0.7);
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, sx + dx * len, sy + dy * len);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace assetgen
