/*
 * Draws glossy button faces and the words and icons that sit on them, straight into the caller's
 * cairo context. A face is layered from back to front: darker lip, gradient face, gloss, ink
 * outline. Icons are built in fractions of r around (cx, cy), and the cream shapes get their dark
 * edge from a wider ink stroke laid underneath. Nothing here saves or restores the context, so
 * colour and line width stay changed afterwards.
 */
#include "Buttons.h"

#include <algorithm>
#include <cmath>

#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

// Fills the current path with white that fades from 55% opacity at y to 5% at y + h, and uses the
// path up. The gradient does not follow the path, so y and h must match the shape the caller
// built.
void gloss(cairo_t* cr, double y, double h) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.05);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Half of the stroke falls inside the shape and the cream fill then covers it, so width 5 shows as
// a 2.5 unit edge. Filling first would let the ink eat into the icon.
void iconInk(cairo_t* cr, double width) {
    setColor(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    setColor(cr, kCream);
    cairo_fill(cr);
}

}  // namespace

// The 2 unit inset leaves room for the outer half of the 3.2 unit outline. With h = 100 the lip
// shape runs from y + 12 to y + 98 and the face from y + 2 to y + 88, so 10 units of lip show
// below.
void pillFace(cairo_t* cr, double x, double y, double w, double h, Rgb base) {
    const double r = h / 2, lip = h * 0.1;
    // Lip (the button's side) then its face.
    roundedRectPath(cr, x + 2, y + lip + 2, w - 4, h - lip - 4, r);
    flat(cr, darken(base, 0.35));
    roundedRectPath(cr, x + 2, y + 2, w - 4, h - lip - 4, r);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, lighten(base, 0.25).r, lighten(base, 0.25).g,
                                     lighten(base, 0.25).b);
    cairo_pattern_add_color_stop_rgb(p, 1, darken(base, 0.1).r, darken(base, 0.1).g, darken(base, 0.1).b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    roundedRectPath(cr, x + r * 0.5, y + h * 0.12, w - r, h * 0.3, h * 0.15);
    gloss(cr, y + h * 0.12, h * 0.3);
    roundedRectPath(cr, x + 2, y + 2, w - 4, h - 4, r);
    inkStroke(cr, 3.2);
}

void roundFace(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    const double lip = r * 0.1;
    // The lip below the face ends a little inside the picture's bottom edge.
    ellipsePath(cr, cx, cy + lip, r - 2, r - 3 - lip * 0.5);
    flat(cr, darken(base, 0.35));
    ellipsePath(cr, cx, cy - lip * 0.2, r - 2, r - 2 - lip);
    // The bright centre sits half a radius up and to the left, so the face looks lit from there.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.4, 0, cx, cy, r);
    const Rgb hi = lighten(base, 0.3), lo = darken(base, 0.12);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    ellipsePath(cr, cx, cy - r * 0.45, r * 0.62, r * 0.3);
    gloss(cr, cy - r * 0.75, r * 0.6);
    ellipsePath(cr, cx, cy, r - 2, r - 2);
    inkStroke(cr, 3.2);
}

void buttonWords(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy, double size,
                 double maxWidth) {
    TextStyle st;
    st.size = fitSize(cr, font, text, size, maxWidth);
    st.fill = kCream;
    // The size must be fitted first, as the outline is 9% of it: 40 gives 3.6, while 20 would give
    // 1.8 and is held at 2.5.
    st.outlineWidth = std::max(2.5, st.size * 0.09);
    st.shadow = 2;
    drawText(cr, font, text, cx, cy, st);
}

// The triangle reaches 0.55r right but only 0.35r left, which puts its centroid within 0.05r of
// cx.
void playIcon(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx - r * 0.35, cy - r * 0.5);
    cairo_line_to(cr, cx + r * 0.55, cy);
    cairo_line_to(cr, cx - r * 0.35, cy + r * 0.5);
    cairo_close_path(cr);
    iconInk(cr, 5);
}

