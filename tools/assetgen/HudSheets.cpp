#include "HudSheets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "Kit.h"
#include "Paint.h"

namespace assetgen {
namespace {

void potion(cairo_t* cr, double w, double h) {
    cairo_scale(cr, w / 96.0, h / 96.0);
    glow(cr, 48, 56, 46, hex(0xff7a9a), 0.35);
    // Round flask with a neck.
    cairo_move_to(cr, 40, 20);
    cairo_line_to(cr, 40, 34);
    cairo_curve_to(cr, 22, 40, 16, 54, 18, 66);
    cairo_curve_to(cr, 20, 82, 34, 90, 48, 90);
    cairo_curve_to(cr, 62, 90, 76, 82, 78, 66);
    cairo_curve_to(cr, 80, 54, 74, 40, 56, 34);
    cairo_line_to(cr, 56, 20);
    cairo_close_path(cr);
    shadeFill(cr, hex(0xdff4ff), 0.3, 0.1);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // Red healing liquid with a wavy top.
    cairo_move_to(cr, 10, 56);
    cairo_curve_to(cr, 30, 50, 40, 62, 56, 56);
    cairo_curve_to(cr, 66, 52, 76, 56, 90, 54);
    cairo_line_to(cr, 90, 96);
    cairo_line_to(cr, 10, 96);
    cairo_close_path(cr);
    shadeFill(cr, hex(0xea2f4f), 0.35, 0.3);
    cairo_new_path(cr);
    for (auto [x, y, r] :
         {std::tuple{36.0, 74.0, 3.0}, std::tuple{58.0, 68.0, 2.2}, std::tuple{48.0, 82.0, 1.8}}) {
        ellipsePath(cr, x, y, r, r);
        flat(cr, kWhite, 0.6);
    }
    cairo_restore(cr);
    inkStroke(cr, 3.2);
    // A heart on the flask.
    heartPath(cr, 48, 70, 20);
    part(cr, hex(0xfff0f4), 2.0);
    // Cork.
    roundedRectPath(cr, 37, 10, 22, 14, 4);
    part(cr, hex(0xc08a52), 2.6);
    shine(cr, 48, 64, 26, 0.7, 3.5);
}

void lightning(cairo_t* cr, double w, double h) {
    cairo_scale(cr, w / 96.0, h / 96.0);
    glow(cr, 48, 48, 48, hex(0xffe45c), 0.5);
    ellipsePath(cr, 48, 48, 34, 34);
    shadeFill(cr, hex(0x3b67c9), 0.35, 0.35);
    inkStroke(cr, 3.0);
    cairo_move_to(cr, 56, 12);
    cairo_line_to(cr, 30, 52);
    cairo_line_to(cr, 46, 52);
    cairo_line_to(cr, 38, 86);
    cairo_line_to(cr, 68, 40);
    cairo_line_to(cr, 52, 40);
    cairo_line_to(cr, 62, 12);
    cairo_close_path(cr);
    shadeFill(cr, hex(0xffd83a), 0.45, 0.12);
    inkStroke(cr, 3.0);
    shine(cr, 48, 48, 30, 0.45, 3.0);
}

/// A digit drawn from the game's font, filling its frame.
void digit(cairo_t* cr, const Font& font, int d, double w, double h, Rgb top, Rgb bottom, double outline) {
    // Sized so that a 0 fills the frame's height; the font's digits are narrow, so all are
    // widened alike (by the width of a 0) and a row of them reads as one number.
    const double size = h / std::max(inkHeight(cr, font, "0", 1.0), 0.1);
    const double natural = textWidth(cr, font, "0", size);
    const double widen = std::clamp((w * 0.84) / std::max(natural, 1.0), 0.8, 1.8);
    cairo_save(cr);
    cairo_translate(cr, w / 2, 0);
    cairo_scale(cr, widen, 1);
    cairo_translate(cr, -w / 2, 0);
    TextStyle st;
    st.size = size;
    st.gradient = true;
    st.fill = top;
    st.fill2 = bottom;
    st.outlineWidth = outline;
    st.shadow = outline * 0.6;
    drawText(cr, font, std::to_string(d), w / 2, h / 2, st);
    cairo_restore(cr);
}

/// band: the share of the frame's height, from its top, that the digit fills (1: all of it,
/// the digit centred).
std::vector<Frame> digits(const Font& font, const std::string& prefix, int pw, int ph, Stretch shown, Rgb top,
                          Rgb bottom, double outline, double band) {
    std::vector<Frame> frames;
    for (int d = 0; d < 10; ++d)
        frames.push_back(makeFrame(prefix + std::to_string(d) + ".png", pw, ph, shown,
                                   [&](cairo_t* cr, double w, double h) {
                                       const double glyph = h * std::min(band, 1.0) - outline * 2.6;
                                       // band 1: the digit in the frame's middle.
                                       const double down = band >= 1 ? (h - glyph) / 2 - outline * 0.6 : 0;
                                       cairo_translate(cr, 0, down - outline * 0.3);
                                       digit(cr, font, d, w, glyph, top, bottom, outline);
                                   }));
    return frames;
}

/// A judgement word with a bright gradient, a thick outline and a soft burst behind it.
Frame word(const Font& font, const std::string& name, const std::string& text, int pw, int ph, Rgb top,
           Rgb bottom, Rgb burst) {
    return makeFrame(name, pw, ph, {1, 1}, [&](cairo_t* cr, double w, double h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0, burst.r, burst.g, burst.b, 0.45);
        cairo_pattern_add_color_stop_rgba(p, 1, burst.r, burst.g, burst.b, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
        TextStyle st;
        st.size = fitSize(cr, font, text, h * 0.78, w - 16);
        st.gradient = true;
        st.fill = top;
        st.fill2 = bottom;
        st.outlineWidth = 4.5;
        st.shadow = 3;
        drawText(cr, font, text, w / 2, h / 2, st);
    });
}

// When a level ends the targets slide down by 1.1 times their height, which leaves the top
// 22.6 rows of the column and of the target above the screen's bottom edge; those rows stay
// empty (with a margin for anti-aliasing) so that nothing of a target is left on the screen.
constexpr double kClearTop = 26;

/// The bullseye's column: a soft lane of light down to the girl, with a ring socket at the
/// top where the target sits. Mostly see-through, so that characters stay visible under it.
void bullseyeColumn(cairo_t* cr, double w, double h) {
    const double ringH = h * 0.35;
    const double cy = kClearTop + (ringH - kClearTop) / 2;
    // The lane: a translucent warm strip fading downwards.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.8, 0.24);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.8, 0.0);
    roundedRectPath(cr, w * 0.2, cy, w * 0.6, h - cy - 4, w * 0.3);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Chevrons pointing up the lane, fading out.
    for (int i = 0; i < 3; ++i) {
        const double y = ringH + 34 + i * 46;
        const double a = 0.42 - i * 0.12;
        cairo_move_to(cr, w / 2 - 18, y + 12);
        cairo_line_to(cr, w / 2, y);
        cairo_line_to(cr, w / 2 + 18, y + 12);
        setColor(cr, kWhite, a);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    // The socket ring the target sits in; its outer stroke ends just below the empty rows.
    ellipsePath(cr, w / 2, cy, w / 2 - 4, cy - kClearTop - 4);
    setColor(cr, kInk, 0.55);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xf3d9a0), 0.9);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
}

/// The inner target: red and cream rings, half see-through so a character over it stays seen.
/// It lies in the frame below the empty top rows, centred on the socket ring of the column.
void target(cairo_t* cr, double w, double h, bool pressed) {
    const double cx = w / 2, cy = kClearTop + (h - kClearTop) / 2;
    const double rx = w / 2 - 8, ry = (h - kClearTop) / 2 - 8;
    if (pressed) {
        // The glow is squashed to the target's shape so that it too stays below the empty rows.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1, ry / rx);
        glow(cr, 0, 0, rx + 8, hex(0xffe070), 0.8);
        cairo_restore(cr);
    }
    const double shrink = pressed ? 0.92 : 1.0;
    const Rgb red = pressed ? hex(0xff5a3a) : hex(0xd9362c);
    const Rgb cream = pressed ? hex(0xfff6c0) : kCream;
    const double alpha = pressed ? 0.8 : 0.55;
    const double rings[4] = {1.0, 0.74, 0.5, 0.26};
    for (int i = 0; i < 4; ++i) {
        ellipsePath(cr, cx, cy, rx * rings[i] * shrink, ry * rings[i] * shrink);
        flat(cr, i % 2 == 0 ? red : cream, alpha);
    }
    ellipsePath(cr, cx, cy, rx * 0.1 * shrink, ry * 0.1 * shrink);
    flat(cr, pressed ? kWhite : hex(0xffd23f), 0.95);
    for (int i = 0; i < 4; ++i) {
        ellipsePath(cr, cx, cy, rx * rings[i] * shrink, ry * rings[i] * shrink);
        setColor(cr, kInk, i == 0 ? 0.9 : 0.45);
        cairo_set_line_width(cr, i == 0 ? 3.2 : 1.6);
        cairo_stroke(cr);
    }
    if (pressed) {
        for (int i = 0; i < 8; ++i) {
            const double a = rad(i * 45 + 22.5);
            cairo_move_to(cr, cx + std::cos(a) * rx * 0.9, cy + std::sin(a) * ry * 0.9);
            cairo_line_to(cr, cx + std::cos(a) * (rx + 4), cy + std::sin(a) * (ry + 4));
        }
        setColor(cr, kWhite, 0.9);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

void countdownFace(cairo_t* cr, const Font& font, const std::string& text, Rgb top, Rgb bottom, double w,
                   double h) {
    glow(cr, w / 2, h / 2, h * 0.55, kWhite, 0.55);
    for (int i = 0; i < 12; ++i) {
        const double a = rad(i * 30);
        cairo_move_to(cr, w / 2 + std::cos(a) * h * 0.36, h / 2 + std::sin(a) * h * 0.36);
        cairo_line_to(cr, w / 2 + std::cos(a) * h * 0.48, h / 2 + std::sin(a) * h * 0.48);
    }
    setColor(cr, kWhite, 0.6);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    TextStyle st;
    st.size = fitSize(cr, font, text, h * 0.86, w - 14);
    st.gradient = true;
    st.fill = top;
    st.fill2 = bottom;
    st.outlineWidth = 5;
    st.shadow = 4;
    drawText(cr, font, text, w / 2, h / 2, st);
}

}  // namespace

std::vector<Frame> itemFrames(int detail) {
    std::vector<Frame> frames;
    const Stretch s{1.2 / detail, 1.2 / detail};
    frames.push_back(makeFrame("item_potion.png", 80 * detail, 80 * detail, s, potion));
    frames.push_back(makeFrame("item_lightning.png", 80 * detail, 80 * detail, s, lightning));
    return frames;
}

std::vector<Frame> numberFrames(const Font& font) {
    return digits(font, "number_", 36, 48, {1.3, 1.3}, hex(0xffe066), hex(0xff8a1e), 4.0, 1.0);
}

std::vector<Frame> scoreNumberFrames(const Font& font) {
    // The score row is centred on the captions at the top edge: short frames with the digit in
    // their middle, so that it lines up with the caption, stays under the top edge and clear of
    // the life bar; golden, so that it stands out on pale paths.
    return digits(font, "score_number_", 22, 17, {1.5, 1.5}, hex(0xfff6d6), hex(0xffb02e), 2.2, 1.0);
}

std::vector<Frame> tapStatusFrames(const Font& font) {
    std::vector<Frame> frames;
    frames.push_back(
        word(font, "perfect.png", "PERFECT!", 260, 72, hex(0xfff27a), hex(0xff9b1a), hex(0xffe066)));
    frames.push_back(word(font, "good.png", "GOOD!", 200, 72, hex(0xd8ff8a), hex(0x3fb83a), hex(0xa8f07a)));
    frames.push_back(word(font, "miss.png", "MISS", 170, 72, hex(0xe6ecf5), hex(0x7d8aa6), hex(0xb0c0e0)));
    return frames;
}

std::vector<Frame> bullseyeFrames() {
    std::vector<Frame> frames;
    const Stretch s{1.65, 1.0};
    frames.push_back(makeFrame("redNu_1.png", 100, 340, s, bullseyeColumn));
    frames.push_back(makeFrame("redNu_2.png", 100, 119, s,
                               [](cairo_t* cr, double w, double h) { target(cr, w, h, false); }));
    frames.push_back(makeFrame("redNu_3.png", 100, 119, s,
                               [](cairo_t* cr, double w, double h) { target(cr, w, h, true); }));
    return frames;
}

std::vector<Frame> countdownFrames(const Font& font) {
    std::vector<Frame> frames;
    const char* texts[4] = {"3", "2", "1", "GO!"};
    const Rgb tops[4] = {hex(0xff8a7a), hex(0xffc46a), hex(0xfff08a), hex(0xc8ff8a)};
    const Rgb bottoms[4] = {hex(0xd9362c), hex(0xf07a1a), hex(0xf0b81a), hex(0x3fb83a)};
    for (int i = 0; i < 4; ++i)
        frames.push_back(makeFrame("go_" + std::to_string(i + 1) + ".png", 180, 150, {1.5, 1.5},
                                   [&](cairo_t* cr, double w, double h) {
                                       countdownFace(cr, font, texts[i], tops[i], bottoms[i], w, h);
                                   }));
    return frames;
}

}  // namespace assetgen
