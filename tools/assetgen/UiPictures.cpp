/*
 * Draws the interface pictures with cairo: bars, captions, banners, boards, screen effects,
 * particle textures and buttons. They all pass through picture, which makes a canvas of the stored
 * pixel size, runs a drawing function on it and hands the canvas to the Output. Many pictures are
 * stretched unevenly when shown, so the drawing functions receive w and h in displayed units and
 * lay out their shapes in those, which keeps circles and letters in proportion. Within a picture,
 * order is depth: later shapes cover earlier ones, so moving a step changes what is visible.
 */
#include "UiPictures.h"

#include <cmath>

#include "Buttons.h"
#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

const std::string kHud = "hud pictures";
const std::string kButtons = "buttons";

// The shared look of the small captions. FEVER, SCORE and COMBO replace the size with the result
// of fitSize and recolour the gradient, so the size passed in is only a starting value.
TextStyle caption(double size) {
    TextStyle st;
    st.size = size;
    st.gradient = true;
    st.fill = kWhite;
    st.fill2 = hex(0xffd98a);
    st.outlineWidth = 2.6;
    st.shadow = 1.5;
    return st;
}

/// A dark rounded trough with a light rim, the back of a bar.
void trough(cairo_t* cr, double x, double y, double w, double h) {
    // A radius of half the height turns both ends into half circles.
    roundedRectPath(cr, x, y, w, h, h / 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.1, 0.08);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.32, 0.22, 0.17);
    cairo_set_source(cr, p);
    // The path is kept because the ink outline below follows it too.
    cairo_fill_preserve(cr);
    // cairo_set_source took its own reference, so this gives up only the local one.
    cairo_pattern_destroy(p);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    // The rim is inset by 1.5 on each side and its radius shrinks by the same 1.5, so it stays
    // parallel to the outer edge round the ends.
    roundedRectPath(cr, x + 1.5, y + 1.5, w - 3, h - 3, h / 2 - 1.5);
    setColor(cr, hex(0xf3d9a0), 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

/// A bar fill: a bright gradient with a shine along its top.
void fill(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    roundedRectPath(cr, x, y, w, h, h / 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The shine is sized from the height: on the life bar, 16 high, it starts 6.4 in and 2.4 down
    // and is about 4.5 high. The bar must be wider than 0.8 * h, or nothing is left for it.
    roundedRectPath(cr, x + h * 0.4, y + h * 0.15, w - h * 0.8, h * 0.28, h * 0.14);
    flat(cr, kWhite, 0.45);
}

// Works from back to front: tails, band, words, then the emblem. The ribbon and the words scale
// with w and h, but the emblem's sizes are fixed numbers that suit the 600 by 264 at which both
// banners are drawn (500 * 1.2 by 220 * 1.2). Another size would need them changed.
void banner(cairo_t* cr, const Font& font, double w, double h, const std::string& text, Rgb ribbon, Rgb top,
            Rgb bottom, bool broken) {
    // Ribbon tails behind, then the band.
    for (int side = -1; side <= 1; side += 2) {
        // This is the end of the band, 0.1 * w or 0.9 * w, where the tail is attached. Multiplying
        // by side mirrors the shape, so the tips reach 0 and w; the point at 0.06 cuts the notch
        // between them.
        const double x = w / 2 + side * w * 0.4;
        cairo_move_to(cr, x, h * 0.42);
        cairo_line_to(cr, x + side * w * 0.1, h * 0.42);
        cairo_line_to(cr, x + side * w * 0.06, h * 0.6);
        cairo_line_to(cr, x + side * w * 0.1, h * 0.78);
        cairo_line_to(cr, x, h * 0.78);
        cairo_close_path(cr);
        part(cr, darken(ribbon, 0.25), 3);
    }
    cairo_move_to(cr, w * 0.1, h * 0.3);
    // The lower edge repeats this curve 0.42 * h further down, so the band keeps its thickness as
    // it arches. In the middle it runs from 0.24 * h to 0.66 * h, which is why the words are
    // centred near there, at 0.47 * h.
    cairo_curve_to(cr, w * 0.35, h * 0.22, w * 0.65, h * 0.22, w * 0.9, h * 0.3);
    cairo_line_to(cr, w * 0.9, h * 0.72);
    cairo_curve_to(cr, w * 0.65, h * 0.64, w * 0.35, h * 0.64, w * 0.1, h * 0.72);
    cairo_close_path(cr);
    part(cr, ribbon, 3.5);
    TextStyle st;
    // The band is 0.8 * w wide; fitting the words to 0.72 * w leaves a margin at both ends.
    st.size = fitSize(cr, font, text, h * 0.3, w * 0.72);
    st.gradient = true;
    st.fill = top;
    st.fill2 = bottom;
    st.outlineWidth = 4;
    st.shadow = 3;
    drawText(cr, font, text, w / 2, h * 0.47, st);
    // Stars (won) or a cracked heart (lost) above the band.
    if (!broken) {
        for (int i = -1; i <= 1; ++i) {
            // The middle star is the largest, and the outer two sit 56 to the side and 10 lower,
            // echoing the arch of the band.
            const double r = i == 0 ? 24 : 17;
            starPath(cr, w / 2 + i * 56, h * 0.13 + std::abs(i) * 10, r, r * 0.45, 5);
            shadeFill(cr, hex(0xffd23f), 0.5, 0.15);
            inkStroke(cr, 3);
        }
    } else {
        heartPath(cr, w / 2, h * 0.12, 46);
        shadeFill(cr, hex(0x9aa3b8), 0.3, 0.2);
        inkStroke(cr, 3);
        // The crack is an open zigzag, so it is stroked and not filled. Its offsets are chosen for
        // the heart's size of 46 and have to change with it.
        cairo_move_to(cr, w / 2 - 2, h * 0.12 - 14);
        cairo_line_to(cr, w / 2 + 5, h * 0.12 - 4);
        cairo_line_to(cr, w / 2 - 4, h * 0.12 + 4);
        cairo_line_to(cr, w / 2 + 2, h * 0.12 + 18);
        inkStroke(cr, 3);
    }
}

}  // namespace

// pw and ph are the stored pixels, while draw gets them multiplied by the stretch: the 60 by 18
// FEVER caption with a stretch of 1.5 is laid out as 90 by 27. Every picture in the HUD, particle
// and button sets is made here, so a change affects them all.
void picture(Output& out, const std::string& relPath, int pw, int ph, Stretch s, const std::string& group,
             const std::function<void(cairo_t*, double, double)>& draw) {
    Canvas c(pw, ph);
    cairo_t* cr = c.cr();
    // Saving and restoring undoes what the drawing leaves set in the context, such as a scale, a
    // clip or a line cap, before the canvas is handed on.
    cairo_save(cr);
    enterDisplaySpace(cr, s);
    draw(cr, pw * s.sx, ph * s.sy);
    cairo_restore(cr);
    // The canvas is moved away here, so neither c nor the context taken from it may be used
    // afterwards.
    out.picture(relPath, std::move(c), s, group);
}

void makeHudPictures(Output& out) {
    const Font& font = out.font();
    picture(out, "fever.png", 60, 18, {1.5, 1.5}, kHud, [&](cairo_t* cr, double w, double h) {
        TextStyle st = caption(h * 0.95);
        st.fill = hex(0xfff27a);
        st.fill2 = hex(0xff7a1a);
        // The life bar starts just below this caption: the letters keep a little above its middle.
        st.size = fitSize(cr, font, "FEVER", h * 0.74, w - 6);
        drawText(cr, font, "FEVER", w / 2, h * 0.45, st);
    });
    // Half of the trough's 2.6 ink line, 1.3, falls outside its path; the margins of 2 and 2.2
    // keep that inside the picture.
    picture(out, "feverBgBar.png", 180, 16, {1.25, 1.3}, kHud,
            [](cairo_t* cr, double w, double h) { trough(cr, 2, 2.2, w - 4, h - 4.4); });
    picture(out, "feverBar.png", 168, 10, {1.25, 1.3}, kHud, [](cairo_t* cr, double w, double h) {
        fill(cr, 0, 0, w, h, hex(0xffe45c), hex(0xff7a1a));
        // Slanted stripes for energy.
        cairo_save(cr);
        // Clipping to the bar's own outline stops the stripes from sticking out at its round ends;
        // the restore below lifts the clip again.
        roundedRectPath(cr, 0, 0, w, h, h / 2);
        cairo_clip(cr);
        // A stripe leans right by h from bottom to top, so the first one starts at -h to reach the
        // left end. A step of 16 with stripes 6 wide leaves gaps of 10. They gather in one path
        // and are filled together.
        for (double x = -h; x < w; x += 16) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x + h, 0);
            cairo_line_to(cr, x + h + 6, 0);
            cairo_line_to(cr, x + 6, h);
            cairo_close_path(cr);
        }
        flat(cr, kWhite, 0.22);
        cairo_restore(cr);
    });
    picture(out, "blodBarBg.png", 525, 22, {1.0, 1.2}, kHud, [](cairo_t* cr, double w, double h) {
        // The life fill sits from 60 to 510 (it is drawn a little right of this picture's centre).
        // The heart on the trough's left end fits inside the picture and lies right of the FEVER
        // caption, which ends above the trough's rounded end.
        trough(cr, 40, 2, w - 42, h - 4);
        heartPath(cr, 52, 14, 22);
        shadeFill(cr, hex(0xe8343f), 0.45, 0.2);
        inkStroke(cr, 2.4);
        shine(cr, 51, 12.5, 8, 0.7, 1.8);
    });
    // The width of 450 matches the span from 60 to 510 reserved in blodBarBg.png; change one and
    // the other must follow. There is no margin or outline here, as the trough supplies the rim.
    picture(out, "blodBar.png", 450, 16, {1.0, 1.0}, kHud,
            [](cairo_t* cr, double w, double h) { fill(cr, 0, 0, w, h, hex(0xff7a7a), hex(0xd21f35)); });
    picture(out, "distanceBar.png", 28, 454, {1.0, 1.0}, kHud, [](cairo_t* cr, double w, double h) {
        trough(cr, 6, 10, w - 12, h - 20);
        // Dotted path up the bar.
        for (double y = h - 26; y > 30; y -= 22) {
            ellipsePath(cr, w / 2, y, 2.4, 2.4);
            flat(cr, hex(0xf3d9a0), 0.8);
        }
        // A little flag at the top: the cottage.
        cairo_move_to(cr, w / 2, 24);
        cairo_line_to(cr, w / 2, 2);
        inkStroke(cr, 2.4);
        cairo_move_to(cr, w / 2, 2);
        cairo_line_to(cr, w / 2 + 11, 7);
        cairo_line_to(cr, w / 2, 12);
        cairo_close_path(cr);
        part(cr, hex(0xd9362c), 1.8);
    });
    picture(out, "redGirlHead.png", 31, 40, {1.3, 1.0}, kHud, [](cairo_t* cr, double w, double h) {
        // The head is laid out on a 40 by 40 grid, and this fits the grid to the displayed 40.3 by
        // 40. The hood comes first, then the face, the hair over its top and the features.
        cairo_scale(cr, w / 40.0, h / 40.0);
        cairo_move_to(cr, 20, 2);
        cairo_curve_to(cr, 32, 2, 38, 12, 38, 22);
        cairo_curve_to(cr, 38, 32, 30, 38, 20, 38);
        cairo_curve_to(cr, 10, 38, 2, 32, 2, 22);
        cairo_curve_to(cr, 2, 12, 8, 2, 20, 2);
        cairo_close_path(cr);
        part(cr, hex(0xd9362c), 2.2);
        ellipsePath(cr, 20, 23, 11.5, 11);
        part(cr, hex(0xffd6b3), 1.8);
        cairo_move_to(cr, 9, 20);
        cairo_curve_to(cr, 11, 12, 29, 12, 31, 20);
        cairo_curve_to(cr, 26, 17, 14, 17, 9, 20);
        cairo_close_path(cr);
        part(cr, hex(0xf2b84b), 1.4);
        // Both eyes are collected in one path, so a single fill paints them.
        ellipsePath(cr, 16, 24, 1.6, 2);
        ellipsePath(cr, 24, 24, 1.6, 2);
        flat(cr, kInk);
        cheek(cr, 13, 28, 3, 0.5);
        cheek(cr, 27, 28, 3, 0.5);
        cairo_move_to(cr, 17, 29);
        cairo_curve_to(cr, 18.5, 31, 21.5, 31, 23, 29);
        inkStroke(cr, 1.4);
    });
    picture(out, "heart.png", 40, 36, {1, 1}, kHud, [](cairo_t* cr, double w, double h) {
        heartPath(cr, w / 2, h / 2 + 1, w - 5);
        shadeFill(cr, hex(0xe8343f), 0.45, 0.22);
        inkStroke(cr, 3);
        shine(cr, w / 2 - 2, h / 2 - 2, w * 0.42, 0.7, 3);
    });
    picture(out, "scoreMc.png", 60, 20, {1.5, 1.5}, kHud, [&](cairo_t* cr, double w, double h) {
        // Golden and kept to the upper part: the life bar runs just below, the path is pale.
        TextStyle st = caption(h);
        st.fill2 = hex(0xffb02e);
        st.outlineWidth = 2.8;
        st.size = fitSize(cr, font, "SCORE", h * 0.66, w - 6);
        drawText(cr, font, "SCORE", w / 2, h * 0.41, st);
    });
    picture(out, "combo.png", 100, 30, {1.3, 1.3}, kHud, [&](cairo_t* cr, double w, double h) {
        TextStyle st = caption(h);
        st.fill = hex(0xfff27a);
        st.fill2 = hex(0xff8a1e);
        st.outlineWidth = 3.2;
        st.size = fitSize(cr, font, "COMBO", h * 0.95, w - 6);
        drawText(cr, font, "COMBO", w / 2, h / 2, st);
    });
    // The stretch turns 32 pixels into 750 by 1134. One flat colour loses nothing by that, so the
    // stored picture can stay tiny.
    picture(out, "mask.png", 32, 32, {750.0 / 32, 1134.0 / 32}, kHud,
            [](cairo_t* cr, double, double) { setColor(cr, hex(0x0c1020)), cairo_paint(cr); });
    picture(out, "shan.png", 375, 567, {2, 2}, kHud, [](cairo_t* cr, double w, double h) {
        // A red flash at the screen's edges, clear in the middle.
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        // In this space the picture's edges lie at -1 and 1, so a round gradient becomes an
        // ellipse with the proportions of the screen.
        cairo_scale(cr, w / 2, h / 2);
        // Inside radius 0.45 the flash is fully clear. The middle of an edge lies at radius 1 and
        // gets an alpha of about 0.42; the corners, at 1.414, fall just within the outer radius of
        // 1.42 and come close to 0.85.
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0.45, 0, 0, 1.42);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.9, 0.1, 0.1, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 0.9, 0.1, 0.1, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.75, 0.02, 0.05, 0.85);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    });
    picture(out, "line.png", 56, 320, {1.25, 1.25}, kHud, [](cairo_t* cr, double w, double h) {
        // A falling streak of light, wide and bright enough to read over any path: a golden
        // glow with a white core, the bright head at the bottom and the tail fading above.
        const struct {
            double width;
            Rgb colour;
            double alpha;
        } layers[3] = {{1.0, hex(0xffc83a), 0.45}, {0.5, hex(0xffe88a), 0.8}, {0.2, kWhite, 1.0}};
        // The widest layer goes first, so that the narrower and stronger ones lie on top of it:
        // 70, 35 and 14 units wide in a picture 70 across.
        for (const auto& layer : layers) {
            const double lw = w * layer.width;
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
            const Rgb c = layer.colour;
            cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0);
            cairo_pattern_add_color_stop_rgba(p, 0.6, c.r, c.g, c.b, layer.alpha * 0.6);
            cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, layer.alpha);
            roundedRectPath(cr, (w - lw) / 2, 0, lw, h - 4, lw / 2);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
        // The centre is w / 2 above the bottom edge, so a glow of radius w / 2 touches the sides
        // and the bottom without being cut off.
        glow(cr, w / 2, h - w / 2, w / 2, kWhite, 1.0);
        starPath(cr, w / 2, h - w / 2, w * 0.42, w * 0.1, 4, 0);
        flat(cr, kWhite, 0.95);
    });
    picture(out, "shield.png", 200, 236, {1, 1}, kHud, [](cairo_t* cr, double w, double h) {
        // The ultimate's shield round the girl: a golden bubble, clear in the middle so that
        // she shows through, with a bright rim and sparkles.
        const double cx = w / 2, cy = h / 2, rx = w / 2 - 8, ry = h / 2 - 8;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // Here the bubble is the unit circle, so the gradient's offsets read as fractions of the
        // way from the centre to the edge.
        cairo_scale(cr, rx, ry);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.6, 0.05);
        cairo_pattern_add_color_stop_rgba(p, 0.7, 1, 0.88, 0.4, 0.18);
        // The gold is strongest at 0.93 and drops to nothing at 1, which gives the bubble a soft
        // outer edge behind the stroked rim.
        cairo_pattern_add_color_stop_rgba(p, 0.93, 1, 0.85, 0.3, 0.55);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.8, 0.25, 0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
        ellipsePath(cr, cx, cy, rx - 4, ry - 4);
        setColor(cr, hex(0xfff2b0), 0.9);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        // The stroke above used up the path, so it is built again for the thin white line along
        // the middle of the golden one.
        ellipsePath(cr, cx, cy, rx - 4, ry - 4);
        setColor(cr, kWhite, 0.9);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // A gleam on the upper left, and sparkles round the rim.
        cairo_new_sub_path(cr);
        // The new sub-path keeps cairo from drawing a line to the start of the arc. Since y points
        // down, these angles run from just above the left side to near the top.
        cairo_arc(cr, cx, cy, rx * 0.8, kPi * 1.1, kPi * 1.4);
        setColor(cr, kWhite, 0.7);
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        // Positions are in turns, clockwise from the right-hand side. 1.3 lands where 0.3 would,
        // close to the bottom.
        const double sparkles[5] = {0.15, 0.4, 0.62, 0.85, 1.3};
        for (double t : sparkles) {
            const double a = 2 * kPi * t;
            starPath(cr, cx + std::cos(a) * (rx - 4), cy + std::sin(a) * (ry - 4), 11, 3, 4, 0);
            flat(cr, kWhite, 0.95);
        }
    });
    picture(out, "bomb.png", 40, 56, {1, 1}, kHud, [](cairo_t* cr, double w, double h) {
        // Flying upwards: the ball leads, its fizzing fuse trails below.
        for (int i = 0; i < 3; ++i) {
            // The sparks climb from (15, 50) to (25, 44), shrinking from 3.5 to 2.3 while their
            // alpha drops from 0.8 to 0.4.
            ellipsePath(cr, w / 2 + (i - 1) * 5, h - 6 - i * 3, 3.5 - i * 0.6, 3.5 - i * 0.6);
            flat(cr, hex(0xffd23f), 0.8 - i * 0.2);
        }
        starPath(cr, w / 2, h - 14, 7, 3, 6);
        shadeFill(cr, hex(0xffe45c), 0.5, 0.1);
        inkStroke(cr, 1.4);
        // The fuse begins at 34 and the ball ends at 32. The cap, drawn later from 28 to 35,
        // covers the gap, and the ball then covers the top of the cap, so this order hides both
        // joints.
        cairo_move_to(cr, w / 2, 34);
        cairo_curve_to(cr, w / 2 + 5, 38, w / 2 - 4, 40, w / 2, h - 16);
        setColor(cr, kInk);
        cairo_set_line_width(cr, 4);
        // Ink 4 wide and then tan 2 wide along the same path leave a dark edge of 1 on each side
        // of the cord.
        cairo_stroke_preserve(cr);
        setColor(cr, hex(0xc9a36a));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        roundedRectPath(cr, w / 2 - 5, 28, 10, 7, 2);
        part(cr, hex(0x6b6f7a), 2);
        ellipsePath(cr, w / 2, 17, 15, 15);
        shadeFill(cr, hex(0x3a3f52), 0.35, 0.3);
        inkStroke(cr, 2.6);
        shine(cr, w / 2, 17, 15, 0.7, 3);
    });
    picture(out, "pauseboard.png", 600, 227, {1, 1}, kHud, [&](cairo_t* cr, double w, double h) {
        roundedRectPath(cr, 6, 6, w - 12, h - 12, 34);
        shadeFill(cr, hex(0xf6e3bd), 0.25, 0.12);
        setColor(cr, kInk);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        roundedRectPath(cr, 16, 16, w - 32, h - 32, 26);
        setColor(cr, hex(0xc98a4a), 0.9);
        cairo_set_line_width(cr, 3);
        // cairo copies the dash lengths, so the temporary vector only has to last for this call:
        // 10 drawn, 8 left out.
        cairo_set_dash(cr, std::vector<double>{10, 8}.data(), 2, 0);
        cairo_stroke(cr);
        // Back to solid lines, so that later strokes in this picture are not dashed.
        cairo_set_dash(cr, nullptr, 0, 0);
        TextStyle st;
        st.size = 50;
        st.gradient = true;
        st.fill = hex(0xff8a6a);
        st.fill2 = hex(0xc02a22);
        st.outlineWidth = 4;
        st.shadow = 3;
        drawText(cr, font, "PAUSED", w / 2, 50, st);
    });
    picture(out, "complete.png", 500, 220, {1.2, 1.2}, kHud, [&](cairo_t* cr, double w, double h) {
        banner(cr, font, w, h, "LEVEL COMPLETE!", hex(0x3fa84a), hex(0xfff6b0), hex(0xffc23a), false);
    });
    picture(out, "gameOver.png", 500, 220, {1.2, 1.2}, kHud, [&](cairo_t* cr, double w, double h) {
        banner(cr, font, w, h, "OH NO!", hex(0x5a4f8a), hex(0xffffff), hex(0xc9d2ea), true);
    });
}

