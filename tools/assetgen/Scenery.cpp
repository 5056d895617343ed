/*
 * Paints the level backgrounds, the hedge walls beside them and the cottage, and lends the cottage
 * and single bushes to other pictures. makeLevelScenery picks a Mood by level number, and
 * background and wall then lay down their layers from back to front with that palette, finishing
 * with grade for the light. Anything near the top or bottom edge goes through wrapped, so that a
 * picture joins onto itself. Positions come from an Rng with a fixed seed, drawn in sequence:
 * adding, removing or reordering one draw changes everything scattered after it.
 */
#include "Scenery.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Kit.h"
#include "Paint.h"
#include "Rng.h"
#include "UiPictures.h"

namespace assetgen {
namespace {

// Backgrounds and walls are 1701 px tall and shown stretched 1.5 times upwards: 2551.5 units,
// two and a quarter screens. Each tiles with itself, since the map stacks two copies.
constexpr int kTallPx = 1701;
// A pixel of these pictures is shown 1.5 times as tall as it is wide.
constexpr Stretch kTall{1.0, 1.5};
constexpr int kWallPx = 110;

// The tables in moods() fill these fields by position, with no names. A field added in the middle
// or swapped with its neighbour would silently shift the colours after it, so change both places
// together.
struct Mood {
    const char* name;
    Rgb grass, grassDark, grassLight;
    Rgb path, pathDark, pathLight;
    Rgb bush, bushDark, bushLight;
    Rgb trunk, trunkDark;
    // Needs at least one colour: the pickers call rng.integer(0, size - 1), and with an empty list
    // that takes a remainder by zero.
    std::vector<Rgb> flowers;
    Rgb leafLitter;
    bool birch = false;      ///< pale birch trunks instead of brown ones
    bool fireflies = false;  ///< night: glowing dots and mushrooms
    double fog = 0;          ///< strength of the mist bands
    Rgb tint;                ///< light over everything (multiplied)
    // Share of the tint mixed into white before multiplying. At 0, as for noon, grade skips the
    // pass.
    double tintAmount = 0;
    Rgb glowColor;  ///< soft light patches added on top
    // Strength handed to each light patch; 0 skips the patches.
    double glowAmount = 0;
};

const std::vector<Mood>& moods() {
    // Built on the first call and kept for the whole run, so references into it stay valid. The
    // order is the level order: level 1 takes the first entry and level 5 the last.
    static const std::vector<Mood> all = {
        // Morning: fresh greens, pale warm light, dew.
        {"morning",
         hex(0x93c964),
         hex(0x6fa64a),
         hex(0xc2e88a),
         hex(0xe6cd98),
         hex(0xc4a06a),
         hex(0xf6e6c0),
         hex(0x5fae4a),
         hex(0x3d8036),
         hex(0x8ed46a),
         hex(0x8a5a36),
         hex(0x5e3b22),
         {hex(0xffffff), hex(0xffb3c8), hex(0xfff08a)},
         hex(0xa8c25a),
         false,
         false,
         0,
         hex(0xfff1d6),
         0.1,
         hex(0xfff6d0),
         0.22},
        // Noon: saturated and bright, crisp shade.
        {"noon",
         hex(0x7cbf45),
         hex(0x5a9a33),
         hex(0xb4e36e),
         hex(0xecd196),
         hex(0xc9a062),
         hex(0xfff0c8),
         hex(0x4f9e3a),
         hex(0x2f7030),
         hex(0x7fcc55),
         hex(0x7f5230),
         hex(0x553520),
         {hex(0xfff04a), hex(0xff6a5a), hex(0xffffff), hex(0x9a7aff)},
         hex(0x98b84a),
         false,
         false,
         0,
         hex(0xffffff),
         0.0,
         hex(0xfffbe0),
         0.16},
        // Dusk: autumn colours under a low orange sun.
        {"dusk",
         hex(0x9aa04a),
         hex(0x6f7a36),
         hex(0xc9c266),
         hex(0xd8b48c),
         hex(0xa97c58),
         hex(0xeed4aa),
         hex(0x8a8a3a),
         hex(0x5a5a2a),
         hex(0xc0b456),
         hex(0x6f4428),
         hex(0x472a18),
         {hex(0xff9a3a), hex(0xff5a4a), hex(0xffd24a)},
         hex(0xd9702a),
         false,
         false,
         0,
         hex(0xffb080),
         0.16,
         hex(0xffc070),
         0.2},
        // Night: blue moonlight, glowing mushrooms, fireflies.
        {"night",
         hex(0x3c6a5c),
         hex(0x2a4f46),
         hex(0x5a8e7c),
         hex(0x9aa2a8),
         hex(0x6f7884),
         hex(0xc6ccd2),
         hex(0x2f5e52),
         hex(0x1f4038),
         hex(0x4a806e),
         hex(0x4e3a34),
         hex(0x332420),
         {hex(0xbfe6ff), hex(0xd8c4ff)},
         hex(0x4a6a5a),
         false,
         true,
         0,
         hex(0x7088c8),
         0.34,
         hex(0xb8d8ff),
         0.14},
        // Mist: pale, cool, birch trunks and drifting fog.
        {"mist",
         hex(0x98b09a),
         hex(0x7a9682),
         hex(0xc2d4c0),
         hex(0xd4cdb8),
         hex(0xaaa28a),
         hex(0xe8e2d0),
         hex(0x7a9a86),
         hex(0x5a7a68),
         hex(0xa2c0a8),
         hex(0xe8e4da),
         hex(0x8a8478),
         {hex(0xe8e8ff), hex(0xd0e8ff)},
         hex(0xa8b090),
         true,
         false,
         0.42,
         hex(0xe6eef0),
         0.08,
         hex(0xffffff),
         0.1},
    };
    return all;
}

/// Draws fn at y and at y shifted by one tile up and down, so that the picture wraps.
void wrapped(double tileH, double y, double reach, const std::function<void(double)>& fn) {
    // fn may run up to three times for one object and must paint the same thing each time, or the
    // halves on either side of the seam will not match. Callers therefore make their random
    // choices beforehand, or draw a seed and start a fresh local Rng inside fn.
    fn(y);
    // reach is how far the object extends from y, and too small a value cuts it off at the seam.
    // With a tile of 2551.5, y 50 and reach 80, a second copy at 2601.5 puts the missing top part
    // at the bottom edge.
    if (y - reach < 0) fn(y + tileH);
    if (y + reach > tileH) fn(y - tileH);
}

/// The path's middle and half width at a height; periodic over the tile.
double pathMid(double y, double h, int level) {
    // One turn of t spans the tile, and t appears only in whole multiples, so the value at y 0
    // equals that at y h. A multiple such as 1.5 would break the path at the seam. level shifts
    // just the phase, giving each level its own bends.
    const double t = y / h * 2 * kPi;
    return 375 + 34 * std::sin(t + level) + 14 * std::sin(2 * t + level * 1.7);
}
double pathHalf(double y, double h, int level) {
    // Ranges from 278 to 314, while the middle stays within 327 to 423, so the path's edges lie
    // between 13 and 737 on a picture 750 wide.
    const double t = y / h * 2 * kPi;
    return 296 + 12 * std::sin(3 * t + level * 0.9) + 6 * std::sin(7 * t + level);
}

void tuft(cairo_t* cr, double x, double y, double size, Rgb c, double alpha = 1) {
    for (int i = -1; i <= 1; ++i) {
        // Three blades fan out from nearly one foot at y. For size 10 the middle one rises 11
        // straight up, and the outer ones rise 9 and end 7 to the side.
        cairo_move_to(cr, x + i * size * 0.25, y);
        cairo_curve_to(cr, x + i * size * 0.3, y - size * 0.5, x + i * size * 0.55, y - size * 0.8,
                       x + i * size * 0.7, y - size * (i == 0 ? 1.1 : 0.9));
    }
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, size * 0.16);
    cairo_stroke(cr);
}

void flower(cairo_t* cr, double x, double y, double r, Rgb petal) {
    for (int i = 0; i < 5; ++i) {
        // Starts at -90 so that the first petal points up. All five petals collect in one path and
        // are filled and outlined together; the yellow centre then covers the place where they
        // meet.
        const double a = rad(i * 72 - 90);
        ellipsePath(cr, x + std::cos(a) * r * 0.6, y + std::sin(a) * r * 0.6, r * 0.45, r * 0.45);
    }
    shadeFill(cr, petal, 0.2, 0.15);
    inkStroke(cr, 1.1, darken(petal, 0.55));
    ellipsePath(cr, x, y, r * 0.32, r * 0.32);
    flat(cr, hex(0xffc83a));
}

void pebble(cairo_t* cr, Rng& rng, double x, double y, double r, Rgb c) {
    ellipsePath(cr, x, y, r, r * rng.real(0.6, 0.85));
    shadeFill(cr, c, 0.3, 0.2);
    inkStroke(cr, 1.3, darken(c, 0.55));
}

void mushroom(cairo_t* cr, double x, double y, double s, Rgb cap, bool glowing) {
    // The glow goes first, to lie behind the stem and cap. y is the foot of the mushroom: the
    // cap's top is about 1.1 times s above it.
    if (glowing) glow(cr, x, y - s * 0.6, s * 2.2, hex(0x9af0ff), 0.45);
    roundedRectPath(cr, x - s * 0.22, y - s * 0.7, s * 0.44, s * 0.75, s * 0.15);
    part(cr, hex(0xf6ecd8), 1.6);
    cairo_move_to(cr, x - s * 0.7, y - s * 0.6);
    cairo_curve_to(cr, x - s * 0.7, y - s * 1.3, x + s * 0.7, y - s * 1.3, x + s * 0.7, y - s * 0.6);
    cairo_close_path(cr);
    part(cr, cap, 1.8);
    for (auto [dx, dy] : {std::pair{-0.3, -0.85}, std::pair{0.25, -0.95}, std::pair{0.05, -0.7}}) {
        ellipsePath(cr, x + dx * s, y + dy * s, s * 0.1, s * 0.08);
        flat(cr, kWhite, 0.9);
    }
}

void fallenLeaf(cairo_t* cr, Rng& rng, double x, double y, double s, Rgb c) {
    // A random direction through (x, y), which is the leaf's middle; its length is twice s.
    const double a = rng.real(0, 2 * kPi);
    leafPath(cr, x - std::cos(a) * s, y - std::sin(a) * s, x + std::cos(a) * s, y + std::sin(a) * s, s * 0.9);
    shadeFill(cr, c, 0.25, 0.2);
    inkStroke(cr, 1.0, darken(c, 0.5));
}

/// Soft shade cast by the canopy: clusters of dark blots, densest near the edges.
void canopyShade(cairo_t* cr, Rng& rng, double w, double h, const Mood& m, int level) {
    for (int i = 0; i < 30; ++i) {
        const double y = rng.real(0, h);
        const int side = rng.chance(0.5) ? -1 : 1;
        // The path's half width is about 296, so 200 to 340 from its middle puts the shade on and
        // around the edge and leaves the centre of the path clear.
        const double x = pathMid(y, h, level) + side * rng.real(200, 340);
        const double r = rng.real(70, 130);
        const double a = m.fireflies ? 0.1 : 0.09;
        // One number from the shared generator serves as the seed for the whole cluster. The
        // shared sequence then advances equally whether or not the cluster is drawn a second time
        // at the seam.
        const std::uint64_t seed = rng.next();
        wrapped(h, y, r * 2, [&](double yy) {
            Rng local(seed);
            for (int k = 0; k < 4; ++k)
                glow(cr, x + local.real(-r, r) * 0.7, yy + local.real(-r, r) * 0.7, r * local.real(0.6, 1.0),
                     darken(m.pathDark, 0.5), a);
        });
    }
    (void)w;
}

/// A root snaking out of the verge onto the path.
void root(cairo_t* cr, double x, double y, int side, double reach, const Mood& m) {
    // side points away from the path, so subtracting it runs the root inwards: from x 690 on the
    // right edge with reach 100 it ends at 590.
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x - side * reach * 0.3, y + 10, x - side * reach * 0.6, y - 12, x - side * reach,
                   y + 4);
    // Birch trunks are pale and would look wrong as roots on the earth, so they get a brown of
    // their own.
    const Rgb wood = m.birch ? hex(0x8a7460) : m.trunk;
    setColor(cr, darken(m.birch ? wood : m.trunkDark, 0.35));
    cairo_set_line_width(cr, 12);
    // The same curve is stroked three times, 12 wide in dark, 7.5 in wood and 2.2 in a light tone,
    // which makes it look round. The path has to survive until the last stroke.
    cairo_stroke_preserve(cr);
    setColor(cr, wood);
    cairo_set_line_width(cr, 7.5);
    cairo_stroke_preserve(cr);
    setColor(cr, lighten(wood, 0.25), 0.7);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
}

