// The grey wolf: a chibi big bad wolf walking down the path on two legs, towards the girl.

#include <cmath>

#include "Characters.h"
#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

// Builds the wolf from layered cairo shapes and returns five frames: a four-step walk and one
// dazed death pose. wolfFrames fills a Pose for each frame, and drawWolf paints it back to front,
// from shadow and tail through legs, torso and arms to the head, so later parts hide the joints of
// earlier ones. All coordinates belong to a 140 x 140 box with y growing downwards and the
// figure's midline at x = 70, so moving one part can open a gap beside its neighbours.
constexpr Rgb kFur = hex(0x8e98a6);
constexpr Rgb kFurDark = hex(0x616b7a);
constexpr Rgb kFurLight = hex(0xdfe3e8);
constexpr Rgb kEar = hex(0xb98f98);
constexpr Rgb kEye = hex(0xffcf2e);
constexpr Rgb kNose = hex(0x2d2730);
constexpr Rgb kMouth = hex(0x7a2430);

// The pose tables in wolfFrames fill these fields by position, so a field moved or inserted here
// changes what their numbers mean.
struct Pose {
    double bob = 0;    ///< body lifted by this many units
    double stepL = 0;  ///< left foot forward (+1, lower on the screen) or back (-1)
    double stepR = 0;
    // A positive swing takes either arm outwards and a negative one takes it inwards across the
    // body; at 0 the arm hangs down.
    double swingL = 0;  ///< arm swing, degrees
    double swingR = 0;
    double tail = 0;  ///< tail sway, -1..1
    double turn = 0;  ///< whole figure rotation, degrees (tumbling)
    bool dazed = false;
    double starPhase = 0;
};

// The tip moves 7 units to each side and dips by 2 at both ends of the sway: sway 1 puts it at
// (127, 56), 0 at (120, 54) and -1 at (113, 56). The root at x = 84 lies behind the torso, which
// is painted later.
void tail(cairo_t* cr, double sway) {
    // A big bushy tail sweeping up beside the body, its light tip swaying with the step.
    const double tx = 120 + sway * 7, ty = 54 + std::abs(sway) * 2;
    cairo_move_to(cr, 84, 100);
    cairo_curve_to(cr, 112, 110, 134 + sway * 4, 86, tx, ty);
    cairo_curve_to(cr, 114 + sway * 3, 70, 104, 92, 84, 112);
    cairo_close_path(cr);
    part(cr, kFur, 2.6);
    // Fluffy light tip.
    cairo_move_to(cr, tx, ty);
    cairo_curve_to(cr, tx + 9, ty + 6, tx + 9, ty + 16, tx + 5, ty + 22);
    cairo_line_to(cr, tx + 1, ty + 18);
    cairo_line_to(cr, tx - 3, ty + 22);
    cairo_curve_to(cr, tx - 6, ty + 14, tx - 6, ty + 6, tx, ty);
    cairo_close_path(cr);
    part(cr, kFurLight, 2.2);
}

// With step 1 the foot sits at y = 132 and is 8% larger; with step -1 it sits at y = 120 and is 8%
// smaller. The hip end stays at y = 104, so the leg itself stretches or shortens.
void leg(cairo_t* cr, double hipX, double step) {
    // A forward foot is nearer the viewer: lower and a little bigger.
    const double footY = 126 + step * 6, scale = 1.0 + step * 0.08;
    // The midline test spreads the feet by 2 units each: hip 58 gives foot 56, hip 82 gives foot
    // 84.
    const double footX = hipX + (hipX < 70 ? -2 : 2);
    cairo_move_to(cr, hipX - 8, 104);
    cairo_line_to(cr, footX - 7 * scale, footY - 4);
    cairo_line_to(cr, footX + 7 * scale, footY - 4);
    cairo_line_to(cr, hipX + 8, 104);
    cairo_close_path(cr);
    part(cr, kFurDark, 2.6);
    ellipsePath(cr, footX, footY, 11 * scale, 6.5 * scale);
    part(cr, kFurDark, 2.6);
    for (int i = -1; i <= 1; i += 2) {
        cairo_move_to(cr, footX + i * 3.5 * scale, footY + 1);
        cairo_line_to(cr, footX + i * 3.5 * scale, footY + 5 * scale);
    }
    setColor(cr, kInk);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// The shoulder (sx, sy) becomes the origin, so the arm turns about it and the shapes below are
// relative to it.
void arm(cairo_t* cr, double sx, double sy, double swingDeg, bool left) {
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    // A positive cairo angle turns clockwise on the screen, which moves a hanging arm to the left.
    // The right arm needs the opposite sign to move outwards for the same swing.
    cairo_rotate(cr, rad(left ? swingDeg : -swingDeg));
    const double dir = left ? -1 : 1;
    cairo_move_to(cr, -6, 0);
    cairo_curve_to(cr, -8 + dir * 3, 10, -7 + dir * 4, 18, -6 + dir * 4, 24);
    cairo_line_to(cr, 6 + dir * 4, 24);
    cairo_curve_to(cr, 7 + dir * 3, 16, 7, 8, 6, 0);
    cairo_close_path(cr);
    part(cr, kFur, 2.4);
    // Paw with three claws.
    ellipsePath(cr, dir * 4, 27, 8, 6.5);
    part(cr, kFurLight, 2.4);
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, dir * 4 + i * 3.5, 31);
        cairo_line_to(cr, dir * 4 + i * 3.8, 35);
    }
    setColor(cr, kInk);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void torso(cairo_t* cr) {
    cairo_move_to(cr, 50, 80);
    cairo_curve_to(cr, 42, 92, 44, 112, 58, 114);
    cairo_line_to(cr, 82, 114);
    cairo_curve_to(cr, 96, 112, 98, 92, 90, 80);
    cairo_close_path(cr);
    part(cr, kFur, 2.8);
    // Light belly.
    ellipsePath(cr, 70, 99, 13, 13);
    shadeFill(cr, kFurLight, 0.2, 0.12);
    // The path is emptied so that the belly ellipse cannot become part of the collar fill.
    cairo_new_path(cr);
    // Fur tufts at the collar.
    cairo_move_to(cr, 54, 80);
    // Odd points drop to y = 86 and even ones stay at 80, which makes three downward tufts between
    // x = 54 and 85.8.
    for (int i = 0; i <= 6; ++i) cairo_line_to(cr, 54 + i * 5.3, 80 + (i % 2 == 0 ? 0 : 6));
    cairo_line_to(cr, 86, 80);
    cairo_close_path(cr);
    flat(cr, kFurLight);
}