void makeParticleTextures(Output& out) {
    // The burst plays on a bullseye, which the game stretches 1.65 times across: drawn narrow,
    // its sparks look round on the screen.
    picture(out, "particle/particle_touch.png", 64, 64, {1.65, 1}, "particles",
            [](cairo_t* cr, double w, double h) {
                // Sizes are taken from h, which is 64, because the displayed width is 105.6: a
                // glow of radius w / 2 would be cut off at the top and bottom.
                glow(cr, w / 2, h / 2, h / 2, hex(0xffe27a), 0.8);
                starPath(cr, w / 2, h / 2, h * 0.42, h * 0.12, 4, 0);
                flat(cr, kWhite, 0.95);
                glow(cr, w / 2, h / 2, h * 0.16, kWhite, 1.0);
            });
    picture(out, "particle/particle_healing.png", 64, 64, {1, 1}, "particles",
            [](cairo_t* cr, double w, double h) {
                glow(cr, w / 2, h / 2, h / 2, hex(0xc8ffc8), 0.7);
                heartPath(cr, w / 2, h / 2 + 2, w * 0.46);
                flat(cr, kWhite, 0.95);
                glow(cr, w / 2, h / 2, h * 0.2, kWhite, 0.8);
            });
}

void makeButtons(Output& out) {
    const Font& font = out.font();
    // picture runs the drawing before it returns, so the arguments captured by reference here are
    // still alive when it uses them.
    auto pill = [&](const std::string& file, int pw, int ph, Stretch s, const std::string& text, Rgb base) {
        picture(out, file, pw, ph, s, kButtons, [&](cairo_t* cr, double w, double h) {
            pillFace(cr, 0, 0, w, h, base);
            buttonWords(cr, font, text, w / 2, h * 0.45, h * 0.52, w * 0.78);
        });
    };
    pill("start_btn.png", 260, 100, {1, 1}, "START", hex(0xd9362c));
    // The mode pills keep to the top of their pictures: the row of three stands clear of the
    // small buttons under it.
    auto modePill = [&](const std::string& file, const std::string& text, Rgb base) {
        picture(out, file, 240, 80, {1, 1}, kButtons, [&](cairo_t* cr, double w, double) {
            // The face and the words are both measured against this height instead of the
            // picture's 80, which leaves 14 clear below the pill.
            const double ph = 66;
            pillFace(cr, 0, 0, w, ph, base);
            buttonWords(cr, font, text, w / 2, ph * 0.45, ph * 0.52, w * 0.78);
        });
    };
    modePill("easymode.png", "EASY", hex(0x4caf3e));
    modePill("mediummode.png", "MEDIUM", hex(0xf08a1a));
    modePill("hardmode.png", "HARD", hex(0xb8283a));
    // The help page's BACK sits on the bottom edge, a little of it below: the pill keeps to the
    // upper part of its picture so that all of it shows.
    picture(out, "exit_btn.png", 120, 76, {1.5, 1.3}, kButtons, [&](cairo_t* cr, double w, double) {
        // The picture is shown 98.8 high (76 * 1.3), so the pill leaves 38.8 free beneath it.
        const double ph = 60;
        pillFace(cr, 0, 0, w, ph, hex(0xd9362c));
        buttonWords(cr, font, "BACK", w / 2, ph * 0.45, ph * 0.52, w * 0.78);
    });
    // Yes closes the info board and takes the video offer: a tick reads right on both; no is a
    // cross.
    auto iconPill = [&](const std::string& file, Rgb base, bool tick) {
        picture(out, file, 60, 40, {2.0, 1.8}, kButtons, [&](cairo_t* cr, double w, double h) {
            pillFace(cr, 0, 0, w, h, base);
            // The sign sits at 0.45 * h, the height the words have on the other pills. Shown at
            // 120 by 72, r is about 18.7, and both tick and cross are measured from it, but the
            // line widths below are fixed.
            const double cx = w / 2, cy = h * 0.45, r = h * 0.26;
            if (tick) {
                cairo_move_to(cr, cx - r * 1.05, cy + r * 0.05);
                cairo_line_to(cr, cx - r * 0.3, cy + r * 0.75);
                cairo_line_to(cr, cx + r * 1.1, cy - r * 0.7);
            } else {
                cairo_move_to(cr, cx - r * 0.75, cy - r * 0.75);
                cairo_line_to(cr, cx + r * 0.75, cy + r * 0.75);
                cairo_move_to(cr, cx + r * 0.75, cy - r * 0.75);
                cairo_line_to(cr, cx - r * 0.75, cy + r * 0.75);
            }
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            setColor(cr, kInk);
            cairo_set_line_width(cr, 7.5);
            // The path is kept so that the cream line can run over the ink one; 7.5 against 4
            // leaves a dark edge of 1.75 on each side.
            cairo_stroke_preserve(cr);
            setColor(cr, kCream);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        });
    };
    iconPill("yes_btn.png", hex(0x4caf3e), true);
    iconPill("no_btn.png", hex(0xb8283a), false);
    // Under the retry button: the pill keeps to the lower part of its picture, clear of it.
    picture(out, "rate_btn.png", 90, 30, {1.8, 1.5}, kButtons, [&](cairo_t* cr, double w, double) {
        const double top = 8, h = 22;
        pillFace(cr, 0, top, w, h, hex(0xf0a81a));
        // The words are centred 8 right of the middle and given 0.6 * w, about 97 of the 162
        // shown, so they start no further left than about 40. The star at 22 reaches to 29, which
        // keeps the two apart.
        buttonWords(cr, font, "RATE US", w / 2 + 8, top + h * 0.46, h * 0.62, w * 0.6);
        starPath(cr, 22, top + h * 0.46, h * 0.32, h * 0.14, 5);
        part(cr, hex(0xfff2a0), 1.6);
    });

    // An icon function takes the context, the centre and the radius. playIcon and others that fit
    // are passed as they are; those that need more, such as the font or the on and off state, are
    // wrapped in a lambda.
    auto round = [&](const std::string& file, int pw, int ph, Stretch s, Rgb base,
                     const std::function<void(cairo_t*, double, double, double)>& icon) {
        picture(out, file, pw, ph, s, kButtons, [&](cairo_t* cr, double w, double h) {
            // The shorter side sets the radius, so the face is a true circle that fits: a button
            // with the big stretch is shown at 100 by 90 and gets r = 45. The icon sits a little
            // above the centre, here by 1.8.
            const double r = std::min(w, h) / 2;
            roundFace(cr, w / 2, h / 2, r, base);
            icon(cr, w / 2, h / 2 - r * 0.04, r);
        });
    };
    const Stretch big{2.0, 1.8}, menu{1.2, 1.1};
    round("play_btn.png", 50, 50, big, hex(0x4caf3e), playIcon);
    round("restart_btn.png", 50, 50, big, hex(0xf08a1a), restartIcon);
    round("menu_btn.png", 50, 50, big, hex(0x3f7fd0), homeIcon);
    round("pause_btn.png", 50, 50, {1.4, 1.2}, hex(0xd9362c), pauseIcon);
    round("musicon_btn.png", 70, 70, menu, hex(0x3f7fd0),
          [](cairo_t* cr, double x, double y, double r) { speakerIcon(cr, x, y, r, true); });
    round("musicoff_btn.png", 70, 70, menu, hex(0x7d8aa6),
          [](cairo_t* cr, double x, double y, double r) { speakerIcon(cr, x, y, r, false); });
    round("info_btn.png", 70, 70, menu, hex(0x4caf3e),
          [&](cairo_t* cr, double x, double y, double r) { letterIcon(cr, font, "i", x, y, r); });
    round("help_btn.png", 70, 70, menu, hex(0xf08a1a),
          [&](cairo_t* cr, double x, double y, double r) { letterIcon(cr, font, "?", x, y, r); });
    // 55 by 60 with the menu stretch of 1.2 by 1.1 is shown as 66 by 66, so r is 33; the 70 by 70
    // buttons above, shown as 84 by 77, get 38.5.
    round("leaderboard_btn.png", 55, 60, menu, hex(0x7b4fa6), trophyIcon);
    round("achievements_btn.png", 55, 60, menu, hex(0x2f9a9a), medalIcon);
}

}  // namespace assetgen
