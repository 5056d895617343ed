// The orange fox: a sly, slim chibi fox with a big white-tipped tail. It survives its first hit,
// so it has two hurt frames besides its walk and its fall.

#include <cmath>

#include "Characters.h"
#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

constexpr Rgb kFur = hex(0xec7a2c);
constexpr Rgb kFurDark = hex(0xc0561b);
constexpr Rgb kWhiteFur = hex(0xfff1e0);
// Besides the socks and paws, this colours the nose and the ear tips.
constexpr Rgb kSock = hex(0x3a2318);
constexpr Rgb kEye = hex(0x7fcf4a);

// The choice reaches beyond the eyes and mouth: Wince and Out lay the ears back, Dizzy and Out add
// circling stars, and Out also changes the ground shadow.
enum class Face { Sly, Wince, Dizzy, Out };

// The defaults give a fox standing still. Steps run from -1 (foot up and smaller) to 1 (foot down
// and larger), swings and turn are in degrees, and bob is in units upwards.
struct Pose {
    double bob = 0;
    double stepL = 0, stepR = 0;
    double swingL = 0, swingR = 0;
    double tail = 0;
    double turn = 0;
    double lean = 0;  ///< head pushed back (hurt), units
    Face face = Face::Sly;
    double starPhase = 0;
    bool impact = false;
};

// The root stays put while the tip moves 8 units for each unit of sway, from x = 116 at -1 to 132
// at 1. The curve's control points move less, so the tail bends instead of sliding.
void tail(cairo_t* cr, double sway) {
    const double tx = 124 + sway * 8, ty = 50;
    cairo_move_to(cr, 82, 104);
    cairo_curve_to(cr, 118, 116, 142 + sway * 3, 90, tx, ty);
    cairo_curve_to(cr, 112 + sway * 4, 58, 100, 88, 80, 114);
    cairo_close_path(cr);
    part(cr, kFur, 2.6);
    // The white tip.
    cairo_move_to(cr, tx, ty);
    cairo_curve_to(cr, tx + 10, ty + 6, tx + 11, ty + 16, tx + 8, ty + 24);
    cairo_curve_to(cr, tx + 2, ty + 20, tx - 6, ty + 20, tx - 9, ty + 22);
    cairo_curve_to(cr, tx - 10, ty + 12, tx - 6, ty + 4, tx, ty);
    cairo_close_path(cr);
    part(cr, kWhiteFur, 2.2);
}

// Depth is suggested by height and size: step 1 puts the foot at y = 133 and 8% larger, step -1 at
// y = 121 and 8% smaller. The hip stays at y = 102, where the torso drawn later covers the joint.
void leg(cairo_t* cr, double hipX, double step) {
    const double footY = 127 + step * 6, scale = 1.0 + step * 0.08;
    // Feet stand 2 units further out than their hips; 72 is the middle of the figure.
    const double footX = hipX + (hipX < 72 ? -2 : 2);
    cairo_move_to(cr, hipX - 6, 102);
    cairo_line_to(cr, footX - 5.5 * scale, footY - 4);
    cairo_line_to(cr, footX + 5.5 * scale, footY - 4);
    cairo_line_to(cr, hipX + 6, 102);
    cairo_close_path(cr);
    part(cr, kFur, 2.4);
    // Black sock and paw.
    cairo_move_to(cr, footX - 5.5 * scale, footY - 12);
    cairo_line_to(cr, footX + 5.5 * scale, footY - 12);
    cairo_line_to(cr, footX + 6 * scale, footY - 2);
    cairo_line_to(cr, footX - 6 * scale, footY - 2);
    cairo_close_path(cr);
    part(cr, kSock, 2.0);
    ellipsePath(cr, footX, footY, 9.5 * scale, 5.5 * scale);
    part(cr, kSock, 2.2);
}

