// The hunter, drawn as a young huntress in green with a feathered cap, a bow and a quiver. She is
// the girl's friend: tapping her costs a life, so she smiles and looks nothing like a foe.

#include <cmath>

#include "Characters.h"
#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

constexpr Rgb kSkin = hex(0xffd6b3);
constexpr Rgb kTunic = hex(0x3f8f4c);
constexpr Rgb kTunicDark = hex(0x2b6a37);
constexpr Rgb kCap = hex(0x2f7a3c);
constexpr Rgb kHair = hex(0xa8532a);
constexpr Rgb kLeather = hex(0x8a5a32);
constexpr Rgb kBoot = hex(0x5e3b22);
constexpr Rgb kBow = hex(0xb9773a);
constexpr Rgb kFeather = hex(0xe2433a);

// One stance of the figure. bob lifts everything above the legs, a positive step brings that foot
// lower and makes its boot bigger, as if nearer, and a positive swing moves either arm outward.
// Swings and turn are in degrees.
struct Pose {
    double bob = 0;
    double stepL = 0, stepR = 0;
    double swingL = 0, swingR = 0;
    double turn = 0;
    bool dazed = false;
    double starPhase = 0;
};

// Draws a trouser leg and its boot. A step of 1 puts footY at 145 with the boot at 1.08 of its
// size, and -1 gives 135 and 0.92. The trouser ends at footY - 6 while the boot starts at footY -
// 12, so the boot hides the joint.
void leg(cairo_t* cr, double hipX, double step) {
    const double footY = 140 + step * 5, scale = 1.0 + step * 0.08;
    // The feet stand 1.5 units further out than the hips; x = 72 is the middle of the figure.
    const double footX = hipX + (hipX < 72 ? -1.5 : 1.5);
    roundedRectPath(cr, hipX - 6.5, 108, 13, footY - 108 - 6, 5);
    part(cr, kTunicDark, 2.4);
    // Boot.
    cairo_move_to(cr, footX - 8 * scale, footY - 12);
    cairo_line_to(cr, footX + 8 * scale, footY - 12);
    cairo_line_to(cr, footX + 9 * scale, footY + 1);
    cairo_curve_to(cr, footX + 9 * scale, footY + 6 * scale, footX - 9 * scale, footY + 6 * scale,
                   footX - 9 * scale, footY + 1);
    cairo_close_path(cr);
    part(cr, kBoot, 2.4);
    cairo_move_to(cr, footX - 8 * scale, footY - 8);
    cairo_line_to(cr, footX + 8 * scale, footY - 8);
    setColor(cr, lighten(kBoot, 0.25));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// The origin is the grip, so callers move and turn the context to the hand first. The arc bulges
// towards negative x.
void bow(cairo_t* cr) {
    // Held upright at the hand: a wooden arc and its string.
    cairo_move_to(cr, 0, -34);
    cairo_curve_to(cr, -14, -18, -14, 18, 0, 34);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 7);
    // Keeps the path so the narrower wood stroke runs along the same curve: 7 wide under 4 wide
    // leaves a 1.5 edge of ink on each side.
    cairo_stroke_preserve(cr);
    setColor(cr, kBow);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_move_to(cr, 0, -34);
    cairo_line_to(cr, 0, 34);
    setColor(cr, hex(0xf3ead6));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
}

// Moves the origin to the shoulder so that the whole arm pivots there. The angle is negated for
// the right arm, which makes a positive swing point outward on both sides; past 90 degrees the
// hand rises above the shoulder.
void arm(cairo_t* cr, double sx, double sy, double swingDeg, bool left, bool holdsBow) {
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    cairo_rotate(cr, rad(left ? swingDeg : -swingDeg));
    const double dir = left ? -1 : 1;
    // Drawn before the sleeve and hand so that the fingers cover the grip, and inside the arm's
    // rotation so that the bow swings along.
    if (holdsBow) {
        cairo_save(cr);
        cairo_translate(cr, dir * 6, 26);
        cairo_rotate(cr, rad(-dir * 8));
        bow(cr);
        cairo_restore(cr);
    }
    // Sleeve then hand.
    cairo_move_to(cr, -6, 0);
    cairo_curve_to(cr, -8 + dir * 2, 10, -7 + dir * 3, 16, -6 + dir * 3, 22);
    cairo_line_to(cr, 6 + dir * 3, 22);
    cairo_curve_to(cr, 7 + dir * 2, 14, 7, 8, 6, 0);
    cairo_close_path(cr);
    part(cr, kTunic, 2.3);
    ellipsePath(cr, dir * 3.5, 25, 6, 5.5);
    part(cr, kSkin, 2.2);
    cairo_restore(cr);
}