void head(cairo_t* cr, const Pose& p) {
    // Cheek tufts behind the head.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 70 + side * 30, 38);
        cairo_line_to(cr, 70 + side * 50, 46);
        cairo_line_to(cr, 70 + side * 40, 52);
        cairo_line_to(cr, 70 + side * 52, 60);
        cairo_line_to(cr, 70 + side * 38, 64);
        cairo_line_to(cr, 70 + side * 44, 72);
        cairo_line_to(cr, 70 + side * 26, 72);
        cairo_close_path(cr);
        part(cr, kFurLight, 2.4);
    }
    // Ears.
    for (int side = -1; side <= 1; side += 2) {
        // The ears come before the skull, whose fill then covers their inner ends.
        cairo_move_to(cr, 70 + side * 14, 24);
        cairo_curve_to(cr, 70 + side * 18, 12, 70 + side * 26, 4, 70 + side * 34, 2);
        cairo_curve_to(cr, 70 + side * 38, 12, 70 + side * 38, 24, 70 + side * 34, 34);
        cairo_close_path(cr);
        part(cr, kFurDark, 2.6);
        cairo_move_to(cr, 70 + side * 19, 24);
        cairo_curve_to(cr, 70 + side * 22, 16, 70 + side * 27, 10, 70 + side * 32, 8);
        cairo_curve_to(cr, 70 + side * 33, 16, 70 + side * 33, 24, 70 + side * 31, 30);
        cairo_close_path(cr);
        flat(cr, kEar);
    }
    // Skull.
    cairo_move_to(cr, 70, 14);
    cairo_curve_to(cr, 96, 14, 106, 34, 102, 52);
    cairo_curve_to(cr, 98, 72, 84, 80, 70, 80);
    cairo_curve_to(cr, 56, 80, 42, 72, 38, 52);
    cairo_curve_to(cr, 34, 34, 44, 14, 70, 14);
    cairo_close_path(cr);
    part(cr, kFur, 2.8);
    // Darker brow band over the eyes.
    cairo_move_to(cr, 48, 30);
    cairo_curve_to(cr, 60, 22, 80, 22, 92, 30);
    cairo_curve_to(cr, 84, 34, 76, 36, 70, 42);
    cairo_curve_to(cr, 64, 36, 56, 34, 48, 30);
    cairo_close_path(cr);
    flat(cr, kFurDark, 0.55);
    // Muzzle.
    cairo_move_to(cr, 70, 50);
    cairo_curve_to(cr, 84, 50, 92, 60, 90, 68);
    cairo_curve_to(cr, 88, 76, 78, 79, 70, 79);
    cairo_curve_to(cr, 62, 79, 52, 76, 50, 68);
    cairo_curve_to(cr, 48, 60, 56, 50, 70, 50);
    cairo_close_path(cr);
    part(cr, kFurLight, 2.4);
    if (p.dazed) {
        spiralEye(cr, 56, 46, 8, 2.0);
        spiralEye(cr, 84, 46, 8, 2.0);
        // Both eye rings go into one path and are inked together.
        ellipsePath(cr, 56, 46, 9.2, 9.2);
        ellipsePath(cr, 84, 46, 9.2, 9.2);
        inkStroke(cr, 2.0);
        // Tongue lolling out.
        cairo_move_to(cr, 62, 68);
        cairo_curve_to(cr, 66, 74, 74, 74, 78, 68);
        inkStroke(cr, 2.2);
        // The tongue starts at y = 71, just above the lowest part of the mouth line, so its fill
        // hides the line where it hangs out.
        cairo_move_to(cr, 70, 71);
        cairo_curve_to(cr, 64, 80, 70, 88, 76, 84);
        cairo_curve_to(cr, 80, 80, 76, 74, 74, 71);
        cairo_close_path(cr);
        part(cr, hex(0xf07a8a), 2.0);
    } else {
        eye(cr, 56, 46, 8.5, 9, kEye, 0.1, 0.35, 0.28, kFurDark, 2.0);
        eye(cr, 84, 46, 8.5, 9, kEye, -0.1, 0.35, 0.28, kFurDark, 2.0);
        // Angry brows slanting down to the nose.
        brow(cr, 45, 33, 63, 40, 4.2, kInk);
        brow(cr, 95, 33, 77, 40, 4.2, kInk);
        // Toothy grin.
        cairo_move_to(cr, 56, 66);
        cairo_curve_to(cr, 62, 76, 78, 76, 84, 66);
        cairo_curve_to(cr, 76, 70, 64, 70, 56, 66);
        cairo_close_path(cr);
        part(cr, kMouth, 2.0);
        // Each fang hangs from the upper lip to y = 74, slightly past the lower lip, whose lowest
        // point is at 73.5.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, 70 + side * 9, 68.5);
            cairo_line_to(cr, 70 + side * 7, 74);
            cairo_line_to(cr, 70 + side * 5, 69.5);
            cairo_close_path(cr);
            setColor(cr, kWhite);
            // The fill keeps the path because the outline below still needs it.
            cairo_fill_preserve(cr);
            inkStroke(cr, 1.2);
        }
    }
    // Nose.
    cairo_move_to(cr, 62, 56);
    cairo_curve_to(cr, 64, 51, 76, 51, 78, 56);
    cairo_curve_to(cr, 77, 60, 73, 62, 70, 62);
    cairo_curve_to(cr, 67, 62, 63, 60, 62, 56);
    cairo_close_path(cr);
    part(cr, kNose, 1.8);
    ellipsePath(cr, 67, 55, 2.5, 1.4);
    flat(cr, kWhite, 0.7);
}