void boulder(cairo_t* cr, Rng& rng, double x, double y, double r, const Mood& m) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 7; ++i) {
        const double a = i * 2 * kPi / 7;
        // Seven corners at 0.8 to 1.1 of r, flattened to three quarters in height, give an uneven
        // stone. Seven numbers are drawn per boulder, which is why callers pass a generator seeded
        // for that stone.
        const double rr = r * rng.real(0.8, 1.1);
        pts.push_back({x + std::cos(a) * rr, y + std::sin(a) * rr * 0.75});
    }
    groundShadow(cr, x + 4, y + r * 0.55, r * 1.1, r * 0.35, 0.3);
    smoothClosedPath(cr, pts);
    shadeFill(cr, mix(m.pathDark, hex(0x9a9a9a), 0.5), 0.35, 0.3);
    inkStroke(cr, 2.2);
    // Moss on top.
    ellipsePath(cr, x - r * 0.2, y - r * 0.35, r * 0.45, r * 0.2);
    flat(cr, m.grassLight, 0.8);
}

/// A wolf's paw prints wandering down the path.
void pawTrail(cairo_t* cr, Rng& rng, double h, const Mood& m, int level) {
    double y = rng.real(0, h);
    double x = pathMid(y, h, level) + rng.real(-150, 150);
    for (int i = 0; i < 9; ++i) {
        // Prints alternate 13 to the left and right of the track. y may run past the tile's end,
        // as nine prints cover over 270 units; wrapped then shows those prints at the top.
        const double px = x + (i % 2 == 0 ? -13 : 13), py = y;
        wrapped(h, py, 20, [&](double yy) {
            ellipsePath(cr, px, yy, 6.5, 5.5);
            for (int t = -1; t <= 2; ++t) {
                // Four toes at 6.9 and 2.3 to either side, the outer two set back by 1.5. They lie
                // below the pad, so the wolf was walking down the picture.
                const double tx = px + (t - 0.5) * 4.6, ty = yy + 8 + (t == -1 || t == 2 ? -1.5 : 0);
                ellipsePath(cr, tx, ty, 2.1, 2.4);
            }
            // Pad and toes are filled as one path. Filled one by one, their half-transparent
            // colour would double up where they touch.
            flat(cr, darken(m.pathDark, 0.15), 0.45);
        });
        y += rng.real(34, 42);
        x += rng.real(-10, 10);
    }
}