// Draws the arm hanging from the origin, which is moved to the shoulder first so that the rotation
// pivots there.
void arm(cairo_t* cr, double sx, double sy, double swingDeg, bool left) {
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    // The sign is flipped for the right arm so that a positive swing lifts either arm outwards: 60
    // on both spreads them alike, while opposite signs carry both to the same side, as in the
    // walk.
    cairo_rotate(cr, rad(left ? swingDeg : -swingDeg));
    const double dir = left ? -1 : 1;
    cairo_move_to(cr, -5, 0);
    cairo_curve_to(cr, -7 + dir * 3, 9, -6 + dir * 3, 16, -5 + dir * 3, 21);
    cairo_line_to(cr, 5 + dir * 3, 21);
    cairo_curve_to(cr, 6 + dir * 3, 14, 6, 7, 5, 0);
    cairo_close_path(cr);
    part(cr, kFur, 2.2);
    ellipsePath(cr, dir * 3, 23, 6.5, 5.5);
    part(cr, kSock, 2.2);
    cairo_restore(cr);
}

void torso(cairo_t* cr) {
    cairo_move_to(cr, 56, 78);
    cairo_curve_to(cr, 46, 90, 48, 108, 60, 110);
    cairo_line_to(cr, 84, 110);
    cairo_curve_to(cr, 96, 108, 98, 90, 88, 78);
    cairo_close_path(cr);
    part(cr, kFur, 2.6);
    // White chest ruff.
    cairo_move_to(cr, 60, 78);
    cairo_curve_to(cr, 60, 92, 66, 102, 72, 104);
    cairo_curve_to(cr, 78, 102, 84, 92, 84, 78);
    cairo_close_path(cr);
    shadeFill(cr, kWhiteFur, 0.2, 0.1);
    // Drops the ruff's path without stroking it, so it gets no ink line and cannot leak into the
    // next shape.
    cairo_new_path(cr);
}

// Works in the head's coordinates, so it has to be called inside head, after the lean is applied;
// the features then move with the skull.
void face(cairo_t* cr, const Pose& p) {
    switch (p.face) {
        case Face::Sly:
            eye(cr, 58, 48, 8, 8, kEye, 0.45, 0.2, 0.42, kFurDark, 2.0);
            eye(cr, 86, 48, 8, 8, kEye, 0.45, 0.2, 0.42, kFurDark, 2.0);
            brow(cr, 48, 38, 64, 42, 3.6, kInk);
            brow(cr, 96, 38, 80, 42, 3.6, kInk);
            // A crooked smirk.
            cairo_move_to(cr, 64, 70);
            cairo_curve_to(cr, 70, 74, 78, 73, 82, 67);
            inkStroke(cr, 2.4);
            break;
        case Face::Wince:
            // Eyes squeezed shut: > <
            for (int side = -1; side <= 1; side += 2) {
                const double cx = 72 + side * 14;
                cairo_move_to(cr, cx - side * 7, 42);
                cairo_line_to(cr, cx + side * 5, 48);
                cairo_line_to(cr, cx - side * 7, 54);
            }
            inkStroke(cr, 3.2);
            ellipsePath(cr, 72, 71, 6, 5);
            part(cr, hex(0x7a2430), 2.0);
            break;
        case Face::Dizzy:
            spiralEye(cr, 58, 48, 7.5, 1.9);
            spiralEye(cr, 86, 48, 7.5, 1.9);
            ellipsePath(cr, 58, 48, 8.6, 8.6);
            ellipsePath(cr, 86, 48, 8.6, 8.6);
            inkStroke(cr, 2.0);
            cairo_move_to(cr, 64, 71);
            cairo_curve_to(cr, 68, 67, 72, 75, 76, 71);
            cairo_curve_to(cr, 78, 69, 80, 70, 82, 72);
            inkStroke(cr, 2.2);
            break;
        case Face::Out:
            crossEye(cr, 58, 48, 6, 3.2);
            crossEye(cr, 86, 48, 6, 3.2);
            cairo_move_to(cr, 64, 70);
            cairo_curve_to(cr, 70, 66, 76, 66, 82, 70);
            inkStroke(cr, 2.4);
            // The tongue comes after the mouth line and starts on it, so it covers the stretch of
            // line it hangs from.
            cairo_move_to(cr, 74, 70);
            cairo_curve_to(cr, 72, 78, 78, 82, 81, 77);
            cairo_curve_to(cr, 82, 74, 80, 71, 79, 69);
            cairo_close_path(cr);
            part(cr, hex(0xf07a8a), 1.8);
            break;
    }
}