void drawWolf(cairo_t* cr, double w, double h, const Pose& p) {
    cairo_save(cr);
    // The drawing is laid out in a 140 x 140 box; fit it to the frame.
    cairo_scale(cr, w / 140.0, h / 140.0);
    // The shadow is drawn before the rotation, so it stays level on the ground while the figure
    // tumbles.
    groundShadow(cr, 70, 130, 34, 7, p.dazed ? 0.12 : 0.3);
    // These three calls turn the figure about (70, 80), where head and torso meet, instead of
    // about the corner of the frame.
    cairo_translate(cr, 70, 80);
    cairo_rotate(cr, rad(p.turn));
    cairo_translate(cr, -70, -80);
    tail(cr, p.tail);
    // The back foot first, so the forward one overlaps it.
    if (p.stepL >= p.stepR) {
        leg(cr, 82, p.stepR);
        leg(cr, 58, p.stepL);
    } else {
        leg(cr, 58, p.stepL);
        leg(cr, 82, p.stepR);
    }
    // Only torso, arms, head and stars are lifted, while the feet stay planted. The legs begin at
    // y = 104 and the torso ends at 114, so a lift of 3 still leaves them overlapping by 7; a lift
    // near 10 would use that up.
    cairo_translate(cr, 0, -p.bob);
    torso(cr);
    arm(cr, 48, 84, p.swingL, true);
    arm(cr, 92, 84, p.swingR, false);
    head(cr, p);
    if (p.dazed) dazedStars(cr, 70, 12, 30, 8, p.starPhase, 7);
    cairo_restore(cr);
}

}  // namespace

std::vector<Frame> wolfFrames(int detail) {
    // The factors cancel detail, so the shown size stays the same: detail 2 gives 256 x 280
    // pixels, stretched by 0.55 and 0.5 to 140.8 x 140. detail must be at least 1.
    const Stretch s{1.1 / detail, 1.0 / detail};
    const int pw = 128 * detail, ph = 140 * detail;
    std::vector<Frame> frames;
    // Frames 1 and 3 swap the leading foot, the arm swings and the tail side; 2 and 4 are the same
    // passing pose with level feet and the body raised by 3.
    const Pose walk[4] = {
        {0, 1, -1, 22, -18, -1, 0, false, 0},
        {3, 0, 0, 0, 0, 0, 0, false, 0},
        {0, -1, 1, -18, 22, 1, 0, false, 0},
        {3, 0, 0, 0, 0, 0, 0, false, 0},
    };
    for (int i = 0; i < 4; ++i)
        frames.push_back(makeFrame("wolf_walk_" + std::to_string(i + 1) + ".png", pw, ph, s,
                                   [&](cairo_t* cr, double w, double h) { drawWolf(cr, w, h, walk[i]); }));
    // Swings of 120 and 110 degrees throw the paws above the shoulders, and the turn of -24 tips
    // the figure to the left.
    const Pose death{2, 0.7, -0.6, 120, 110, 0.8, -24, true, 30};
    frames.push_back(makeFrame("wolf_death.png", pw, ph, s,
                               [&](cairo_t* cr, double w, double h) { drawWolf(cr, w, h, death); }));
    return frames;
}

}  // namespace assetgen