void puddle(cairo_t* cr, double x, double y, double rx, const Mood& m) {
    ellipsePath(cr, x, y, rx, rx * 0.38);
    // The gradient runs over the puddle's own height, from sky colour at the far rim to deeper
    // water at the near one. cr holds its own reference to the pattern once it is set as source,
    // so this one is released after the fill.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - rx * 0.38, 0, y + rx * 0.38);
    const Rgb top = m.fireflies ? hex(0x9ab8e8) : hex(0xa8d8f0),
              bottom = m.fireflies ? hex(0x3a5a90) : hex(0x5a9ac8);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    inkStroke(cr, 2.0, darken(m.pathDark, 0.4));
    ellipsePath(cr, x - rx * 0.3, y - rx * 0.1, rx * 0.28, rx * 0.07);
    flat(cr, kWhite, 0.75);
    ellipsePath(cr, x + rx * 0.25, y + rx * 0.08, rx * 0.12, rx * 0.04);
    flat(cr, kWhite, 0.55);
}

/// A brook across the whole width, with a plank bridge where the path crosses it.
void brook(cairo_t* cr, double w, double y, const Mood& m, double pathLeft, double pathRight) {
    const double half = 46;
    auto bank = [&](double sign) {
        for (int i = 0; i <= 30; ++i) {
            // Starts 10 outside the picture and ends 10 beyond it, which keeps the outline's
            // vertical ends out of sight.
            const double x = -10 + (w + 20) * i / 30;
            const double yy = y + sign * (half + 8 * std::sin(i * 0.9) + 4 * std::sin(i * 2.3));
            if (i == 0)
                cairo_move_to(cr, x, yy);
            else
                cairo_line_to(cr, x, yy);
        }
    };
    bank(-1);
    // The near bank is walked backwards to close the shape, with its waves shifted in phase so
    // that the two banks are not mirror images.
    for (int i = 30; i >= 0; --i) {
        const double x = -10 + (w + 20) * i / 30;
        cairo_line_to(cr, x, y + half + 8 * std::sin(i * 0.9 + 1.3) + 4 * std::sin(i * 2.3 + 0.4));
    }
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - half, 0, y + half);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.72, 0.86);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.25, 0.5, 0.72);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    inkStroke(cr, 3, darken(m.pathDark, 0.45));
    for (int i = 0; i < 14; ++i) {
        const double x = 30 + i * 52, yy = y - 20 + (i % 3) * 18;
        cairo_move_to(cr, x, yy);
        cairo_curve_to(cr, x + 8, yy - 4, x + 16, yy + 4, x + 24, yy);
        setColor(cr, kWhite, 0.6);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
    // The bridge: planks across the stream between two rails.
    const double left = pathLeft + 40, right = pathRight - 40;
    groundShadow(cr, (left + right) / 2, y + half + 14, (right - left) / 2 + 10, 14, 0.3);
    for (int i = 0; i < 8; ++i) {
        // The water reaches at most 58 from y (46 plus waves of 8 and 4). Eight planks at a pitch
        // of 16.5 run from y - 62 to y + 68.5 and so span it, and the rails stick out to 72 on
        // both sides.
        const double py = y - half - 16 + i * 16.5;
        roundedRectPath(cr, left, py, right - left, 15, 4);
        shadeFill(cr, i % 2 == 0 ? hex(0xb98a56) : hex(0xa97a48), 0.2, 0.2);
        inkStroke(cr, 2.2);
        for (double nx : {left + 10.0, right - 10.0}) {
            ellipsePath(cr, nx, py + 7.5, 1.8, 1.8);
            flat(cr, kInk, 0.7);
        }
    }
    for (double rx : {left - 4, right + 4}) {
        roundedRectPath(cr, rx - 7, y - half - 26, 14, 2 * half + 52, 6);
        part(cr, hex(0x8a5a36), 2.4);
    }
}