// Paints from back to front: arrows, quiver, tunic, then trim, belt and strap. The quiver covers
// the lower ends of the arrows, and the tunic covers whatever part of the quiver it overlaps.
void body(cairo_t* cr) {
    // Quiver behind the right shoulder, arrows showing.
    cairo_save(cr);
    cairo_translate(cr, 90, 70);
    cairo_rotate(cr, rad(20));
    for (int i = 0; i < 3; ++i) {
        const double x = -4 + i * 4;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, -12);
        inkStroke(cr, 1.6);
        cairo_move_to(cr, x - 3, -10);
        cairo_line_to(cr, x, -17);
        cairo_line_to(cr, x + 3, -10);
        cairo_close_path(cr);
        part(cr, i == 1 ? kFeather : kCream, 1.4);
    }
    roundedRectPath(cr, -8, -2, 16, 30, 4);
    part(cr, kLeather, 2.2);
    cairo_restore(cr);
    // Tunic flaring to a hem.
    cairo_move_to(cr, 56, 78);
    cairo_curve_to(cr, 50, 90, 46, 104, 44, 114);
    cairo_line_to(cr, 100, 114);
    cairo_curve_to(cr, 98, 104, 94, 90, 88, 78);
    cairo_close_path(cr);
    part(cr, kTunic, 2.7);
    // Zig-zag hem trim.
    cairo_move_to(cr, 45, 112);
    // Eleven points from x = 45 to 99, alternating between y = 108 and 112, which keeps the trim
    // inside the tunic's lower edge of 44 to 100.
    for (int i = 0; i <= 10; ++i) cairo_line_to(cr, 45 + i * 5.4, 108 + (i % 2 == 0 ? 0 : 4));
    setColor(cr, hex(0xb6e08a));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    // Belt with a buckle and the quiver strap.
    roundedRectPath(cr, 50, 94, 44, 7, 3);
    part(cr, kLeather, 2.0);
    roundedRectPath(cr, 67, 93, 10, 9, 2);
    part(cr, hex(0xf1c44a), 1.8);
    cairo_move_to(cr, 60, 79);
    cairo_line_to(cr, 88, 94);
    setColor(cr, kLeather);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// Order matters here too: the braid goes under the face, and the fringe over the face but under
// the cap. Only the cap and the features depend on the dazed flag.
void head(cairo_t* cr, const Pose& p) {
    // Braid over the left shoulder, behind the face.
    for (int i = 0; i < 4; ++i) {
        ellipsePath(cr, 46 - i * 1.5, 66 + i * 8, 6 - i * 0.6, 6);
        part(cr, kHair, 2.0);
    }
    ellipsePath(cr, 72, 50, 30, 29);
    part(cr, kSkin, 2.7);
    // Fringe under the cap.
    cairo_move_to(cr, 44, 44);
    cairo_curve_to(cr, 50, 30, 94, 30, 100, 44);
    cairo_curve_to(cr, 92, 40, 86, 44, 80, 40);
    cairo_curve_to(cr, 74, 46, 66, 42, 62, 44);
    cairo_curve_to(cr, 56, 40, 50, 46, 44, 44);
    cairo_close_path(cr);
    part(cr, kHair, 2.2);
    // The cap: a pointed green hat turned up at the back, with a red feather.
    cairo_save(cr);
    // Tilts about (72,30), near the middle of the cap's brim. The surrounding save and restore
    // limit the tilt to the cap and feather, so the eyes and mouth stay level with the head.
    if (p.dazed) {
        cairo_translate(cr, 72, 30);
        cairo_rotate(cr, rad(-18));
        cairo_translate(cr, -72, -30);
    }
    cairo_move_to(cr, 40, 36);
    cairo_curve_to(cr, 44, 14, 70, 6, 104, 14);
    cairo_curve_to(cr, 96, 20, 100, 30, 104, 36);
    cairo_curve_to(cr, 84, 30, 60, 30, 40, 36);
    cairo_close_path(cr);
    part(cr, kCap, 2.6);
    cairo_move_to(cr, 42, 35);
    cairo_curve_to(cr, 62, 29, 84, 29, 103, 35);
    setColor(cr, lighten(kCap, 0.3));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    leafPath(cr, 58, 24, 34, 4, 9);
    part(cr, kFeather, 2.0);
    cairo_move_to(cr, 57, 23);
    cairo_line_to(cr, 38, 7);
    setColor(cr, darken(kFeather, 0.3));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
    if (p.dazed) {
        spiralEye(cr, 61, 52, 6, 1.8);
        spiralEye(cr, 83, 52, 6, 1.8);
        ellipsePath(cr, 61, 52, 6.9, 6.9);
        ellipsePath(cr, 83, 52, 6.9, 6.9);
        inkStroke(cr, 1.8);
        ellipsePath(cr, 72, 68, 4, 3.5);
        part(cr, hex(0x8a3030), 1.6);
        dazedStars(cr, 72, 14, 30, 7, p.starPhase, 6.5);
    } else {
        for (int side = -1; side <= 1; side += 2) {
            ellipsePath(cr, 72 + side * 11, 53, 4.2, 5.5);
            flat(cr, hex(0x3a2a20));
            // The highlight shifts left in both eyes instead of being mirrored, so the light seems
            // to come from one side.
            ellipsePath(cr, 72 + side * 11 - 1.3, 51, 1.6, 1.9);
            flat(cr, kWhite);
        }
        brow(cr, 56, 44, 65, 43, 2.2, darken(kHair, 0.3));
        brow(cr, 79, 43, 88, 44, 2.2, darken(kHair, 0.3));
        cheek(cr, 55, 62, 6, 0.45);
        cheek(cr, 89, 62, 6, 0.45);
        // A warm open smile.
        cairo_move_to(cr, 64, 64);
        cairo_curve_to(cr, 68, 72, 76, 72, 80, 64);
        cairo_close_path(cr);
        part(cr, hex(0xb8403c), 1.8);
    }
}