// The ears come first so that the skull hides their bases, and the face comes last, on top of the
// white cheeks.
void head(cairo_t* cr, const Pose& p) {
    cairo_save(cr);
    cairo_translate(cr, 0, -p.lean);
    // Ears: tall, pointed, black-tipped.
    for (int side = -1; side <= 1; side += 2) {
        // Laying the ears back moves each tip 8 units outwards and 8 down, from (108, 0) to (116,
        // 8) on the right. The dark tip uses the same offset to stay on the point.
        const double back = p.face == Face::Wince || p.face == Face::Out ? 8 : 0;
        cairo_move_to(cr, 72 + side * 10, 26);
        cairo_curve_to(cr, 72 + side * 16, 12, 72 + side * (26 + back), 2 + back, 72 + side * (36 + back),
                       0 + back);
        cairo_curve_to(cr, 72 + side * 40, 14, 72 + side * 38, 26, 72 + side * 32, 36);
        cairo_close_path(cr);
        part(cr, kFur, 2.5);
        cairo_move_to(cr, 72 + side * (30 + back * 0.8), 4 + back);
        cairo_line_to(cr, 72 + side * (36 + back), 0 + back);
        cairo_line_to(cr, 72 + side * 38.5, 12);
        cairo_close_path(cr);
        flat(cr, kSock);
        cairo_move_to(cr, 72 + side * 16, 26);
        cairo_curve_to(cr, 72 + side * 20, 18, 72 + side * 26, 12, 72 + side * 31, 10);
        cairo_curve_to(cr, 72 + side * 33, 18, 72 + side * 32, 26, 72 + side * 29, 31);
        cairo_close_path(cr);
        flat(cr, kWhiteFur, 0.9);
    }
    // Head: wide at the cheeks, tapering to a pointed snout.
    cairo_move_to(cr, 72, 20);
    cairo_curve_to(cr, 94, 20, 104, 34, 106, 50);
    cairo_curve_to(cr, 108, 60, 96, 66, 86, 70);
    cairo_curve_to(cr, 80, 74, 76, 80, 72, 80);
    cairo_curve_to(cr, 68, 80, 64, 74, 58, 70);
    cairo_curve_to(cr, 48, 66, 36, 60, 38, 50);
    cairo_curve_to(cr, 40, 34, 50, 20, 72, 20);
    cairo_close_path(cr);
    part(cr, kFur, 2.7);
    // White cheeks and snout.
    cairo_move_to(cr, 40, 54);
    cairo_curve_to(cr, 52, 54, 62, 58, 72, 60);
    cairo_curve_to(cr, 82, 58, 92, 54, 104, 54);
    cairo_curve_to(cr, 100, 62, 90, 66, 84, 70);
    cairo_curve_to(cr, 80, 74, 76, 79, 72, 79);
    cairo_curve_to(cr, 68, 79, 64, 74, 60, 70);
    cairo_curve_to(cr, 54, 66, 44, 62, 40, 54);
    cairo_close_path(cr);
    shadeFill(cr, kWhiteFur, 0.15, 0.12);
    cairo_new_path(cr);
    // Nose at the tip of the snout.
    ellipsePath(cr, 72, 63, 5.5, 4);
    part(cr, kSock, 1.8);
    face(cr, p);
    cairo_restore(cr);
}