/// Light and colour of the mood over a finished picture.
void grade(cairo_t* cr, const Mood& m, double w, double h, Rng& rng) {
    if (m.tintAmount > 0) {
        // Saved so that restoring brings back the normal operator; whatever is drawn next would
        // otherwise be multiplied too.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
        // Multiplying by white changes nothing, so mixing the tint into white weakens it. The
        // multiply can only darken, while the screen pass below can only lighten.
        setColor(cr, mix(kWhite, m.tint, m.tintAmount));
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (m.glowAmount > 0) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
        // Soft patches of light falling through the trees, spaced to wrap.
        for (int i = 0; i < 7; ++i) {
            // One patch falls in each seventh of the height, between 0.2 and 0.8 of it, so that
            // chance cannot pile them all up in one place.
            const double x = rng.real(w * 0.2, w * 0.8), y = h * (i + rng.real(0.2, 0.8)) / 7;
            const double r = rng.real(160, 260);
            wrapped(h, y, r, [&](double yy) { glow(cr, x, yy, r, m.glowColor, m.glowAmount); });
        }
        cairo_restore(cr);
    }
    if (m.fog > 0) {
        for (int i = 0; i < 5; ++i) {
            // Bands sit at fixed heights, at 10, 30, 50, 70 and 90 percent of the picture; just
            // their sideways position is random.
            const double y = h * (i + 0.5) / 5;
            const double x = w / 2 + rng.real(-100, 100);
            wrapped(h, y, 300, [&](double yy) {
                cairo_save(cr);
                cairo_translate(cr, x, yy);
                // Stretches the unit circle and its radial gradient together into a flat ellipse,
                // nearly as wide as the picture to either side and 110 up and down, fading to
                // nothing at its rim.
                cairo_scale(cr, w * 0.9, 110);
                cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
                cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, m.fog * 0.8);
                cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
                cairo_set_source(cr, p);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
                cairo_restore(cr);
            });
        }
    }
}

/// Runs fn (which paints over the whole picture) and then keeps its result only where the
/// picture already had paint, with the picture's own transparency.
void gradeWithin(cairo_t* cr, const std::function<void()>& fn) {
    // The target must be an image surface, since its size is read in pixels. Its contents are
    // copied before fn runs, because the copy's alpha is what decides afterwards where paint may
    // remain.
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    const int pw = cairo_image_surface_get_width(target), ph = cairo_image_surface_get_height(target);
    cairo_surface_t* original = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* copy = cairo_create(original);
    cairo_set_source_surface(copy, target, 0, 0);
    cairo_paint(copy);
    cairo_destroy(copy);
    fn();
    cairo_save(cr);
    // The copy matches the target pixel for pixel, so any scaling on cr has to be lifted before it
    // is laid over the picture.
    cairo_identity_matrix(cr);
    // Multiplies what is on the target by the copy's alpha. Where the picture was empty the result
    // is empty again, even though grade filled the whole rectangle.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(cr, original, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(original);
}

