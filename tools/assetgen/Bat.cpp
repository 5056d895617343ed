// The purple bat: big ears, red eyes and scalloped wings that beat through six frames.

#include <cmath>

#include "Characters.h"
#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

constexpr Rgb kBody = hex(0x7b4fa6);
constexpr Rgb kBodyDark = hex(0x523079);
constexpr Rgb kMembrane = hex(0x9a70c9);
constexpr Rgb kBelly = hex(0xb594d8);
constexpr Rgb kEye = hex(0xff5a4a);

struct Pose {
    double wing = 0;  ///< wing tip angle above the horizontal, degrees (+ up, - down)
    double bob = 0;   ///< body lifted, units
    double turn = 0;
    bool dazed = false;
    double starPhase = 0;
};

/// One wing (the right one; the left is drawn mirrored), from the shoulder at the origin.
void wing(cairo_t* cr, double angleDeg, bool folded) {
    const double spread = folded ? 0.45 : 1.0;
    const double a0 = rad(-(angleDeg + 28 * spread)), a1 = rad(-angleDeg),
                 a2 = rad(-(angleDeg - 34 * spread));
    const double l0 = 58 * (folded ? 0.7 : 1), l1 = 66 * (folded ? 0.65 : 1), l2 = 50 * (folded ? 0.7 : 1);
    const double t0x = l0 * std::cos(a0), t0y = l0 * std::sin(a0);
    const double t1x = l1 * std::cos(a1), t1y = l1 * std::sin(a1);
    const double t2x = l2 * std::cos(a2), t2y = l2 * std::sin(a2);
    // Membrane: out along the top finger, scallops between the tips, back to the body.
    cairo_move_to(cr, 0, -6);
    cairo_curve_to(cr, t0x * 0.4, t0y * 0.4 - 8, t0x * 0.8, t0y * 0.8 - 4, t0x, t0y);
    const auto scallop = [&](double ax, double ay, double bx, double by) {
        const double mx = (ax + bx) / 2, my = (ay + by) / 2;
        // Pull the middle of the edge back towards the shoulder.
        cairo_curve_to(cr, ax * 0.9 + mx * 0.1 - 0.0, ay, mx * 0.72, my * 0.72, bx, by);
    };
    scallop(t0x, t0y, t1x, t1y);
    scallop(t1x, t1y, t2x, t2y);
    cairo_curve_to(cr, t2x * 0.7, t2y * 0.7 + 10, 14, 18, 0, 14);
    cairo_close_path(cr);
    part(cr, kMembrane, 2.5);
    // Finger bones.
    for (auto [x, y] : {std::pair{t0x, t0y}, std::pair{t1x, t1y}, std::pair{t2x, t2y}}) {
        cairo_move_to(cr, 2, 0);
        cairo_line_to(cr, x, y);
    }
    setColor(cr, kBodyDark);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    // Thumb claw at the top finger.
    cairo_move_to(cr, t0x, t0y);
    cairo_line_to(cr, t0x + 4, t0y - 6);
    inkStroke(cr, 2.2);
}

void drawBat(cairo_t* cr, double w, double h, const Pose& p) {
    cairo_save(cr);
    cairo_scale(cr, w / 150.0, h / 136.0);
    // Flying: a faint small shadow far below.
    groundShadow(cr, 75, 128, 22, 5, 0.18);
    cairo_translate(cr, 75, 62 - p.bob);
    cairo_rotate(cr, rad(p.turn));

    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, side * 14, -2);
        cairo_scale(cr, side, 1);
        wing(cr, p.wing, p.dazed);
        cairo_restore(cr);
    }
    // Little feet.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * 6, 24);
        cairo_line_to(cr, side * 8, 32);
        cairo_line_to(cr, side * 4, 32);
        inkStroke(cr, 2.4);
    }
    // Ears.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * 6, -20);
        cairo_curve_to(cr, side * 10, -34, side * 18, -44, side * 24, -46);
        cairo_curve_to(cr, side * 26, -36, side * 24, -26, side * 18, -14);
        cairo_close_path(cr);
        part(cr, kBody, 2.4);
        cairo_move_to(cr, side * 10, -20);
        cairo_curve_to(cr, side * 13, -30, side * 18, -37, side * 21, -39);
        cairo_curve_to(cr, side * 22, -32, side * 21, -25, side * 17, -17);
        cairo_close_path(cr);
        flat(cr, hex(0xc27aa6), 0.85);
    }
    // Body: one round shape for head and body, a lighter belly.
    ellipsePath(cr, 0, 2, 24, 27);
    part(cr, kBody, 2.7);
    ellipsePath(cr, 0, 13, 12, 12);
    shadeFill(cr, kBelly, 0.15, 0.1);
    cairo_new_path(cr);
    if (p.dazed) {
        crossEye(cr, -9, -6, 4.5, 2.6);
        crossEye(cr, 9, -6, 4.5, 2.6);
        cairo_move_to(cr, -6, 6);
        cairo_curve_to(cr, -2, 3, 2, 9, 6, 5);
        inkStroke(cr, 2.0);
        dazedStars(cr, 0, -34, 24, 6, p.starPhase, 6);
    } else {
        eye(cr, -9, -6, 6.5, 7, kEye, 0.1, 0.4, 0.3, kBodyDark, 1.8);
        eye(cr, 9, -6, 6.5, 7, kEye, -0.1, 0.4, 0.3, kBodyDark, 1.8);
        brow(cr, -17, -15, -4, -10, 3.2, kInk);
        brow(cr, 17, -15, 4, -10, 3.2, kInk);
        // Grin with two fangs.
        cairo_move_to(cr, -8, 5);
        cairo_curve_to(cr, -3, 9, 3, 9, 8, 5);
        inkStroke(cr, 2.0);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, side * 5.5, 6.2);
            cairo_line_to(cr, side * 3.8, 11.5);
            cairo_line_to(cr, side * 2.2, 7.4);
            cairo_close_path(cr);
            setColor(cr, kWhite);
            cairo_fill_preserve(cr);
            inkStroke(cr, 1.2);
        }
    }
    cairo_restore(cr);
}

}  // namespace

std::vector<Frame> batFrames(int detail) {
    const Stretch s{2.0 / detail, 1.6 / detail};
    const int pw = 75 * detail, ph = 85 * detail;
    std::vector<Frame> frames;
    // Down-stroke is quick and lifts the body; the wings come back up slower.
    const double wings[6] = {42, 18, -12, -32, -10, 20};
    const double bobs[6] = {0, 2, 5, 6, 4, 1};
    for (int i = 0; i < 6; ++i) {
        const Pose p{wings[i], bobs[i], 0, false, 0};
        frames.push_back(makeFrame("bat_walk_" + std::to_string(i + 1) + ".png", pw, ph, s,
                                   [&](cairo_t* cr, double w, double h) { drawBat(cr, w, h, p); }));
    }
    const Pose death{60, 0, 140, true, 40};
    frames.push_back(makeFrame("bat_death.png", pw, ph, s,
                               [&](cairo_t* cr, double w, double h) { drawBat(cr, w, h, death); }));
    return frames;
}

}  // namespace assetgen