// Draws the fox from back to front in a box of 144 x 140 units, scaled to the given w and h. The
// outer save and restore undo every shift and turn made on the way.
void drawFox(cairo_t* cr, double w, double h, const Pose& p) {
    cairo_save(cr);
    cairo_scale(cr, w / 144.0, h / 140.0);
    // Drawn before the turn, so the shadow stays level on the ground while the body tips over.
    groundShadow(cr, 72, 131, 32, 7, p.face == Face::Out ? 0.12 : 0.3);
    // These three calls turn the figure about (72, 80), near its middle, instead of the top left
    // corner. Positive angles are clockwise, as y points down.
    cairo_translate(cr, 72, 80);
    cairo_rotate(cr, rad(p.turn));
    cairo_translate(cr, -72, -80);
    tail(cr, p.tail);
    // The foot with the larger step is nearer, so its leg is drawn last and overlaps the other; on
    // a tie the left one is in front.
    if (p.stepL >= p.stepR) {
        leg(cr, 84, p.stepR);
        leg(cr, 60, p.stepL);
    } else {
        leg(cr, 60, p.stepL);
        leg(cr, 84, p.stepR);
    }
    // Placed after the tail and legs so that they keep their place while the body rises. The torso
    // reaches down to y = 110, so even the walk's lift of 3 leaves the hips at 102 covered.
    cairo_translate(cr, 0, -p.bob);
    torso(cr);
    arm(cr, 54, 82, p.swingL, true);
    arm(cr, 90, 82, p.swingR, false);
    head(cr, p);
    if (p.impact) {
        starPath(cr, 108, 22, 14, 6, 7, 10);
        shadeFill(cr, hex(0xffe066), 0.4, 0.1);
        inkStroke(cr, 2.0);
    }
    if (p.face == Face::Dizzy || p.face == Face::Out) dazedStars(cr, 72, 14, 28, 7, p.starPhase, 6.5);
    cairo_restore(cr);
}

}  // namespace

std::vector<Frame> foxFrames(int detail) {
    // Stretch and pixel count change inversely, so the size on the screen stays 144 x 140.8 units:
    // 80 x 88 pixels at detail 1, 160 x 176 at detail 2. A detail of 0 would divide by zero.
    const Stretch s{1.8 / detail, 1.6 / detail};
    const int pw = 80 * detail, ph = 88 * detail;
    std::vector<Frame> frames;
    for (int i = 0; i < 6; ++i) {
        // Six steps of 60 degrees make one full cycle, so the last frame leads back into the
        // first. At 0 degrees the feet are level and the body is highest, at 3; at 60 the left
        // step is 0.87, the left swing about -19 and the bob 1.5.
        const double t = rad(i * 60.0);
        Pose p;
        p.stepL = std::sin(t);
        p.stepR = -std::sin(t);
        p.bob = 3 * std::abs(std::cos(t));
        p.swingL = -22 * std::sin(t);
        p.swingR = 22 * std::sin(t);
        p.tail = std::sin(t);
        // Capturing the pose by reference is enough, because a Frame stores the finished picture
        // and not the drawing function.
        frames.push_back(makeFrame("fox_walk_" + std::to_string(i + 1) + ".png", pw, ph, s,
                                   [&](cairo_t* cr, double w, double h) { drawFox(cr, w, h, p); }));
    }
    Pose hurt1;
    hurt1.face = Face::Wince;
    hurt1.lean = 5;
    hurt1.swingL = 60, hurt1.swingR = 60;
    hurt1.tail = -1;
    hurt1.turn = 6;
    hurt1.impact = true;
    Pose hurt2;
    hurt2.face = Face::Dizzy;
    hurt2.lean = 2;
    hurt2.bob = 2;
    hurt2.swingL = 30, hurt2.swingR = 20;
    hurt2.tail = 0.5;
    hurt2.turn = -5;
    hurt2.starPhase = 20;
    frames.push_back(makeFrame("fox_hurt_1.png", pw, ph, s,
                               [&](cairo_t* cr, double w, double h) { drawFox(cr, w, h, hurt1); }));
    frames.push_back(makeFrame("fox_hurt_2.png", pw, ph, s,
                               [&](cairo_t* cr, double w, double h) { drawFox(cr, w, h, hurt2); }));
    // Swings above 90 degrees throw the hands higher than the shoulders, and the uneven steps put
    // the feet at about y = 132 and 123 before the whole figure is tipped 24 degrees clockwise.
    Pose death;
    death.face = Face::Out;
    death.swingL = 120, death.swingR = 110;
    death.stepL = 0.8, death.stepR = -0.6;
    death.tail = 1;
    death.turn = 24;
    death.starPhase = 50;
    frames.push_back(makeFrame("fox_death.png", pw, ph, s,
                               [&](cairo_t* cr, double w, double h) { drawFox(cr, w, h, death); }));
    return frames;
}

}  // namespace assetgen