void background(cairo_t* cr, double w, double h, const Mood& m, int level) {
    // The seed depends on the level alone, so a level keeps its layout from one run to the next.
    Rng rng(1000 + level);
    // Grass everywhere, with large soft patches of light and shade.
    setColor(cr, m.grass);
    cairo_paint(cr);
    for (int i = 0; i < 26; ++i) {
        const double x = rng.real(0, w), y = rng.real(0, h), r = rng.real(80, 200);
        const Rgb c = rng.chance(0.5) ? m.grassDark : m.grassLight;
        wrapped(h, y, r, [&](double yy) { glow(cr, x, yy, r, c, 0.35); });
    }
    // The path: a broad band of earth with a gently wandering middle.
    auto pathOutline = [&](double inset) {
        // The outline runs from 20 above the picture to 20 below it, which hides its flat ends.
        // This works because pathMid and pathHalf simply continue their period outside the tile.
        // inset moves both edges towards the middle.
        const int steps = 160;
        for (int i = 0; i <= steps; ++i) {
            const double y = -20 + (h + 40) * i / steps;
            const double x = pathMid(y, h, level) - pathHalf(y, h, level) + inset;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        for (int i = steps; i >= 0; --i) {
            const double y = -20 + (h + 40) * i / steps;
            cairo_line_to(cr, pathMid(y, h, level) + pathHalf(y, h, level) - inset, y);
        }
        cairo_close_path(cr);
    };
    pathOutline(0);
    setColor(cr, m.pathDark);
    cairo_fill(cr);
    // The smaller shape over the dark one leaves a rim of darker earth 10 wide along both sides.
    pathOutline(10);
    setColor(cr, m.path);
    cairo_fill(cr);
    // A lighter, worn middle where feet have trodden.
    cairo_save(cr);
    // Clipped well inside the path, since the glows have a radius of 190 and would otherwise spill
    // over the edges where the path is narrow.
    pathOutline(90);
    cairo_clip(cr);
    for (int i = 0; i < 18; ++i) {
        // Spaced h / 18 apart, about 142 for a tile of 2551.5, the glows overlap into a continuous
        // strip that follows the bends.
        const double y = h * (i + 0.5) / 18;
        wrapped(h, y, 200, [&](double yy) { glow(cr, pathMid(yy, h, level), yy, 190, m.pathLight, 0.5); });
    }
    cairo_restore(cr);
    // Ruts, pebbles, stones and fallen leaves on the path.
    cairo_save(cr);
    // Ruts and pebbles are placed up to 260 and 280 from the middle, but the path can be just 278
    // to a side. The clip trims what would stick out over the rim.
    pathOutline(14);
    cairo_clip(cr);
    for (int i = 0; i < 40; ++i) {
        const double y = rng.real(0, h);
        const double x = pathMid(y, h, level) + rng.real(-260, 260);
        const double len = rng.real(18, 46);
        wrapped(h, y, 60, [&](double yy) {
            cairo_move_to(cr, x, yy);
            cairo_curve_to(cr, x + len * 0.3, yy + 6, x + len * 0.6, yy - 4, x + len, yy + 3);
            setColor(cr, m.pathDark, 0.55);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        });
    }
    for (int i = 0; i < 150; ++i) {
        const double y = rng.real(0, h);
        const double x = pathMid(y, h, level) + rng.real(-280, 280);
        // About one stone in eight is large. Both branches draw a single number, so the choice
        // does not shift the sequence for the stones that follow.
        const double r = rng.chance(0.12) ? rng.real(9, 16) : rng.real(2.5, 6);
        const Rgb c = mix(m.pathDark, m.pathLight, rng.real(0.1, 0.7));
        const std::uint64_t seed = rng.next();
        wrapped(h, y, 20, [&](double yy) {
            Rng local(seed);
            pebble(cr, local, x, yy, r, c);
        });
    }
    for (int i = 0; i < 60; ++i) {
        const double y = rng.real(0, h);
        const double x = pathMid(y, h, level) + rng.real(-270, 270);
        const Rgb c = mix(m.leafLitter, m.pathDark, rng.real(0, 0.3));
        const std::uint64_t seed = rng.next();
        wrapped(h, y, 20, [&](double yy) {
            Rng local(seed);
            fallenLeaf(cr, local, x, yy, local.real(5, 8), c);
        });
    }
    cairo_restore(cr);
    canopyShade(cr, rng, w, h, m, level);
    // Puddles, boulders, roots, paw prints: something to look at on every screen.
    for (int i = 0; i < 4; ++i) {
        // One puddle per quarter of the tile, kept off the quarter's ends, so they are spread
        // along the whole walk. Roots and boulders are dealt out in tenths and eighths in the same
        // manner.
        const double y = h * (i + rng.real(0.2, 0.8)) / 4;
        const double x = pathMid(y, h, level) + rng.real(-200, 200);
        const double rx = rng.real(34, 56);
        wrapped(h, y, 30, [&](double yy) { puddle(cr, x, yy, rx, m); });
    }
    for (int i = 0; i < 2; ++i) pawTrail(cr, rng, h, m, level);
    for (int i = 0; i < 10; ++i) {
        const double y = h * (i + rng.real(0.1, 0.9)) / 10;
        const int side = i % 2 == 0 ? -1 : 1;
        const double edge = pathMid(y, h, level) + side * pathHalf(y, h, level);
        const double reach = rng.real(60, 130);
        // Begins 20 outside the edge, in the verge. The tufts drawn later help to cover its blunt
        // start.
        wrapped(h, y, 30, [&](double yy) { root(cr, edge + side * 20, yy, side, reach, m); });
    }
    for (int i = 0; i < 8; ++i) {
        const double y = h * (i + rng.real(0.1, 0.9)) / 8;
        // Boulders start on the right where the roots start on the left, and both then alternate.
        const int side = i % 2 == 0 ? 1 : -1;
        const double edge = pathMid(y, h, level) + side * pathHalf(y, h, level);
        const double x = edge - side * rng.real(0, 30), r = rng.real(16, 26);
        const std::uint64_t seed = rng.next();
        wrapped(h, y, 40, [&](double yy) {
            Rng local(seed);
            boulder(cr, local, x, yy, r, m);
        });
    }
    if (level == 2 || level == 5) {
        // At 0.62 of the height the brook and its bridge are far from the seam, so this is drawn
        // once, without wrapped. It covers whatever stones and roots already lie there.
        const double y = h * 0.62;
        brook(cr, w, y, m, pathMid(y, h, level) - pathHalf(y, h, level),
              pathMid(y, h, level) + pathHalf(y, h, level));
    }
    if (level == 3)
        for (int i = 0; i < 220; ++i) {
            // Autumn: drifts of fallen leaves.
            const double y = rng.real(0, h);
            const double x = pathMid(y, h, level) + rng.real(-300, 300);
            const Rgb c =
                std::vector<Rgb>{hex(0xe0702a), hex(0xc8402a), hex(0xf0b030), hex(0xa85a2a)}[rng.next() % 4];
            const std::uint64_t seed = rng.next();
            wrapped(h, y, 20, [&](double yy) {
                Rng local(seed);
                fallenLeaf(cr, local, x, yy, local.real(6, 10), c);
            });
        }
    // Grass tufts along both edges of the path and in the verges.
    for (int i = 0; i < 420; ++i) {
        const double y = rng.real(0, h);
        const int side = rng.chance(0.5) ? -1 : 1;
        const double edge = pathMid(y, h, level) + side * pathHalf(y, h, level);
        // Negative offsets put some tufts up to 14 inside the path, which breaks up its hard edge.
        const double x = edge + side * rng.real(-14, 70);
        const double s = rng.real(9, 17);
        const Rgb c = rng.chance(0.5) ? m.grassDark : m.grassLight;
        wrapped(h, y, 30, [&](double yy) { tuft(cr, x, yy, s, c); });
    }
    // Flowers and mushrooms in the verges.
    for (int i = 0; i < 60; ++i) {
        const double y = rng.real(0, h);
        const int side = rng.chance(0.5) ? -1 : 1;
        const double edge = pathMid(y, h, level) + side * pathHalf(y, h, level);
        const double x = edge + side * rng.real(8, 60);
        const Rgb c =
            m.flowers[static_cast<std::size_t>(rng.integer(0, static_cast<int>(m.flowers.size()) - 1))];
        const double r = rng.real(5, 8);
        wrapped(h, y, 20, [&](double yy) { flower(cr, x, yy, r, c); });
    }
    // x and y give the foot, so the mushroom stands upward from there. Night has more than twice
    // as many, in glowing blue instead of red.
    for (int i = 0; i < (m.fireflies ? 16 : 7); ++i) {
        const double y = rng.real(0, h);
        const int side = rng.chance(0.5) ? -1 : 1;
        const double edge = pathMid(y, h, level) + side * pathHalf(y, h, level);
        const double x = edge + side * rng.real(16, 50);
        const double s = rng.real(12, 18);
        const Rgb cap = m.fireflies ? hex(0x4aa8c8) : hex(0xd9402c);
        wrapped(h, y, 40, [&](double yy) { mushroom(cr, x, yy, s, cap, m.fireflies); });
    }
    // Comes before the fireflies on purpose: the night tint would otherwise darken them. It goes
    // on with the same generator, so changes to the scattering above also move the light patches.
    grade(cr, m, w, h, rng);
    if (m.fireflies) {
        cairo_save(cr);
        // Adding light makes the dots brighten whatever lies under them, and lets overlapping
        // glows grow stronger.
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        for (int i = 0; i < 60; ++i) {
            const double x = rng.real(0, w), y = rng.real(0, h);
            wrapped(h, y, 20, [&](double yy) {
                glow(cr, x, yy, 14, hex(0xd8ff7a), 0.7);
                ellipsePath(cr, x, yy, 2, 2);
                flat(cr, hex(0xf8ffd0));
            });
        }
        cairo_restore(cr);
    }
}

void bushClump(cairo_t* cr, Rng& rng, double x, double y, double r, const Mood& m) {
    // A lumpy bush: a few overlapping balls, darker below, lighter leaf marks on top.
    for (int i = 0; i < 5; ++i) {
        // Five balls stand 72 degrees apart with up to 20 degrees of jitter, around a sixth in the
        // middle. For r 40 they reach about 43 sideways and 39 up or down, so callers passing r +
        // 10 to wrapped leave enough room.
        const double a = rad(i * 72 + rng.real(-20, 20));
        ellipsePath(cr, x + std::cos(a) * r * 0.45, y + std::sin(a) * r * 0.4, r * 0.62, r * 0.58);
    }
    ellipsePath(cr, x, y, r * 0.7, r * 0.7);
    // The outline goes under the fill, so only the clump's outer edge shows.
    setColor(cr, darken(m.bushDark, 0.45));
    cairo_set_line_width(cr, 4.4);
    // All balls are still one path here. The fill that follows hides the inner half of the 4.4
    // wide stroke and leaves about 2.2 showing around the clump.
    cairo_stroke_preserve(cr);
    shadeFill(cr, m.bush, 0.28, 0.35);
    // Drops the outline of the balls so that it cannot become part of the first leaf mark.
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        const double lx = x + rng.real(-r * 0.6, r * 0.6), ly = y + rng.real(-r * 0.6, r * 0.2);
        leafPath(cr, lx, ly, lx + rng.real(-8, 8), ly - rng.real(6, 10), 6);
        flat(cr, m.bushLight, 0.7);
    }
}

