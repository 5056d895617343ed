// The girl in the red hood. She walks up the path away from us, so her walk is seen from
// behind: hood, cape, braids and basket. She turns to face us for the win pose.

#include <cmath>
#include <tuple>

#include "Characters.h"
#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

constexpr Rgb kRed = hex(0xd9362c);
constexpr Rgb kRedDark = hex(0xa82420);
constexpr Rgb kRedLight = hex(0xf0584a);
constexpr Rgb kSkirt = hex(0x2f528f);
constexpr Rgb kFrill = hex(0xf7f1e6);
constexpr Rgb kStocking = hex(0xf4eee4);
constexpr Rgb kShoe = hex(0x4a2a1e);
constexpr Rgb kHair = hex(0xf2b84b);
constexpr Rgb kSkin = hex(0xffd6b3);
constexpr Rgb kWicker = hex(0xc68a4a);

// One frame's settings for drawBack. The defaults describe her standing upright with both feet
// level, so redhoodFrames sets just the fields in which a frame differs from that.
struct Pose {
    // Lifts the body above planted feet. drawBack applies it after the legs are drawn, so a bob of
    // 3 raises skirt, cape and hood by 3 while the shoes stay on the ground.
    double bob = 0;
    double stepL = 0, stepR = 0;  ///< +1: that foot forward (further up the path), -1: back
    double sway = 0;              ///< cape hem and basket swing, -1..1
    double turn = 0;              ///< degrees
    double squash = 1;            ///< vertical squash of the body (a flinch)
    bool flash = false;           ///< white hit flash around her
    bool stars = false;
    double starPhase = 0;
    double hop = 0;
};

// The stocking starts at y 170 and ends 4 above the shoe's centre, so stepping forward shortens
// it. Step 1 gives footY 204, a stocking 30 high and a shoe with radii 9 and 6.3; step 0 or -1
// keeps footY at 214, a stocking of 40 and the full 10 by 7.
void leg(cairo_t* cr, double hipX, double step) {
    // Seen from behind: the forward foot is further away (higher, smaller); the back foot is
    // lifted at the heel, showing its sole.
    const double footY = 214 - std::max(0.0, step) * 10, scale = 1.0 - std::max(0.0, step) * 0.1;
    // The win pose passes -0.2, which does not cross this limit, so its shoes lie flat; the -1 of
    // a walking step does and shows the sole.
    const bool lifted = step < -0.5;
    roundedRectPath(cr, hipX - 6, 170, 12, footY - 170 - 4, 5);
    part(cr, kStocking, 2.4);
    ellipsePath(cr, hipX, footY, 10 * scale, 7 * scale);
    part(cr, kShoe, 2.4);
    if (lifted) {
        ellipsePath(cr, hipX, footY + 1.5, 6.5, 4);
        flat(cr, hex(0x8a6048));
    }
}

// The origin moves to (120, 104) before the rotation, so the basket swings about a point just
// above the top of its handle, by up to 6 degrees at sway 1. To place the basket elsewhere,
// translate before the call, as drawWin does.
void basket(cairo_t* cr, double sway) {
    cairo_save(cr);
    cairo_translate(cr, 120, 104);
    cairo_rotate(cr, rad(sway * 6));
    // Handle.
    cairo_move_to(cr, -15, 20);
    cairo_curve_to(cr, -14, -4, 14, -4, 15, 20);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 6);
    // Keeping the path allows a second, narrower stroke over the first: 3.4 of wicker on 6 of ink
    // leaves an ink edge of 1.3 on both sides. The sleeves are outlined in the same way, with 7 on
    // 11.
    cairo_stroke_preserve(cr);
    setColor(cr, kWicker);
    cairo_set_line_width(cr, 3.4);
    cairo_stroke(cr);
    // Checked cloth peeking out.
    cairo_move_to(cr, -16, 20);
    // The cloth is drawn before the basket's body, whose rim lies on the same y of 20 and covers
    // the cloth's lower edge.
    cairo_curve_to(cr, -10, 12, 10, 12, 16, 20);
    cairo_close_path(cr);
    part(cr, kCream, 1.8);
    for (int i = -1; i <= 1; i += 2) {
        roundedRectPath(cr, i * 6 - 3, 14.5, 6, 5, 1);
        flat(cr, kRed);
    }
    // Body of the basket with weave lines.
    cairo_move_to(cr, -19, 20);
    cairo_line_to(cr, 19, 20);
    cairo_line_to(cr, 15, 40);
    cairo_curve_to(cr, 8, 43, -8, 43, -15, 40);
    cairo_close_path(cr);
    part(cr, kWicker, 2.4);
    for (int i = 0; i < 3; ++i) {
        // The lines shorten with the tapering sides: they reach 18, 16.7 and 15.4 from the middle.
        // All three collect in one path and are stroked together after the loop.
        cairo_move_to(cr, -18 + i * 1.3, 26 + i * 5);
        cairo_line_to(cr, 18 - i * 1.3, 26 + i * 5);
    }
    setColor(cr, darken(kWicker, 0.3));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void braids(cairo_t* cr, double sway) {
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 4; ++i) {
            // The swing grows with i, so the braid hangs from the hood instead of sliding
            // sideways: at sway 1 the top bead stays where it is, the fourth moves by 2.4 and the
            // ribbon below it by 3.
            const double x = 75 + side * (34 + i * 1.5) + sway * i * 0.8;
            ellipsePath(cr, x, 72 + i * 9, 6.2 - i * 0.5, 6);
            part(cr, kHair, 2.0);
        }
        cairo_move_to(cr, 75 + side * 39 + sway * 3, 104);
        cairo_line_to(cr, 75 + side * 41 + sway * 3, 112);
        setColor(cr, kRed);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

