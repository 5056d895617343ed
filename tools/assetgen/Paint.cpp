/*
 * Supplies the cairo paths, fills, strokes and text that the drawings are built from. The path
 * functions add a shape to the current path, so several can be coloured as one; shadeFill then
 * keeps the path for an outline, while flat and inkStroke use it up. Functions that draw at once,
 * such as glow, shine and drawText, also add to the current path, so they need it empty on entry.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

void addStop(cairo_pattern_t* p, double at, Rgb c, double alpha = 1.0) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}

// Leaves the face, size and options set on the context, so callers wrap it in a save and restore.
void useFont(cairo_t* cr, const Font& font, double size) {
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, size);
    // No hinting: letters come out the same whatever the size and the machine.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Without metric hinting, widths are not rounded to whole pixels and grow in proportion to the
    // size, which fitSize relies on.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // Scaling by zero would put the cairo context into an error state and stop all later drawing
    // on it, so a flat ellipse adds nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // The path keeps its shape after the restore, and a later stroke gets an even width instead of
    // one stretched with the ellipse.
    cairo_restore(cr);
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side: a 40 by 20 box with r 15 gets 10, which makes
    // its ends fully round.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // Only the corners are drawn, clockwise from the top right; cairo joins each arc to the next
    // with a straight side.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turnDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn back makes the first tip point up, since y grows downwards. Five points
        // give steps of 36 degrees, even ones on the outer radius and odd ones on the inner.
        const double a = turnDeg * kPi / 180 - kPi / 2 + i * kPi / points;
        const double r = i % 2 == 0 ? outer : inner;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double width) {
    const double s = width / 2;
    cairo_new_sub_path(cr);
    // Runs from the bottom tip up the left side to the notch, then down the right side as its
    // mirror image. Both sides stand upright at one s from the centre, which sets the full width.
    cairo_move_to(cr, cx, cy + 0.85 * s);
    cairo_curve_to(cr, cx - 0.35 * s, cy + 0.55 * s, cx - 1.0 * s, cy + 0.15 * s, cx - 1.0 * s,
                   cy - 0.35 * s);
    cairo_curve_to(cr, cx - 1.0 * s, cy - 0.85 * s, cx - 0.35 * s, cy - 1.05 * s, cx, cy - 0.55 * s);
    cairo_curve_to(cr, cx + 0.35 * s, cy - 1.05 * s, cx + 1.0 * s, cy - 0.85 * s, cx + 1.0 * s,
                   cy - 0.35 * s);
    cairo_curve_to(cr, cx + 1.0 * s, cy + 0.15 * s, cx + 0.35 * s, cy + 0.55 * s, cx, cy + 0.85 * s);
    cairo_close_path(cr);
}

void smoothClosedPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts) {
    const std::size_t n = pts.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, pts[0].first, pts[0].second);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0. The modulo closes the curve by taking neighbours from the other end of the list.
        const auto& p0 = pts[(i + n - 1) % n];
        const auto& p1 = pts[i];
        const auto& p2 = pts[(i + 1) % n];
        const auto& p3 = pts[(i + 2) % n];
        // The curve leaves each point in the direction from its previous to its next neighbour. If
        // those are 60 apart, the handle is 10 long; sharing that direction on both sides is what
        // avoids a kink.
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                       p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6,
                       p2.first, p2.second);
    }
    cairo_close_path(cr);
}

void leafPath(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::hypot(dx, dy);
    // Two equal ends give no direction to set the width across, and would divide by zero.
    if (len <= 0) return;
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    const double mx0 = x0 + dx * 0.3, my0 = y0 + dy * 0.3, mx1 = x0 + dx * 0.7, my1 = y0 + dy * 0.7;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x0, y0);
    // The curve does not reach its handles: halfway along, each side lies 0.45 width from the
    // middle line, so the leaf is about 0.9 width across there.
    cairo_curve_to(cr, mx0 + nx * 1.3, my0 + ny * 1.3, mx1 + nx * 1.1, my1 + ny * 1.1, x1, y1);
    cairo_curve_to(cr, mx1 - nx * 1.1, my1 - ny * 1.1, mx0 - nx * 1.3, my0 - ny * 1.3, x0, y0);
    cairo_close_path(cr);
}

void shadeFill(cairo_t* cr, Rgb base, double light, double dark) {
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    const double w = x1 - x0, h = y1 - y0;
    const double r = std::max(w, h);
    // The light starts at a point up and left of the middle. For a 100 by 100 box the outer circle
    // has radius 80 and the farthest corner is about 78 away, so the full dark tone is only just
    // approached there.
    cairo_pattern_t* p =
        cairo_pattern_create_radial(x0 + w * 0.36, y0 + h * 0.3, 0, x0 + w * 0.45, y0 + h * 0.45, r * 0.8);
    addStop(p, 0.0, lighten(base, light));
    addStop(p, 0.45, base);
    addStop(p, 1.0, darken(base, dark));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void inkStroke(cairo_t* cr, double width, Rgb ink) {
    // No outline still has to clear the path, because shadeFill left it in place and the next
    // shape would be joined to it.
    if (width <= 0) {
        cairo_new_path(cr);
        return;
    }
    setColor(cr, ink);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void part(cairo_t* cr, Rgb base, double outline) {
    shadeFill(cr, base);
    inkStroke(cr, outline);
}

void flat(cairo_t* cr, Rgb c, double alpha) {
    setColor(cr, c, alpha);
    cairo_fill(cr);
}

void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // The gradient and the circle are both made in the scaled space, so the fade follows the
    // ellipse and ends exactly at its rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    addStop(p, 0, kInk, alpha);
    addStop(p, 0.6, kInk, alpha * 0.7);
    addStop(p, 1, kInk, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
    if (r <= 0) return;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    addStop(p, 0, c, alpha);
    addStop(p, 0.35, c, alpha * 0.55);
    // Only the alpha drops at the rim; the colour stays, so the fading edge does not change its
    // tint.
    addStop(p, 1, c, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void shine(cairo_t* cr, double cx, double cy, double r, double alpha, double width) {
    cairo_save(cr);
    setColor(cr, kWhite, alpha);
    // Without a given width the line follows the radius, 2.2 for r 10, but is never thinner than
    // 1.
    cairo_set_line_width(cr, width > 0 ? width : std::max(1.0, r * 0.22));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_sub_path(cr);
    // With y pointing down, 189 to 261 degrees lies in the upper left, the side shadeFill lights.
    cairo_arc(cr, cx, cy, r * 0.68, kPi * 1.05, kPi * 1.45);
    cairo_stroke(cr);
    cairo_restore(cr);
}

double textWidth(cairo_t* cr, const Font& font, const std::string& text, double size) {
    cairo_save(cr);
    useFont(cr, font, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_restore(cr);
    // This is the advance, which includes the space around the letters, whereas drawText returns
    // the width of the ink alone.
    return e.x_advance;
}

double inkHeight(cairo_t* cr, const Font& font, const std::string& text, double size) {
    cairo_save(cr);
    useFont(cr, font, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_restore(cr);
    return e.height;
}

double fitSize(cairo_t* cr, const Font& font, const std::string& text, double size, double maxWidth) {
    const double w = textWidth(cr, font, text, size);
    // Scales straight down in proportion: size 40 with a width of 200 and room for 100 gives 20.
    // Text that already fits, including an empty line, keeps its size.
    return w > maxWidth ? size * maxWidth / w : size;
}

double drawText(cairo_t* cr, const Font& font, const std::string& text, double x, double y,
                const TextStyle& s) {
    cairo_save(cr);
    useFont(cr, font, s.size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Taking off the bearing puts the ink itself on x, not the pen's starting point, which may lie
    // a little to one side.
    double left = x - e.x_bearing;
    if (s.align == Align::Center) left = x - e.x_bearing - e.width / 2;
    if (s.align == Align::Right) left = x - e.x_bearing - e.width;
    // y_bearing is negative for ink above the baseline. With -30 and a height of 40 the baseline
    // is y + 10, and the ink runs from y - 20 to y + 20. Each text is centred by its own ink, so
    // two words drawn at the same y may have different baselines.
    const double baseline = y - e.y_bearing - e.height / 2;
    const double top = baseline + e.y_bearing, bottom = top + e.height;

    if (s.shadow > 0) {
        cairo_move_to(cr, left + s.shadow, baseline + s.shadow);
        cairo_text_path(cr, text.c_str());
        // The shadow takes the outline's width too, so that it matches the outlined word and not
        // just the bare letters.
        if (s.outlineWidth > 0) {
            setColor(cr, kInk, s.shadowAlpha);
            cairo_set_line_width(cr, s.outlineWidth * 2);
            cairo_stroke_preserve(cr);
        }
        flat(cr, kInk, s.shadowAlpha);
    }
    cairo_move_to(cr, left, baseline);
    cairo_text_path(cr, text.c_str());
    if (s.outlineWidth > 0) {
        // The outline is stroked under the letters so that it never eats into them.
        setColor(cr, s.outline);
        // The stroke is doubled because its inner half is covered by the fill: an outlineWidth of
        // 3 strokes 6 and shows 3 outside the letters.
        cairo_set_line_width(cr, s.outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    if (s.gradient) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
        addStop(p, 0, s.fill);
        addStop(p, 1, s.fill2);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    } else {
        flat(cr, s.fill);
    }
    cairo_restore(cr);
    // The width of the ink alone, without the outline or the shadow, so callers placing things
    // beside the text must allow for those.
    return e.width;
}

}  // namespace assetgen