void trunk(cairo_t* cr, Rng& rng, double x, double y, double width, double length, const Mood& m) {
    // A tree trunk seen from above the path: a long rounded column with bark lines and roots.
    for (int side = -1; side <= 1; side += 2) {
        // The two roots go first, and the trunk drawn over them hides where they start. They end
        // at 0.56 of the length below y, slightly past the trunk's own end, which the wall allows
        // for with 40 extra reach.
        cairo_move_to(cr, x + side * width * 0.3, y + length * 0.4);
        cairo_curve_to(cr, x + side * width * 0.6, y + length * 0.48, x + side * width * 0.9,
                       y + length * 0.5, x + side * width * 1.1, y + length * 0.56);
        setColor(cr, darken(m.trunkDark, 0.3));
        cairo_set_line_width(cr, 9);
        cairo_stroke_preserve(cr);
        setColor(cr, m.trunk);
        cairo_set_line_width(cr, 5.5);
        cairo_stroke(cr);
    }
    roundedRectPath(cr, x - width / 2, y - length / 2, width, length, width / 2);
    // The gradient runs across the trunk, light at the picture's outer edge and dark towards the
    // path. The mirrored right wall keeps that relation.
    cairo_pattern_t* p = cairo_pattern_create_linear(x - width / 2, 0, x + width / 2, 0);
    const Rgb hi = lighten(m.trunk, 0.25), lo = darken(m.trunkDark, 0.1);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, m.trunk.r, m.trunk.g, m.trunk.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    inkStroke(cr, 2.6, darken(m.trunkDark, 0.5));
    for (int i = 0; i < 9; ++i) {
        const double bx = x + rng.real(-width * 0.32, width * 0.32);
        const double by = y + rng.real(-length * 0.42, length * 0.42);
        // Birch gets short dark bars across the trunk; the other trees get wavy lines running down
        // it.
        if (m.birch) {
            roundedRectPath(cr, bx - 7, by, rng.real(10, 18), 4, 2);
            flat(cr, hex(0x3a3430), 0.85);
        } else {
            cairo_move_to(cr, bx, by);
            cairo_curve_to(cr, bx + 3, by + 10, bx - 3, by + 20, bx + 1, by + 30);
            setColor(cr, m.trunkDark, 0.8);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
}

/// A side wall: hedges and tree trunks along one edge. left: the screen's left edge.
void wall(cairo_t* cr, double w, double h, const Mood& m, int level, bool left) {
    // Gives each level and side its own seed, such as 2031 and 2032 for level 3, so the two walls
    // of a level differ by more than the mirroring.
    Rng rng(2000 + level * 10 + (left ? 1 : 2));
    cairo_save(cr);
    if (!left) {
        // Drawn as a left wall and mirrored, so both walls face the path.
        cairo_translate(cr, w, 0);
        // Together with the translation this maps x to w - x: a bush at 20 lands at 90 on a wall
        // 110 wide.
        cairo_scale(cr, -1, 1);
    }
    // Dark undergrowth against the edge.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    // Solid at the outer edge and gone at 0.8 of the width, which is 88 of 110. The colour stays
    // the same in all stops and only the alpha falls, so the fade does not turn grey.
    cairo_pattern_add_color_stop_rgba(p, 0, m.bushDark.r, m.bushDark.g, m.bushDark.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.55, m.bushDark.r, m.bushDark.g, m.bushDark.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 0.8, m.bushDark.r, m.bushDark.g, m.bushDark.b, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Trunks spaced along the wall, with bushes between and around them.
    const int trunks = level == 1 ? 3 : 4;
    std::vector<double> trunkY;
    // The heights are drawn before the bushes but used after them, as the trunks are painted on
    // top. Each trunk keeps to the middle half of its own share of the wall.
    for (int i = 0; i < trunks; ++i) trunkY.push_back(h * (i + rng.real(0.25, 0.75)) / trunks);
    for (int i = 0; i < 26; ++i) {
        const double y = h * (i + rng.real(0.1, 0.9)) / 26;
        const double x = rng.real(14, 46), r = rng.real(30, 44);
        const std::uint64_t seed = rng.next();
        wrapped(h, y, r + 10, [&](double yy) {
            Rng local(seed);
            bushClump(cr, local, x, yy, r, m);
        });
    }
    for (double ty : trunkY) {
        const double width = rng.real(40, 52), length = rng.real(260, 360);
        const double x = rng.real(30, 44);
        const std::uint64_t seed = rng.next();
        wrapped(h, ty, length / 2 + 40, [&](double yy) {
            Rng local(seed);
            trunk(cr, local, x, yy, width, length, m);
        });
    }
    // Front bushes at the trunks' feet and flowers on the hedge.
    for (int i = 0; i < 16; ++i) {
        const double y = h * (i + rng.real(0.1, 0.9)) / 16;
        // The limits keep the bushes inside the picture: at x 72 with r 32 the leaves reach 106
        // and the outline about 108, just short of the 110 edge.
        const double x = rng.real(40, 72), r = rng.real(22, 32);
        const std::uint64_t seed = rng.next();
        wrapped(h, y, r + 10, [&](double yy) {
            Rng local(seed);
            bushClump(cr, local, x, yy, r, m);
        });
    }
    for (int i = 0; i < 22; ++i) {
        const double y = rng.real(0, h), x = rng.real(16, 80);
        const Rgb c =
            m.flowers[static_cast<std::size_t>(rng.integer(0, static_cast<int>(m.flowers.size()) - 1))];
        const double r = rng.real(4.5, 7);
        wrapped(h, y, 12, [&](double yy) { flower(cr, x, yy, r, c); });
    }
    if (m.fireflies)
        for (int i = 0; i < 8; ++i) {
            const double y = rng.real(0, h), x = rng.real(50, 84), s = rng.real(11, 16);
            wrapped(h, y, 40, [&](double yy) { mushroom(cr, x, yy, s, hex(0x4aa8c8), true); });
        }
    cairo_restore(cr);
    // The mood's light over the wall, kept to where the wall is drawn.
    Rng gradeRng(3000 + level);
    // Done after the mirroring is undone. The strip towards the path is see-through and grade
    // paints the full rectangle, so without gradeWithin the wall would get a solid tinted edge
    // there. gradeRng is seeded by level alone, so both walls start from the same light patches.
    gradeWithin(cr, [&] { grade(cr, m, w, h, gradeRng); });
}

void window(cairo_t* cr, double cx, double cy) {
    // Shutters, a warm lit pane with a cross, and a box of red flowers.
    for (int side = -1; side <= 1; side += 2) {
        // The shutters reach from 32 to 56 off the middle, and the pane is 32 to each side, so
        // they meet exactly at its frame.
        roundedRectPath(cr, cx + side * 44 - 12, cy - 38, 24, 76, 4);
        part(cr, hex(0x4f8a4a), 2.4);
        heartPath(cr, cx + side * 44, cy - 14, 10);
        flat(cr, darken(hex(0x4f8a4a), 0.4));
    }
    roundedRectPath(cr, cx - 32, cy - 40, 64, 80, 30);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 4, cx, cy, 50);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.93, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.98, 0.72, 0.3);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    inkStroke(cr, 3);
    cairo_move_to(cr, cx, cy - 40);
    cairo_line_to(cr, cx, cy + 40);
    cairo_move_to(cr, cx - 32, cy + 2);
    cairo_line_to(cr, cx + 32, cy + 2);
    setColor(cr, hex(0x7a4a2a));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    roundedRectPath(cr, cx - 40, cy + 38, 80, 16, 4);
    part(cr, hex(0x9a6238), 2.4);
    for (int i = 0; i < 6; ++i) {
        // Six tufts spread evenly from 32 left to 32 right, alternating red blossom and green leaf
        // and beginning with red.
        const double fx = cx - 32 + i * 12.8;
        ellipsePath(cr, fx, cy + 36, 7, 6);
        part(cr, i % 2 ? hex(0x4f9e3a) : hex(0xe8343f), 1.6);
    }
}

void cottage(cairo_t* cr, double w, double h, bool canopy) {
    // A fixed seed gives one and the same house. The numbers for the garden are drawn before those
    // for the trees, so it looks alike with and without the canopy.
    Rng rng(77);
    const Mood& m = moods()[0];
    // Everything is drawn in a group that fades out towards the bottom, where the path takes
    // over from the garden.
    cairo_push_group(cr);
    // No lawn: the cottage stands on the level's own ground, in any light. A soft shadow
    // grounds it.
    groundShadow(cr, 375, 470, 250, 40, 0.35);
    // Stepping stones from the door down to the path.
    for (int i = 0; i < 5; ++i) {
        // The stones run down to y 608, into the fade that starts at 500. In a picture 620 high
        // the last one keeps about a tenth of its strength.
        const double y = 488 + i * 30, x = 375 + (i % 2 ? 10 : -10);
        ellipsePath(cr, x, y, 34 - i * 1.5, 11);
        shadeFill(cr, hex(0xcfc6b4), 0.3, 0.2);
        inkStroke(cr, 2, hex(0x6a5a48));
    }
    // Chimney smoke curling up into the trees.
    for (int i = 0; i < 4; ++i) {
        ellipsePath(cr, 478 + i * 14, 82 - i * 22, 16 + i * 5, 13 + i * 4);
        flat(cr, hex(0xf2f0ea), 0.75 - i * 0.12);
    }
    // Chimney.
    roundedRectPath(cr, 456, 96, 44, 80, 4);
    part(cr, hex(0xb0654a), 2.8);
    roundedRectPath(cr, 450, 90, 56, 14, 4);
    part(cr, hex(0x8a4a36), 2.6);
    // Walls: cream plaster in a timber frame, on a stone footing.
    cairo_rectangle(cr, 200, 250, 350, 215);
    part(cr, hex(0xf6e7c8), 3);
    for (double x : {200.0, 290.0, 460.0, 550.0}) {
        cairo_rectangle(cr, x - 7, 250, 14, 215);
        part(cr, hex(0x7a4a2a), 2.2);
    }
    cairo_rectangle(cr, 200, 352, 350, 12);
    part(cr, hex(0x7a4a2a), 2.2);
    for (int i = 0; i < 9; ++i) {
        roundedRectPath(cr, 196 + i * 40, 450, 40, 24, 8);
        part(cr, i % 2 ? hex(0xa8a298) : hex(0xbdb6aa), 2);
    }
    window(cr, 246, 318);
    window(cr, 504, 318);
    // The roof: a big rounded roof of red shingles with a deep overhang.
    cairo_move_to(cr, 375, 96);
    // This outline appears a second time below as the clip for the shingles. Change both together,
    // or the rows will spill past the roof or stop short of it.
    cairo_curve_to(cr, 420, 120, 560, 200, 604, 266);
    cairo_curve_to(cr, 560, 276, 190, 276, 146, 266);
    cairo_curve_to(cr, 190, 200, 330, 120, 375, 96);
    cairo_close_path(cr);
    part(cr, hex(0xc8442e), 3.2);
    cairo_save(cr);
    cairo_move_to(cr, 375, 96);
    cairo_curve_to(cr, 420, 120, 560, 200, 604, 266);
    cairo_curve_to(cr, 560, 276, 190, 276, 146, 266);
    cairo_curve_to(cr, 190, 200, 330, 120, 375, 96);
    cairo_close_path(cr);
    cairo_clip(cr);
    for (int row = 0; row < 7; ++row) {
        const double y = 124 + row * 22;
        // Odd rows start half a shingle further right, 18 of 36, so that each arc hangs below the
        // gap between two arcs of the row above.
        for (double x = 140 + (row % 2) * 18; x < 620; x += 36) {
            cairo_new_sub_path(cr);
            // 0 to pi is the lower half of the circle, since y points down. The new sub-path keeps
            // neighbouring arcs from being joined by straight lines.
            cairo_arc(cr, x, y, 18, 0, kPi);
        }
        setColor(cr, hex(0x8e2a1e), 0.55);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // A round attic window in the roof.
    ellipsePath(cr, 375, 190, 26, 26);
    part(cr, hex(0xffe08a), 3);
    cairo_move_to(cr, 349, 190);
    cairo_line_to(cr, 401, 190);
    cairo_move_to(cr, 375, 164);
    cairo_line_to(cr, 375, 216);
    setColor(cr, hex(0x7a4a2a));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The door: arched, of planks, with a heart window and a brass knob.
    cairo_move_to(cr, 327, 460);
    cairo_line_to(cr, 327, 360);
    cairo_curve_to(cr, 327, 300, 423, 300, 423, 360);
    cairo_line_to(cr, 423, 460);
    cairo_close_path(cr);
    part(cr, hex(0x9a5a30), 3.2);
    for (double x : {351.0, 375.0, 399.0}) {
        cairo_move_to(cr, x, 318);
        cairo_line_to(cr, x, 458);
    }
    setColor(cr, hex(0x6a3a1e));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    heartPath(cr, 375, 348, 24);
    part(cr, hex(0xffe08a), 2);
    ellipsePath(cr, 408, 402, 5, 5);
    part(cr, hex(0xf1c44a), 1.6);
    roundedRectPath(cr, 312, 458, 126, 14, 4);
    part(cr, hex(0xa8a298), 2.2);
    // Picket fences and rose bushes on both sides.
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 6; ++i) {
            const double x = 375 + side * (170 + i * 26);
            cairo_move_to(cr, x - 8, 520);
            cairo_line_to(cr, x - 8, 480);
            cairo_line_to(cr, x, 470);
            cairo_line_to(cr, x + 8, 480);
            cairo_line_to(cr, x + 8, 520);
            cairo_close_path(cr);
            part(cr, hex(0xfaf4e8), 2.2);
        }
        // A rectangle grows to the right, so the left rail has to start 150 earlier: it covers x
        // 65 to 215 and the right one 535 to 685, just beyond the outer pickets on both sides.
        cairo_rectangle(cr, 375 + side * 160 - (side < 0 ? 150 : 0), 492, 150, 8);
        part(cr, hex(0xfaf4e8), 2);
        for (int i = 0; i < 3; ++i) {
            const double x = 375 + side * (210 + i * 44), y = 450 + (i % 2) * 10;
            Rng local(rng.next());
            bushClump(cr, local, x, y, 30, m);
            for (int k = 0; k < 3; ++k) {
                ellipsePath(cr, x + local.real(-18, 18), y + local.real(-16, 6), 5, 5);
                part(cr, hex(0xe8343f), 1.4);
            }
        }
    }
    // Thickets down both sides, so that the hedges of the walls run on into the trees.
    for (int side = -1; side <= 1 && canopy; side += 2)
        for (int i = 0; i < 5; ++i) {
            const double x = 375 + side * rng.real(300, 360), y = 60 + i * 44;
            Rng local(rng.next());
            // A copy of the mood with deeper greens. The shared table is const and serves the
            // levels as well, so it is never altered for this.
            Mood deep = m;
            deep.bush = hex(0x3f7a34);
            deep.bushLight = hex(0x6aa852);
            bushClump(cr, local, x, y, rng.real(44, 56), deep);
        }
    // The canopy of the old trees round the clearing, closing the top of the picture.
    for (int i = 0; i < 14 && canopy; ++i) {
        const double x = -20 + i * 60 + rng.real(-10, 10), y = rng.real(20, 60);
        Rng local(rng.next());
        Mood deep = m;
        deep.bush = hex(0x4a8a3a);
        deep.bushLight = hex(0x7ab85a);
        bushClump(cr, local, x, y, rng.real(60, 80), deep);
    }
    if (canopy) {
        // A plain strip behind the top edge fills any gaps that the clumps leave there. It
        // overlaps the border by 10 so that no seam shows.
        cairo_rectangle(cr, -10, -10, w + 20, 30);
        flat(cr, hex(0x2f6a2e));
    }
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 1);
    // Full strength down to y 500, then fading to nothing at h, so h must be greater than 500. For
    // the 620 of makeHouse the stop sits at about 0.81.
    cairo_pattern_add_color_stop_rgba(fade, 500.0 / h, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, group);
    // Only the alpha of the fade counts here. Fading the finished group keeps it one picture;
    // fading the shapes singly would let hidden ones show through.
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_pattern_destroy(group);
}

}  // namespace