void pauseIcon(cairo_t* cr, double cx, double cy, double r) {
    roundedRectPath(cr, cx - r * 0.38, cy - r * 0.45, r * 0.26, r * 0.9, r * 0.08);
    roundedRectPath(cr, cx + r * 0.12, cy - r * 0.45, r * 0.26, r * 0.9, r * 0.08);
    iconInk(cr, 5);
}

// Angles grow clockwise on screen because y points down, so the arc covers 290 degrees and leaves
// a 70 degree gap at the top.
void restartIcon(cairo_t* cr, double cx, double cy, double r) {
    const double rr = r * 0.42;
    // Keeps cairo_arc from joining a line from a leftover current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, rr, rad(-60), rad(230));
    setColor(cr, kInk);
    cairo_set_line_width(cr, r * 0.26);
    cairo_stroke_preserve(cr);
    setColor(cr, kCream);
    cairo_set_line_width(cr, r * 0.14);
    cairo_stroke(cr);
    // Arrow head at the open end.
    const double ax = cx + rr * std::cos(rad(-60)), ay = cy + rr * std::sin(rad(-60));
    cairo_move_to(cr, ax + r * 0.24, ay - r * 0.12);
    cairo_line_to(cr, ax - r * 0.02, ay + r * 0.3);
    cairo_line_to(cr, ax - r * 0.26, ay - r * 0.14);
    cairo_close_path(cr);
    iconInk(cr, 4);
}

// The doorway is a notch in the single outline, 0.2r wide and 0.3r high, so the button face shows
// through it.
void homeIcon(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx, cy - r * 0.55);
    cairo_line_to(cr, cx + r * 0.55, cy - r * 0.02);
    cairo_line_to(cr, cx + r * 0.38, cy - r * 0.02);
    cairo_line_to(cr, cx + r * 0.38, cy + r * 0.48);
    cairo_line_to(cr, cx + r * 0.1, cy + r * 0.48);
    cairo_line_to(cr, cx + r * 0.1, cy + r * 0.18);
    cairo_line_to(cr, cx - r * 0.1, cy + r * 0.18);
    cairo_line_to(cr, cx - r * 0.1, cy + r * 0.48);
    cairo_line_to(cr, cx - r * 0.38, cy + r * 0.48);
    cairo_line_to(cr, cx - r * 0.38, cy - r * 0.02);
    cairo_line_to(cr, cx - r * 0.55, cy - r * 0.02);
    cairo_close_path(cr);
    iconInk(cr, 5);
}

void speakerIcon(cairo_t* cr, double cx, double cy, double r, bool on) {
    // Shifted left to make room for the waves or cross: with the cross, the path spans cx - 0.58r
    // to cx + 0.56r.
    const double x = cx - r * 0.18;
    cairo_move_to(cr, x - r * 0.4, cy - r * 0.18);
    cairo_line_to(cr, x - r * 0.16, cy - r * 0.18);
    cairo_line_to(cr, x + r * 0.14, cy - r * 0.45);
    cairo_line_to(cr, x + r * 0.14, cy + r * 0.45);
    cairo_line_to(cr, x - r * 0.16, cy + r * 0.18);
    cairo_line_to(cr, x - r * 0.4, cy + r * 0.18);
    cairo_close_path(cr);
    iconInk(cr, 5);
    if (on) {
        for (int i = 0; i < 2; ++i) {
            cairo_new_sub_path(cr);
            // The radii are 0.28r and 0.5r. At 0.22r apart with ink 0.2r wide, the second wave's
            // ink just misses the first.
            cairo_arc(cr, x + r * 0.16, cy, r * (0.28 + i * 0.22), rad(-45), rad(45));
            setColor(cr, kInk);
            cairo_set_line_width(cr, r * 0.2);
            cairo_stroke_preserve(cr);
            setColor(cr, kCream);
            cairo_set_line_width(cr, r * 0.1);
            cairo_stroke(cr);
        }
    } else {
        cairo_move_to(cr, x + r * 0.3, cy - r * 0.22);
        cairo_line_to(cr, x + r * 0.74, cy + r * 0.22);
        cairo_move_to(cr, x + r * 0.74, cy - r * 0.22);
        cairo_line_to(cr, x + r * 0.3, cy + r * 0.22);
        setColor(cr, kInk);
        cairo_set_line_width(cr, r * 0.22);
        // Both bars share one path, so all the ink lies under the red and no dark line cuts
        // through the crossing.
        cairo_stroke_preserve(cr);
        setColor(cr, hex(0xff8a7a));
        cairo_set_line_width(cr, r * 0.11);
        cairo_stroke(cr);
    }
}