// Works in a fixed 144 x 150 space scaled to the size asked for. The shadow is drawn before the
// turn, so it stays flat on the ground while the figure leans about (72,90).
void drawSister(cairo_t* cr, double w, double h, const Pose& p) {
    cairo_save(cr);
    cairo_scale(cr, w / 144.0, h / 150.0);
    groundShadow(cr, 72, 143, 32, 7, p.dazed ? 0.12 : 0.3);
    cairo_translate(cr, 72, 90);
    cairo_rotate(cr, rad(p.turn));
    cairo_translate(cr, -72, -90);
    // The leg with the larger step counts as nearer and is drawn last, over the other one.
    if (p.stepL >= p.stepR) {
        leg(cr, 84, p.stepR);
        leg(cr, 60, p.stepL);
    } else {
        leg(cr, 60, p.stepL);
        leg(cr, 84, p.stepR);
    }
    // Applied after the legs, so the feet stay put while the upper body rises. The legs start at y
    // = 108 and the hem ends at 114, so a bob of 3 still leaves the hip ends covered; more than 6
    // would expose them.
    cairo_translate(cr, 0, -p.bob);
    body(cr);
    // Only the left hand can hold the bow, and it lets go when dazed. The block below then draws
    // the loose one, so there is one bow in either case.
    arm(cr, 52, 82, p.swingL, true, !p.dazed);
    arm(cr, 92, 82, p.swingR, false, false);
    head(cr, p);
    if (p.dazed) {
        // The bow slips away, spinning.
        cairo_save(cr);
        cairo_translate(cr, 122, 104);
        cairo_rotate(cr, rad(58));
        cairo_scale(cr, 0.8, 0.8);
        bow(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

}  // namespace

// Higher detail gives more pixels and a smaller stretch, and their product stays the same: 96 x
// 1.5 = 144 and 125 x 1.2 = 150, matching drawSister's space. detail must be positive.
std::vector<Frame> sisterFrames(int detail) {
    const Stretch s{1.5 / detail, 1.2 / detail};
    const int pw = 96 * detail, ph = 125 * detail;
    std::vector<Frame> frames;
    // Values follow the field order of Pose, so a field inserted there shifts them. Frames 1 and 3
    // are opposite strides; 2 and 4 are the same upright pose, lifted by 3, between them.
    const Pose walk[4] = {
        {0, 1, -1, 10, -20, 0, false, 0},
        {3, 0, 0, 0, 0, 0, false, 0},
        {0, -1, 1, -10, 20, 0, false, 0},
        {3, 0, 0, 0, 0, 0, false, 0},
    };
    for (int i = 0; i < 4; ++i)
        frames.push_back(makeFrame("sister_walk_" + std::to_string(i + 1) + ".png", pw, ph, s,
                                   [&](cairo_t* cr, double w, double h) { drawSister(cr, w, h, walk[i]); }));
    // Swings of 120 and 100 throw both hands above the shoulders, and the turn of -16 leans her to
    // the left of the picture.
    const Pose death{2, 0.6, -0.6, 120, 100, -16, true, 60};
    frames.push_back(makeFrame("sister_death.png", pw, ph, s,
                               [&](cairo_t* cr, double w, double h) { drawSister(cr, w, h, death); }));
    return frames;
}

}  // namespace assetgen