void drawCottage(cairo_t* cr, double w, double h) {
    // Without the canopy w has no effect, as the house is laid out in fixed coordinates around x
    // 375. h still sets where the fade ends, so the caller has to scale to this grid.
    cottage(cr, w, h, false);
}

void drawBush(cairo_t* cr, std::uint64_t seed, double x, double y, double r, Rgb base, Rgb dark, Rgb light) {
    // The mood is just a carrier for the three colours that bushClump reads. The same seed, radius
    // and colours give the same bush again.
    Mood m = moods()[0];
    m.bush = base;
    m.bushDark = dark;
    m.bushLight = light;
    Rng rng(seed);
    bushClump(cr, rng, x, y, r, m);
}

void makeLevelScenery(Output& out, int level) {
    // level must be 1 to 5: it is used minus one as an index, with no check.
    const Mood& m = moods()[static_cast<std::size_t>(level - 1)];
    picture(out, "fight" + std::to_string(level) + "Bg.png", 750, kTallPx, kTall, "level backgrounds",
            [&](cairo_t* cr, double w, double h) { background(cr, w, h, m, level); });
    // Side 1 is the left wall and side 2 the mirrored right one, so level 3 writes wall3_1.png and
    // wall3_2.png.
    for (int side = 1; side <= 2; ++side)
        picture(out, "wall" + std::to_string(level) + "_" + std::to_string(side) + ".png", kWallPx, kTallPx,
                kTall, "walls",
                [&](cairo_t* cr, double w, double h) { wall(cr, w, h, m, level, side == 1); });
}

void makeHouse(Output& out) {
    picture(out, "house.png", 750, 620, {1, 1}, "the cottage",
            [](cairo_t* cr, double w, double h) { cottage(cr, w, h, true); });
}

}  // namespace assetgen
