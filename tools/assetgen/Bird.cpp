// The blue bird, a friend: round, bright-eyed and smiling, its wings beating through eight
// frames. Tapping it costs the girl a life, so it must read as kind at a glance.

#include <cmath>

#include "Characters.h"
#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

constexpr Rgb kBody = hex(0x3f8fe0);
constexpr Rgb kBodyDark = hex(0x2a66b0);
constexpr Rgb kBelly = hex(0xd2ecff);
constexpr Rgb kWing = hex(0x5aa8f0);
constexpr Rgb kBeak = hex(0xffa53a);
constexpr Rgb kEye = hex(0x3a2a20);

struct Pose {
    double wing = 0;  ///< wing angle above the horizontal, degrees
    double bob = 0;
    double turn = 0;
    bool dazed = false;
    double starPhase = 0;
};

/// The right wing from the shoulder at the origin; feathers fan out at its end.
void wing(cairo_t* cr, double angleDeg) {
    cairo_save(cr);
    cairo_rotate(cr, rad(-angleDeg));
    cairo_move_to(cr, 0, -10);
    cairo_curve_to(cr, 18, -16, 36, -14, 50, -8);
    // Three feather tips along the trailing edge.
    cairo_curve_to(cr, 54, -4, 52, 2, 46, 3);
    cairo_curve_to(cr, 48, 8, 44, 12, 38, 11);
    cairo_curve_to(cr, 38, 16, 32, 19, 26, 16);
    cairo_curve_to(cr, 18, 18, 8, 14, 0, 10);
    cairo_close_path(cr);
    part(cr, kWing, 2.5);
    // Feather lines.
    cairo_move_to(cr, 20, -2);
    cairo_line_to(cr, 44, 1);
    cairo_move_to(cr, 16, 4);
    cairo_line_to(cr, 36, 10);
    setColor(cr, kBodyDark);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawBird(cairo_t* cr, double w, double h, const Pose& p) {
    cairo_save(cr);
    cairo_scale(cr, w / 140.0, h / 138.0);
    groundShadow(cr, 70, 130, 20, 5, 0.16);
    cairo_translate(cr, 70, 66 - p.bob);
    cairo_rotate(cr, rad(p.turn));

    // Tail feathers below the body.
    for (int i = -1; i <= 1; ++i) {
        cairo_save(cr);
        cairo_translate(cr, i * 5, 22);
        cairo_rotate(cr, rad(i * 22));
        roundedRectPath(cr, -5, 0, 10, 22, 5);
        part(cr, i == 0 ? kBodyDark : kBody, 2.2);
        cairo_restore(cr);
    }
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, side * 18, 2);
        cairo_scale(cr, side, 1);
        wing(cr, p.dazed ? -50 : p.wing);
        cairo_restore(cr);
    }
    // Feet tucked under.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * 7, 26);
        cairo_line_to(cr, side * 7, 33);
        cairo_move_to(cr, side * 7, 33);
        cairo_line_to(cr, side * 10, 36);
        cairo_move_to(cr, side * 7, 33);
        cairo_line_to(cr, side * 4, 36);
        setColor(cr, hex(0xe08a2a));
        cairo_set_line_width(cr, 2.6);
        cairo_stroke(cr);
    }
    // Crest.
    for (int i = -1; i <= 1; ++i) {
        cairo_save(cr);
        cairo_translate(cr, i * 4, -22);
        cairo_rotate(cr, rad(i * 25));
        ellipsePath(cr, 0, -8, 4.5, 9);
        part(cr, kBodyDark, 2.0);
        cairo_restore(cr);
    }
    // Body and light belly.
    ellipsePath(cr, 0, 2, 25, 27);
    part(cr, kBody, 2.7);
    ellipsePath(cr, 0, 12, 16, 15);
    shadeFill(cr, kBelly, 0.15, 0.08);
    cairo_new_path(cr);
    if (p.dazed) {
        spiralEye(cr, -9, -6, 5.5, 1.8);
        spiralEye(cr, 9, -6, 5.5, 1.8);
        ellipsePath(cr, -9, -6, 6.4, 6.4);
        ellipsePath(cr, 9, -6, 6.4, 6.4);
        inkStroke(cr, 1.8);
        dazedStars(cr, 0, -32, 24, 6, p.starPhase, 6);
        // A loose feather drifting off.
        leafPath(cr, 28, -24, 40, -36, 7);
        part(cr, kWing, 1.6);
    } else {
        // Big dark friendly eyes with two shines each.
        for (int side = -1; side <= 1; side += 2) {
            ellipsePath(cr, side * 9, -6, 5.5, 7);
            flat(cr, kEye);
            ellipsePath(cr, side * 9 - 1.8, -8.5, 2.2, 2.6);
            flat(cr, kWhite);
            ellipsePath(cr, side * 9 + 2, -3, 1.1, 1.1);
            flat(cr, kWhite, 0.9);
        }
        cheek(cr, -16, 4, 6, 0.45);
        cheek(cr, 16, 4, 6, 0.45);
    }
    // Beak: a small smiling wedge.
    cairo_move_to(cr, -6, 1);
    cairo_curve_to(cr, -3, -1, 3, -1, 6, 1);
    cairo_curve_to(cr, 4, 6, 1, 9, 0, 9);
    cairo_curve_to(cr, -1, 9, -4, 6, -6, 1);
    cairo_close_path(cr);
    part(cr, kBeak, 1.8);
    cairo_restore(cr);
}

}  // namespace

std::vector<Frame> birdFrames(int detail) {
    const Stretch s{2.0 / detail, 1.5 / detail};
    const int pw = 70 * detail, ph = 92 * detail;
    std::vector<Frame> frames;
    const double wings[8] = {48, 32, 10, -14, -32, -18, 8, 30};
    const double bobs[8] = {0, 1, 3, 5, 6, 5, 3, 1};
    for (int i = 0; i < 8; ++i) {
        const Pose p{wings[i], bobs[i], 0, false, 0};
        frames.push_back(makeFrame("bird_walk_" + std::to_string(i + 1) + ".png", pw, ph, s,
                                   [&](cairo_t* cr, double w, double h) { drawBird(cr, w, h, p); }));
    }
    const Pose death{0, 2, -30, true, 10};
    frames.push_back(makeFrame("bird_death.png", pw, ph, s,
                               [&](cairo_t* cr, double w, double h) { drawBird(cr, w, h, death); }));
    return frames;
}

}  // namespace assetgen