void trophyIcon(cairo_t* cr, double cx, double cy, double r) {
    // Handles.
    for (int side = -1; side <= 1; side += 2) {
        // The handles go first so that the cup covers their inner parts.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * r * 0.36, cy - r * 0.22, r * 0.18, 0, 2 * kPi);
        setColor(cr, kInk);
        cairo_set_line_width(cr, r * 0.17);
        cairo_stroke_preserve(cr);
        setColor(cr, hex(0xffd23f));
        cairo_set_line_width(cr, r * 0.08);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, cx - r * 0.4, cy - r * 0.48);
    cairo_line_to(cr, cx + r * 0.4, cy - r * 0.48);
    cairo_curve_to(cr, cx + r * 0.4, cy, cx + r * 0.2, cy + r * 0.12, cx + r * 0.08, cy + r * 0.16);
    cairo_line_to(cr, cx + r * 0.08, cy + r * 0.3);
    cairo_line_to(cr, cx + r * 0.28, cy + r * 0.48);
    cairo_line_to(cr, cx - r * 0.28, cy + r * 0.48);
    cairo_line_to(cr, cx - r * 0.08, cy + r * 0.3);
    cairo_line_to(cr, cx - r * 0.08, cy + r * 0.16);
    cairo_curve_to(cr, cx - r * 0.2, cy + r * 0.12, cx - r * 0.4, cy, cx - r * 0.4, cy - r * 0.48);
    cairo_close_path(cr);
    shadeFill(cr, hex(0xffd23f), 0.45, 0.2);
    inkStroke(cr, 3.2);
    starPath(cr, cx, cy - r * 0.2, r * 0.16, r * 0.07, 5);
    flat(cr, kWhite, 0.9);
}

void medalIcon(cairo_t* cr, double cx, double cy, double r) {
    // Ribbon, then the medal.
    cairo_move_to(cr, cx - r * 0.32, cy - r * 0.55);
    cairo_line_to(cr, cx - r * 0.05, cy - r * 0.55);
    cairo_line_to(cr, cx + r * 0.12, cy - r * 0.05);
    cairo_line_to(cr, cx - r * 0.12, cy - r * 0.05);
    cairo_close_path(cr);
    part(cr, hex(0x3f8fe0), 2.4);
    // This band crosses over the first. Both end at cy - 0.05r, hidden by the disc, whose top is
    // at cy - 0.2r.
    cairo_move_to(cr, cx + r * 0.32, cy - r * 0.55);
    cairo_line_to(cr, cx + r * 0.05, cy - r * 0.55);
    cairo_line_to(cr, cx - r * 0.12, cy - r * 0.05);
    cairo_line_to(cr, cx + r * 0.12, cy - r * 0.05);
    cairo_close_path(cr);
    part(cr, hex(0xd9362c), 2.4);
    ellipsePath(cr, cx, cy + r * 0.16, r * 0.36, r * 0.36);
    shadeFill(cr, hex(0xffd23f), 0.45, 0.2);
    inkStroke(cr, 3.2);
    starPath(cr, cx, cy + r * 0.17, r * 0.2, r * 0.09, 5);
    part(cr, hex(0xfff2a0), 1.6);
}

void letterIcon(cairo_t* cr, const Font& font, const std::string& letter, double cx, double cy, double r) {
    TextStyle st;
    // The size follows r alone, with no fitting to a width, so this suits a single letter.
    st.size = r * 1.15;
    st.fill = kCream;
    st.outlineWidth = 3.5;
    drawText(cr, font, letter, cx, cy, st);
}

}  // namespace assetgen