void cape(cairo_t* cr, double sway) {
    // Only the lower points carry s. The shoulders stay fixed at x 52 and 98 while the hem moves
    // by up to 5, so the cloth swings without leaving her back.
    const double hem = 172, s = sway * 5;
    cairo_move_to(cr, 52, 62);
    cairo_curve_to(cr, 40, 100, 28 + s, 140, 20 + s, hem - 6);
    cairo_curve_to(cr, 46 + s, hem + 6, 104 + s, hem + 6, 130 + s, hem - 6);
    cairo_curve_to(cr, 122 + s, 140, 110, 100, 98, 62);
    cairo_close_path(cr);
    part(cr, kRed, 2.8);
    // Folds.
    for (double fx : {52.0, 75.0, 98.0}) {
        // The folds fan out from the neck. The one for fx 52 starts near x 67 and ends near 44
        // plus s, while the middle one runs straight down at sway 0. The parts of s grow towards
        // the hem to match the cape's own bend.
        cairo_move_to(cr, 75 + (fx - 75) * 0.35, 78);
        cairo_curve_to(cr, fx + s * 0.3, 110, fx + s * 0.6, 140, fx + (fx - 75) * 0.35 + s, hem + 1);
    }
    setColor(cr, kRedDark);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
}

void hoodBack(cairo_t* cr) {
    // The hood from behind: a rounded cowl with its point at the top.
    cairo_move_to(cr, 75, 6);
    cairo_curve_to(cr, 86, 10, 118, 26, 118, 56);
    cairo_curve_to(cr, 118, 76, 100, 86, 75, 86);
    cairo_curve_to(cr, 50, 86, 32, 76, 32, 56);
    cairo_curve_to(cr, 32, 30, 62, 12, 75, 6);
    cairo_close_path(cr);
    part(cr, kRed, 2.8);
    // The seam down the back and a soft fold.
    cairo_move_to(cr, 75, 10);
    cairo_curve_to(cr, 78, 30, 76, 60, 75, 84);
    setColor(cr, kRedDark);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_move_to(cr, 44, 46);
    cairo_curve_to(cr, 50, 40, 58, 36, 64, 34);
    setColor(cr, kRedLight, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void skirt(cairo_t* cr, double sway) {
    // As with the cape, the top edge ignores the swing: the waist stays at x 40 to 110 and the hem
    // moves by up to 3. drawWin passes 0 for a skirt at rest.
    const double s = sway * 3;
    cairo_move_to(cr, 40, 150);
    cairo_line_to(cr, 110, 150);
    cairo_curve_to(cr, 116 + s, 166, 118 + s, 176, 116 + s, 184);
    cairo_curve_to(cr, 90 + s, 190, 60 + s, 190, 34 + s, 184);
    cairo_curve_to(cr, 32 + s, 176, 34 + s, 166, 40, 150);
    cairo_close_path(cr);
    part(cr, kSkirt, 2.6);
    // White petticoat frill.
    cairo_move_to(cr, 34 + s, 184);
    for (int i = 0; i <= 8; ++i) {
        const double x = 34 + s + i * 10.25;
        cairo_curve_to(cr, x + 2, 192, x + 8, 192, x + 10.25, 185);
    }
    cairo_curve_to(cr, 100 + s, 188, 50 + s, 188, 34 + s, 184);
    cairo_close_path(cr);
    part(cr, kFrill, 2.0);
}

void drawBack(cairo_t* cr, double w, double h, const Pose& p) {
    // All coordinates below are on a grid of 150 by 227, which this scale fits to whatever w and h
    // come in. The ground shadow is drawn before the other transforms, so it neither tilts nor
    // squashes with her.
    cairo_save(cr);
    cairo_scale(cr, w / 150.0, h / 227.0);
    groundShadow(cr, 75, 218, 40, 8, 0.32);
    // Turn and squash work about (75, 218), the ground between her feet. With squash 0.9 a point
    // at y 118, which is 100 above the ground, comes down to 128, while the ground line itself
    // stays put.
    cairo_translate(cr, 75, 218);
    cairo_rotate(cr, rad(p.turn));
    cairo_scale(cr, 1, p.squash);
    cairo_translate(cr, -75, -218 - p.hop);
    if (p.flash) glow(cr, 75, 110, 105, hex(0xffffff), 0.75);
    // The forward (further) foot first, so the nearer one overlaps it.
    if (p.stepL >= p.stepR) {
        leg(cr, 64, p.stepL);
        leg(cr, 86, p.stepR);
    } else {
        leg(cr, 86, p.stepR);
        leg(cr, 64, p.stepL);
    }
    cairo_translate(cr, 0, -p.bob);
    skirt(cr, p.sway);
    // Her left hand swinging out from under the cape.
    ellipsePath(cr, 26 - p.sway * 3, 142 + p.sway * 2, 7, 6.5);
    part(cr, kSkin, 2.2);
    // From here on, order is depth: the braids lie under the cape, the arm and basket over it, and
    // the hood comes last.
    braids(cr, p.sway);
    cape(cr, p.sway);
    // Right arm in a white sleeve holding the basket.
    cairo_move_to(cr, 104, 84);
    cairo_curve_to(cr, 116, 92, 122, 100, 122, 110);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 11);
    cairo_stroke_preserve(cr);
    setColor(cr, kFrill);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    basket(cr, p.sway);
    // The hood reaches down to y 86 in the middle and so hides the cape's flat top edge at y 62.
    // Drawn earlier, it would leave that edge in view.
    hoodBack(cr);
    // Drawn inside the turn, squash and bob, so the stars stay with the tip of the hood when she
    // reels.
    if (p.stars) dazedStars(cr, 75, 10, 34, 8, p.starPhase, 8);
    cairo_restore(cr);
}

/// The win pose: she turns round, basket held high, beaming.
void drawWin(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_scale(cr, w / 150.0, h / 227.0);
    groundShadow(cr, 75, 218, 40, 8, 0.3);
    // Sparkles of joy.
    for (auto [x, y, r] : {std::tuple{18.0, 40.0, 9.0}, std::tuple{134.0, 30.0, 7.0},
                           std::tuple{140.0, 120.0, 6.0}, std::tuple{12.0, 128.0, 6.0}}) {
        starPath(cr, x, y, r, r * 0.35, 4, 0);
        shadeFill(cr, hex(0xffe066), 0.5, 0.1);
        inkStroke(cr, 1.6);
    }
    // The figure is built from back to front: legs, spread cape, skirt, blouse, hood, braids,
    // face, then the arms. Moving a block changes what covers what.
    leg(cr, 64, -0.2);
    leg(cr, 86, -0.2);
    // Cape behind her, spread open.
    cairo_move_to(cr, 52, 70);
    cairo_curve_to(cr, 36, 110, 24, 150, 18, 176);
    cairo_curve_to(cr, 50, 186, 100, 186, 132, 176);
    cairo_curve_to(cr, 126, 150, 114, 110, 98, 70);
    cairo_close_path(cr);
    part(cr, kRedDark, 2.8);
    skirt(cr, 0);
    // Blouse and laced bodice.
    cairo_move_to(cr, 56, 92);
    cairo_curve_to(cr, 54, 120, 50, 140, 46, 152);
    cairo_line_to(cr, 104, 152);
    cairo_curve_to(cr, 100, 140, 96, 120, 94, 92);
    cairo_close_path(cr);
    part(cr, kFrill, 2.4);
    cairo_move_to(cr, 60, 118);
    cairo_line_to(cr, 90, 118);
    cairo_line_to(cr, 94, 152);
    cairo_line_to(cr, 56, 152);
    cairo_close_path(cr);
    part(cr, hex(0x3a3a4a), 2.2);
    for (int i = 0; i < 3; ++i) {
        ellipsePath(cr, 75, 126 + i * 9, 2.4, 2.4);
        part(cr, hex(0xf1c44a), 1.2);
    }
    // Hood framing the face.
    cairo_move_to(cr, 75, 14);
    cairo_curve_to(cr, 104, 14, 120, 36, 120, 62);
    cairo_curve_to(cr, 120, 84, 104, 98, 75, 98);
    cairo_curve_to(cr, 46, 98, 30, 84, 30, 62);
    cairo_curve_to(cr, 30, 36, 46, 14, 75, 14);
    cairo_close_path(cr);
    part(cr, kRed, 2.8);
    // Unlike in drawBack, the braids come after the hood, so they hang in front of it; the face is
    // drawn next and overlaps their inner edge.
    braids(cr, 0);
    ellipsePath(cr, 75, 60, 29, 28);
    part(cr, kSkin, 2.6);
    // Golden fringe.
    cairo_move_to(cr, 47, 52);
    cairo_curve_to(cr, 50, 32, 100, 32, 103, 52);
    cairo_curve_to(cr, 96, 44, 88, 48, 82, 42);
    cairo_curve_to(cr, 76, 50, 68, 44, 62, 48);
    cairo_curve_to(cr, 56, 44, 52, 50, 47, 52);
    cairo_close_path(cr);
    part(cr, kHair, 2.2);
    happyEye(cr, 63, 60, 6, 3.0);
    happyEye(cr, 87, 60, 6, 3.0);
    cheek(cr, 56, 70, 7, 0.5);
    cheek(cr, 94, 70, 7, 0.5);
    cairo_move_to(cr, 64, 70);
    cairo_curve_to(cr, 68, 82, 82, 82, 86, 70);
    cairo_close_path(cr);
    part(cr, hex(0xb8403c), 2.0);
    // Hood rim.
    cairo_new_sub_path(cr);
    // Angles grow clockwise on screen because y points down, so 180 to 360 degrees is the upper
    // half of the circle. The new sub-path before it keeps a stray line from joining the arc to an
    // earlier point.
    cairo_arc(cr, 75, 62, 33, rad(180), rad(360));
    setColor(cr, kRedDark);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Right hand waving high; the left holds the basket at her side.
    cairo_move_to(cr, 93, 98);
    cairo_curve_to(cr, 110, 90, 122, 70, 126, 48);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 11);
    cairo_stroke_preserve(cr);
    setColor(cr, kFrill);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    ellipsePath(cr, 127, 43, 7.5, 7.5);
    part(cr, kSkin, 2.2);
    cairo_move_to(cr, 57, 98);
    cairo_curve_to(cr, 44, 108, 38, 120, 34, 130);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 11);
    cairo_stroke_preserve(cr);
    setColor(cr, kFrill);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    cairo_save(cr);
    // Moves the basket's pivot from (120, 104) to (32, 134), right at her hand. The hand is drawn
    // afterwards, so that it closes over the handle.
    cairo_translate(cr, -88, 30);
    basket(cr, 0.3);
    cairo_restore(cr);
    ellipsePath(cr, 33, 133, 7, 7);
    part(cr, kSkin, 2.2);
    cairo_restore(cr);
}

}  // namespace

std::vector<Frame> redhoodFrames(int detail) {
    // The stretch undoes the finer pixel grid: detail 2 gives a picture of 300 by 454 pixels with
    // a stretch of 0.5 both ways. detail must be at least 1, since it is a divisor here.
    const Stretch s{1.0 / detail, 1.0 / detail};
    const int pw = 150 * detail, ph = 227 * detail;
    std::vector<Frame> frames;
    Pose walk[4];
    // Four frames make a loop: left foot forward, feet level, right foot forward, feet level. The
    // body rises by 3 as the feet pass, and the swing changes sides with the step. Frames 2 and 4
    // have equal poses.
    walk[0].stepL = 1, walk[0].stepR = -1, walk[0].sway = 1;
    walk[1].bob = 3;
    walk[2].stepL = -1, walk[2].stepR = 1, walk[2].sway = -1;
    walk[3].bob = 3;
    Pose hurt[4];
    // The hit squashes her to nine tenths with a flash; then she reels 8 degrees one way and 7 the
    // other, and ends upright. starPhase grows by 70 from frame to frame so that the stars move
    // on.
    hurt[0].squash = 0.9, hurt[0].flash = true;
    hurt[1].turn = -8, hurt[1].stars = true, hurt[1].starPhase = 0, hurt[1].sway = 1;
    hurt[2].turn = 7, hurt[2].stars = true, hurt[2].starPhase = 70, hurt[2].sway = -1;
    hurt[3].bob = 2, hurt[3].stars = true, hurt[3].starPhase = 140;
    // The callbacks hold the pose array and i by reference, so they are valid only during their
    // own pass of the loop. The result is ordered as four walk frames, four hurt frames and the
    // win pose, with file numbers starting at 1.
    for (int i = 0; i < 4; ++i)
        frames.push_back(makeFrame("redhood_walk_" + std::to_string(i + 1) + ".png", pw, ph, s,
                                   [&](cairo_t* cr, double w, double h) { drawBack(cr, w, h, walk[i]); }));
    for (int i = 0; i < 4; ++i)
        frames.push_back(makeFrame("redhood_hurt_" + std::to_string(i + 1) + ".png", pw, ph, s,
                                   [&](cairo_t* cr, double w, double h) { drawBack(cr, w, h, hurt[i]); }));
    frames.push_back(
        makeFrame("redhood_win.png", pw, ph, s, [](cairo_t* cr, double w, double h) { drawWin(cr, w, h); }));
    return frames;
}

}  // namespace assetgen
