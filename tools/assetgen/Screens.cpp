/*
 * Draws the game's full-screen pictures and boards with cairo and hands them to picture() under
 * one group name. The three make functions at the end give a file name, a size and a lambda, and
 * the lambda calls one page painter from the unnamed namespace. Page painters work back to front
 * in absolute coordinates, so what is drawn later covers what came before. They share small
 * helpers for text, cards, badges, trees and key caps, which leave their colour and line width set
 * on the context. Scattered details come from Rng objects with fixed seeds, so adding or moving a
 * draw changes what later draws of the same generator give.
 */
#include "Screens.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Characters.h"
#include "HudSheets.h"
#include "Kit.h"
#include "Paint.h"
#include "Rng.h"
#include "Scenery.h"
#include "UiPictures.h"

namespace assetgen {
namespace {

const std::string kGroup = "screens and boards";
constexpr Rgb kRed = hex(0xd9362c);
constexpr Rgb kParchment = hex(0xfbeccb);
constexpr Rgb kBrown = hex(0x6a3e22);

// The gradient spans exactly the rectangle's height, so top and bottom are the colours at its two
// edges. The rectangle is added to the current path, so call this with no path pending. The
// context holds its own reference to the pattern, which is why it can be destroyed here.
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

/// A row of round-topped trees against the sky, as one silhouette.
void treeLine(cairo_t* cr, Rng& rng, double w, double baseY, double height, Rgb c) {
    // The silhouette is solid down to 400 below baseY. On the night pictures that runs off the
    // bottom edge; the menu and the ending paint their meadow over it, so there the tree lines
    // must come before the ground.
    cairo_move_to(cr, -20, baseY + 400);
    cairo_line_to(cr, -20, baseY);
    // Each crown is 2r wide and the next begins before it ends, so no sky shows between them. With
    // height 100 and r 50, a factor of 0.8 starts the next crown 80 further on, 20 inside the
    // last. A curve climbs three quarters of the way to its control points: ends 20 above baseY
    // and a top 80 above give a peak at 65.
    for (double x = -20; x < w + 40;) {
        const double r = rng.real(height * 0.35, height * 0.6);
        const double top = baseY - rng.real(height * 0.5, height);
        cairo_line_to(cr, x, baseY - height * 0.2);
        cairo_curve_to(cr, x, top, x + 2 * r, top, x + 2 * r, baseY - height * 0.2);
        // The step is a share of height, so height must be above zero for the loop to end.
        x += 2 * r * rng.real(0.7, 0.95);
    }
    // The last crown ends beyond w + 40, so the slanted closing edge stays outside the picture.
    cairo_line_to(cr, w + 40, baseY + 400);
    cairo_close_path(cr);
    flat(cr, c);
}

/// A tall tree at the side of a picture: trunk with roots and a crown of bushes.
void sideTree(cairo_t* cr, std::uint64_t seed, double x, double groundY, double height, double width,
              Rgb leaf) {
    // The tree has its own generator, so its shape depends on seed and not on what the page has
    // drawn before it.
    Rng rng(seed);
    const double top = groundY - height;
    // The trunk is 18 wider on each side at the ground than its nominal width and 4 narrower at
    // the top. It stops at top + 100, and that flat end is left for the crown to hide.
    cairo_move_to(cr, x - width / 2 - 18, groundY);
    cairo_curve_to(cr, x - width / 2, groundY - 20, x - width / 2, groundY - 60, x - width / 2 + 4,
                   top + 100);
    cairo_line_to(cr, x + width / 2 - 4, top + 100);
    cairo_curve_to(cr, x + width / 2, groundY - 60, x + width / 2, groundY - 20, x + width / 2 + 18, groundY);
    cairo_close_path(cr);
    shadeFill(cr, hex(0x8a5a36), 0.25, 0.35);
    inkStroke(cr, 3);
    for (int i = 0; i < 7; ++i) {
        const double bx = x + rng.real(-width * 0.3, width * 0.3), by = rng.real(top + 140, groundY - 30);
        cairo_move_to(cr, bx, by);
        cairo_curve_to(cr, bx + 4, by + 14, bx - 4, by + 28, bx + 2, by + 40);
        setColor(cr, hex(0x5e3b22), 0.8);
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
    }
    // Nine bushes sit on an ellipse around top + 80. For a width of 90 it reaches 117 to each side
    // and 60 up and down.
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2 * kPi / 9;
        drawBush(cr, rng.next(), x + std::cos(a) * width * 1.3, top + 80 + std::sin(a) * 60, rng.real(56, 76),
                 leaf, darken(leaf, 0.4), lighten(leaf, 0.3));
    }
    // Drawn last, this bush fills the gap in the middle of the ring and covers the trunk's cut-off
    // end.
    drawBush(cr, rng.next(), x, top + 70, 80, leaf, darken(leaf, 0.4), lighten(leaf, 0.3));
}

/// Big title letters: a red gradient inside a cream rim inside a dark outline.
void title(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy, double size, Rgb top,
           Rgb bottom) {
    // The same text is drawn three times at one spot, with outline widths of 0.16, 0.09 and 0.025
    // of the size; at size 100 that is 16, 9 and 2.5. The widest has to go first: each later pass
    // covers the middle of the one before and leaves a ring of it showing. Only the first pass
    // sets a shadow.
    TextStyle outer;
    outer.size = size;
    outer.fill = kInk;
    outer.outlineWidth = size * 0.16;
    outer.shadow = size * 0.06;
    outer.shadowAlpha = 0.4;
    drawText(cr, font, text, cx, cy, outer);
    TextStyle rim;
    rim.size = size;
    rim.fill = kCream;
    rim.outline = kCream;
    rim.outlineWidth = size * 0.09;
    drawText(cr, font, text, cx, cy, rim);
    TextStyle face;
    face.size = size;
    face.gradient = true;
    face.fill = top;
    face.fill2 = bottom;
    face.outlineWidth = size * 0.025;
    drawText(cr, font, text, cx, cy, face);
}

// One pass of text, for running lines where title() would be too heavy. Callers pass an outline
// and its colour where the words lie over a picture, as with "x2" beside a foe.
void words(cairo_t* cr, const Font& font, const std::string& text, double x, double y, double size, Rgb c,
           Align align = Align::Center, double outline = 0, Rgb outlineColor = kInk) {
    TextStyle st;
    st.size = size;
    st.fill = c;
    st.align = align;
    st.outlineWidth = outline;
    st.outline = outlineColor;
    drawText(cr, font, text, x, y, st);
}

/// A parchment card with a soft shadow and a stitched border.
void card(cairo_t* cr, double x, double y, double w, double h, double r = 36) {
    // The shadow sticks out 8 to the right and 12 below the given rectangle, so callers leave room
    // for it. In aboutBoard the card runs from 6 to w - 8, and its shadow ends exactly at w.
    roundedRectPath(cr, x + 8, y + 12, w, h, r);
    flat(cr, kInk, 0.3);
    roundedRectPath(cr, x, y, w, h, r);
    shadeFill(cr, kParchment, 0.2, 0.1);
    // This stroke follows the outline that shadeFill leaves as the current path.
    setColor(cr, kInk);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // The stitched line lies 12 inside the edge with a corner radius smaller by 10, so r must be
    // above 10; the default 36 gives 26.
    roundedRectPath(cr, x + 12, y + 12, w - 24, h - 24, r - 10);
    setColor(cr, hex(0xc98a4a), 0.85);
    cairo_set_line_width(cr, 3);
    const double dash[2] = {12, 9};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // The dash pattern belongs to the context and nothing here saves or restores it, so without
    // this reset the strokes that follow would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
}

/// A round badge behind a character portrait, with a coloured rim.
void badge(cairo_t* cr, double cx, double cy, double r, Rgb rim) {
    ellipsePath(cr, cx, cy, r, r);
    shadeFill(cr, hex(0xfff8e6), 0.1, 0.08);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 7);
    // The path is kept so that both strokes run along the same circle: 4 of colour over 7 of ink
    // leaves 1.5 of ink showing on each side.
    cairo_stroke_preserve(cr);
    setColor(cr, rim);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

/// A red "no" sign over a friend's portrait.
void forbidden(cairo_t* cr, double cx, double cy, double r) {
    // Starting a new sub-path keeps cairo from joining the arc to a point left over from earlier
    // drawing.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    // The bar's ends lie at 0.7r both ways, about 0.99r from the centre, so they meet the ring.
    // Ring and bar form one path, which lets the red stroke cover the ink where they cross; the
    // ink keeps a rim of 0.06r on each side.
    cairo_move_to(cr, cx - r * 0.7, cy - r * 0.7);
    cairo_line_to(cr, cx + r * 0.7, cy + r * 0.7);
    setColor(cr, kInk);
    cairo_set_line_width(cr, r * 0.28);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xe8343f));
    cairo_set_line_width(cr, r * 0.16);
    cairo_stroke(cr);
}

// The ink follows the burst's path before the white dot is added, so the dot itself gets no
// outline.
void tapMark(cairo_t* cr, double cx, double cy, double r) {
    // A burst where a finger taps.
    starPath(cr, cx, cy, r, r * 0.5, 8, 10);
    shadeFill(cr, hex(0xffe066), 0.5, 0.1);
    inkStroke(cr, 2.6);
    ellipsePath(cr, cx, cy, r * 0.3, r * 0.3);
    flat(cr, kWhite);
}

// ---------------------------------------------------------------------------------------------

void menuBackground(cairo_t* cr, const Font& font, double w, double h) {
    // This one generator feeds both tree lines and then the flowers, in that order. The side trees
    // bring their own seeds and are not affected by it.
    Rng rng(11);
    // The sky goes down to 620 and the meadow starts at 600, so the overlap leaves no seam at the
    // horizon.
    verticalGradient(cr, 0, 0, w, 620, hex(0x9fd6f0), hex(0xffe2b0));
    glow(cr, 520, 470, 260, hex(0xfff4c8), 0.9);
    treeLine(cr, rng, w, 560, 90, hex(0x8cb8a0));
    treeLine(cr, rng, w, 610, 110, hex(0x5f9a6e));
    // The meadow and the path winding off to the distant cottage.
    verticalGradient(cr, 0, 600, w, h - 600, hex(0x86c25a), hex(0x5a9a3a));
    // The path narrows from 520 wide below the picture's bottom edge to 14 wide at y 588, which
    // gives the depth. Its far end is covered by the cottage drawn afterwards.
    cairo_move_to(cr, 410, 588);
    cairo_curve_to(cr, 380, 640, 300, 700, 330, 800);
    cairo_curve_to(cr, 350, 900, 160, 1000, 120, h + 10);
    cairo_line_to(cr, 640, h + 10);
    cairo_curve_to(cr, 600, 1000, 520, 900, 470, 800);
    cairo_curve_to(cr, 430, 700, 450, 640, 424, 588);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 588, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.93, 0.84, 0.64);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.86, 0.72, 0.5);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    inkStroke(cr, 2.5, hex(0x9a7a4a));
    // The cottage far away at the end of the path.
    cairo_save(cr);
    // 375 is half the cottage's width of 750, so the small cottage is centred on x 417, the middle
    // of the path's far end (410 to 424). At 0.16 it is about 99 high and stands from y 500 to
    // 599, where the meadow begins. The translation comes before the scale so that the offset is
    // in picture units.
    cairo_translate(cr, 417 - 375 * 0.16, 500);
    cairo_scale(cr, 0.16, 0.16);
    drawCottage(cr, 750, 620);
    cairo_restore(cr);
    // Flowers and tufts over the meadow.
    for (int i = 0; i < 90; ++i) {
        const double x = rng.real(0, w), y = rng.real(640, h);
        // Keeps flowers out of a band 140 to each side of a straight line standing in for the
        // path. At y 800 its centre is 375, so x from 235 to 515 is skipped; at y 1000 the centre
        // is 315. A skipped flower has used two random draws, a painted one uses a third for its
        // colour.
        if (std::abs(x - (375 + (y - 800) * -0.3)) < 140) continue;
        // Flowers grow towards the viewer: s is about 6.7 at y 640 and 14.9 at y 1134, and the
        // radius is half of that.
        const double s = 6 + (y - 600) / 60;
        ellipsePath(cr, x, y, s * 0.5, s * 0.5);
        flat(cr, rng.chance(0.5) ? kWhite : hex(0xffd24a), 0.9);
    }
    // Big trees framing the picture.
    sideTree(cr, 21, 40, 760, 720, 90, hex(0x4f9e3a));
    sideTree(cr, 22, 716, 720, 680, 80, hex(0x5fae4a));
    // The wolf peeking round the left tree, the girl on the path.
    const std::vector<Frame> wolf = wolfFrames(2);
    // Both stand clear of the buttons' column, which the panel fills from y 600 down.
    stamp(cr, wolf[1], 138, 560, 0.95, 8);
    const std::vector<Frame> girl = redhoodFrames(2);
    // Index 8 means redhoodFrames must return at least nine frames; finalPicture uses the same
    // one.
    stamp(cr, girl[8], 612, 548, 0.95);
    // The title.
    title(cr, font, "Red Hood", w / 2, 170, 128, hex(0xff6a5a), hex(0xb0201a));
    TextStyle sub;
    sub.size = 40;
    sub.fill = kCream;
    sub.outlineWidth = 4;
    drawText(cr, font, "a forest tap tale", w / 2, 268, sub);
}

void splash(cairo_t* cr, const Font& font, double w, double h) {
    Rng rng(5);
    verticalGradient(cr, 0, 0, w, h, hex(0x10243a), hex(0x1f4a4a));
    // The farther row is lighter and goes first. Both silhouettes reach below y 1134, so this page
    // needs no ground of its own.
    treeLine(cr, rng, w, 980, 220, hex(0x173a36));
    treeLine(cr, rng, w, 1060, 200, hex(0x0f2a28));
    // Fireflies.
    for (int i = 0; i < 50; ++i) {
        const double x = rng.real(0, w), y = rng.real(300, h);
        glow(cr, x, y, rng.real(8, 16), hex(0xd8ff7a), 0.6);
    }
    // The lantern: our mark.
    const double cx = w / 2, cy = 430;
    glow(cr, cx, cy + 20, 260, hex(0xffc850), 0.55);
    cairo_new_sub_path(cr);
    // Angles grow clockwise on cairo's downward y axis, so going from pi to 2 pi draws the upper
    // half of the circle, the carrying ring.
    cairo_arc(cr, cx, cy - 120, 26, kPi, 2 * kPi);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 10);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0x5a4a3a));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    roundedRectPath(cr, cx - 70, cy - 110, 140, 26, 8);
    part(cr, hex(0x5a4a3a), 4);
    cairo_move_to(cr, cx - 62, cy - 84);
    cairo_line_to(cr, cx + 62, cy - 84);
    cairo_line_to(cr, cx + 76, cy + 70);
    cairo_line_to(cr, cx - 76, cy + 70);
    cairo_close_path(cr);
    // The glass corners are about 104 from the centre, so a radius of 110 brings the outer colour
    // just past them.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 10, cx, cy, 110);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.98, 0.8);
    cairo_pattern_add_color_stop_rgb(p, 1, 1, 0.72, 0.25);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    inkStroke(cr, 5);
    // The two bars lean outwards with the glass: 25.5 from the middle at the top and 31.5 at the
    // bottom, where the glass is 62 and 76 to each side.
    for (double x : {-30.0, 30.0}) {
        cairo_move_to(cr, cx + x * 0.85, cy - 84);
        cairo_line_to(cr, cx + x * 1.05, cy + 70);
    }
    setColor(cr, hex(0x5a4a3a));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // The flame.
    cairo_move_to(cr, cx, cy - 40);
    cairo_curve_to(cr, cx + 24, cy - 6, cx + 22, cy + 30, cx, cy + 34);
    cairo_curve_to(cr, cx - 22, cy + 30, cx - 24, cy - 6, cx, cy - 40);
    cairo_close_path(cr);
    shadeFill(cr, hex(0xff8a2a), 0.6, 0.1);
    inkStroke(cr, 3);
    // The base starts 4 above the glass's lower edge and is drawn after it, so it covers the
    // joint.
    roundedRectPath(cr, cx - 84, cy + 66, 168, 28, 8);
    part(cr, hex(0x5a4a3a), 4);
    title(cr, font, "LANTERRA", w / 2, 640, 84, hex(0xffe27a), hex(0xf08a1a));
    words(cr, font, "presents", w / 2, 720, 40, kCream);
    title(cr, font, "Red Hood", w / 2, 850, 110, hex(0xff6a5a), hex(0xb0201a));
}

/// One row of the help page: a picture on the left, short lines on the right.
void helpRow(cairo_t* cr, const Font& font, double y, const std::vector<std::string>& lines,
             const std::function<void(double cx, double cy)>& picture) {
    picture(180, y);
    // Centres the block of lines on y, with 42 between lines: two lines land at y - 21 and y + 21.
    // For an empty list the value goes unused, as the loop draws nothing.
    double ly = y - (lines.size() - 1) * 21.0;
    for (const std::string& l : lines) {
        words(cr, font, l, 330, ly, 34, kBrown, Align::Left);
        ly += 42;
    }
}

/// A key cap with its letter (or a short name), as the help page and the level cards show keys.
void keyCap(cairo_t* cr, const Font& font, const std::string& label, double cx, double cy, double size) {
    // A single letter gives a square cap and a longer label a wider one: at size 40, "P" stays 40
    // wide and "Esc" gets 16.8 x 3 + 20 = 70.4. The length is counted in bytes, so the estimate
    // suits plain ASCII labels.
    const double kw = std::max(size, size * 0.42 * static_cast<double>(label.size()) + size * 0.5);
    roundedRectPath(cr, cx - kw / 2 + 2, cy - size / 2 + 4, kw, size, size * 0.2);
    flat(cr, kInk, 0.45);
    roundedRectPath(cr, cx - kw / 2, cy - size / 2, kw, size, size * 0.2);
    shadeFill(cr, hex(0xfff8e6), 0.12, 0.12);
    inkStroke(cr, std::max(2.0, size * 0.07));
    // Longer labels use smaller letters to fit the cap, 16.8 against 24.8 at size 40.
    words(cr, font, label, cx, cy, size * (label.size() > 1 ? 0.42 : 0.62), kBrown);
}

// Rows are placed by hand from y 218 down to the key caps, whose lower edge is at 980; the card
// ends at 1018. The frame sets are built once and the row lambdas refer to them, which works
// because helpRow calls its lambda before it returns.
void helpPage(cairo_t* cr, const Font& font, double w, double h) {
    verticalGradient(cr, 0, 0, w, h, hex(0x5fae4a), hex(0x3d8036));
    card(cr, 26, 24, w - 52, h - 140);
    title(cr, font, "HOW TO PLAY", w / 2, 92, 66, hex(0xff6a5a), hex(0xb0201a));
    const std::vector<Frame> wolf = wolfFrames(2), fox = foxFrames(2), bird = birdFrames(2),
                             sister = sisterFrames(2);
    const std::vector<Frame> items = itemFrames(2), bulls = bullseyeFrames();
    helpRow(cr, font, 218, {"Tap a target just as", "a foe walks onto it!"}, [&](double cx, double cy) {
        stamp(cr, bulls[1], cx, cy + 30, 0.9);
        stamp(cr, wolf[0], cx, cy - 10, 0.7);
        tapMark(cr, cx + 62, cy + 48, 22);
    });
    // Judgements: where the foe's middle is when you tap.
    const double jy = 340;
    // Frames 0, 1 and 2 are paired by position with the three captions below, so a change in the
    // order of tapStatusFrames would mislabel them.
    stamp(cr, tapStatusFrames(font)[0], 200, jy, 0.58);
    stamp(cr, tapStatusFrames(font)[1], 375, jy, 0.58);
    stamp(cr, tapStatusFrames(font)[2], 545, jy, 0.58);
    words(cr, font, "right in the middle", 200, jy + 34, 22, kBrown);
    words(cr, font, "near the edge", 375, jy + 34, 22, kBrown);
    words(cr, font, "off the target", 545, jy + 34, 22, kBrown);
    // Life is the bar at the top; hearts are the tries left when it runs out.
    helpRow(cr, font, 456, {"Foes that slip past", "cost you life."}, [&](double cx, double cy) {
        stamp(cr, wolf[2], cx - 30, cy - 14, 0.56);
        stamp(cr, fox[0], cx + 40, cy + 6, 0.56);
    });
    helpRow(cr, font, 574, {"A fox needs", "two taps!"}, [&](double cx, double cy) {
        stamp(cr, fox[6], cx, cy, 0.62);
        words(cr, font, "x2", cx + 70, cy - 40, 40, kRed, Align::Center, 4, kCream);
    });
    helpRow(cr, font, 692, {"Never tap a friend:", "it costs you life!"}, [&](double cx, double cy) {
        stamp(cr, bird[0], cx - 40, cy - 10, 0.54);
        stamp(cr, sister[0], cx + 40, cy, 0.54);
        forbidden(cr, cx + 76, cy - 48, 22);
    });
    helpRow(cr, font, 806, {"Potion: life back.", "Lightning: fills FEVER!"}, [&](double cx, double cy) {
        stamp(cr, items[0], cx - 40, cy, 0.68);
        stamp(cr, items[1], cx + 40, cy, 0.68);
    });
    // The keyboard, for a player at a desk.
    const double ky = 902;
    const char* lanes[4] = {"D", "F", "J", "K"};
    // Centres 50 apart with caps 42 wide leave gaps of 8; the last cap ends at 263, before the
    // text at 330.
    for (int i = 0; i < 4; ++i) keyCap(cr, font, lanes[i], 92 + i * 50, ky, 42);
    words(cr, font, "tap the four targets", 330, ky, 28, kBrown, Align::Left);
    keyCap(cr, font, "Esc", 116, ky + 58, 40);
    keyCap(cr, font, "P", 178, ky + 58, 40);
    words(cr, font, "pause the level", 330, ky + 58, 28, kBrown, Align::Left);
}

// What one level card shows. The lists are drawn from left to right in the order given, and an
// empty friends list also selects the shorter card with a tapping hint.
struct LevelCard {
    const char* name;
    std::vector<int> foes;     ///< 0 wolf, 1 fox, 2 bat
    std::vector<int> friends;  ///< 0 bird, 1 hunter
    bool items;
};

// Paints one level's card from a table, so level must be 1 to 5. The y positions run downwards
// from top, and the friends block pushes the lines after it further down.
void levelInfo(cairo_t* cr, const Font& font, double w, int level) {
    const LevelCard cards[5] = {
        {"Morning Path", {0}, {}, false},         {"Noon Meadow", {0}, {1}, true},
        {"Dusk Woods", {1, 0}, {1}, true},        {"Night Forest", {1, 0}, {0, 1}, true},
        {"Misty Glade", {2, 1, 0}, {0, 1}, true},
    };
    const LevelCard& c = cards[level - 1];
    // The level shows dimly behind the card.
    setColor(cr, hex(0x0c1020), 0.55);
    cairo_paint(cr);
    // The short card ends at 760 and the tall one at 930. The tall one holds the friends' heading
    // and row, which take 220 more.
    const double top = 200, bottom = c.friends.empty() ? 760 : 930;
    card(cr, 60, top, w - 120, bottom - top);
    // Ribbon with the level number.
    cairo_move_to(cr, 120, top - 20);
    cairo_line_to(cr, w - 120, top - 20);
    cairo_line_to(cr, w - 140, top + 30);
    cairo_line_to(cr, w - 120, top + 80);
    cairo_line_to(cr, 120, top + 80);
    cairo_line_to(cr, 140, top + 30);
    cairo_close_path(cr);
    part(cr, kRed, 4);
    title(cr, font, "LEVEL " + std::to_string(level), w / 2, top + 30, 64, hex(0xfff6b0), hex(0xffc23a));
    words(cr, font, c.name, w / 2, top + 132, 52, kBrown);

    const std::vector<Frame> wolf = wolfFrames(2), fox = foxFrames(2), bat = batFrames(2);
    const std::vector<Frame> bird = birdFrames(2), sister = sisterFrames(2), items = itemFrames(2);
    auto row = [&](double y, const std::vector<const Frame*>& frames, Rgb rim, bool friends) {
        // Centres the row whatever its length: at a width of 750, one portrait stands at 375 and
        // three at 225, 375 and 525. Badges of radius 62 then have 26 between them.
        const double spacing = 150, x0 = w / 2 - spacing * (frames.size() - 1) / 2.0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const double x = x0 + spacing * i;
            badge(cr, x, y, 62, rim);
            stamp(cr, *frames[i], x, y + 2, 0.74);
            if (friends) forbidden(cr, x + 44, y - 44, 20);
            // The fox is recognised by address, so the list must point at fox[0] itself; a pointer
            // to a copy of the frame would lose its "x2".
            if (!friends && frames[i] == &fox[0])
                words(cr, font, "x2", x + 50, y - 46, 34, kRed, Align::Center, 4, kCream);
        }
    };
    std::vector<const Frame*> foes;
    // A code other than 0 or 1 becomes the bat. The pointers lead into the frame vectors above,
    // which must stay unchanged until the rows are drawn.
    for (int f : c.foes) foes.push_back(f == 0 ? &wolf[0] : f == 1 ? &fox[0] : &bat[0]);
    words(cr, font, "TAP THEM!", w / 2, top + 210, 40, hex(0x3a8a32));
    row(top + 310, foes, hex(0x4caf3e), false);
    double y = top + 420;
    if (!c.friends.empty()) {
        std::vector<const Frame*> friends;
        for (int f : c.friends) friends.push_back(f == 0 ? &bird[0] : &sister[0]);
        words(cr, font, "DON'T TAP FRIENDS!", w / 2, y, 40, kRed);
        row(y + 100, friends, hex(0xe8343f), true);
        // Moves the items line from 620 to 840, below the friends' badges, which end at 782.
        y += 220;
    }
    if (c.friends.empty()) {
        words(cr, font, "Tap the target under it", w / 2, y + 8, 32, kBrown);
        words(cr, font, "as it walks over!", w / 2, y + 50, 32, kBrown);
    }
    // Table entries with items also have friends, so this line comes at y 840. With an empty
    // friends list it would fall at 620, where the tapping hint begins.
    if (c.items) {
        stamp(cr, items[0], w / 2 - 170, y, 0.5);
        stamp(cr, items[1], w / 2 + 170, y, 0.5);
        words(cr, font, "catch these too", w / 2, y, 30, kBrown);
    }
    // The keys of the four targets, in their lanes under them (the targets' centres are 797
    // pixels down this picture), or under the card where a tall card hides the targets.
    const char* keys[4] = {"D", "F", "J", "K"};
    const double keysY = c.friends.empty() ? 890 : 956;
    for (int i = 0; i < 4; ++i) keyCap(cr, font, keys[i], 87.5 + i * 185, keysY, 34);
    title(cr, font, "Tap anywhere to start!", w / 2, 1000, 50, kWhite, hex(0xffe27a));
    words(cr, font, "or press Space", w / 2, 1052, 30, kWhite, Align::Center, 4, kInk);
}

void finalPicture(cairo_t* cr, const Font& font, double w, double h) {
    // Feeds the tree lines, then the hearts, then the confetti; a change to an earlier group
    // rearranges the later ones.
    Rng rng(9);
    verticalGradient(cr, 0, 0, w, 700, hex(0xffd8a0), hex(0xffeccc));
    glow(cr, w / 2, 360, 340, hex(0xfff6d8), 0.9);
    treeLine(cr, rng, w, 560, 150, hex(0x6fa67a));
    treeLine(cr, rng, w, 600, 120, hex(0x4f8a5a));
    verticalGradient(cr, 0, 590, w, h - 590, hex(0x8cc863), hex(0x5f9e40));
    // The cottage, close.
    cairo_save(cr);
    cairo_translate(cr, 0, 330);
    drawCottage(cr, 750, 620);
    cairo_restore(cr);
    // Grandma at her door, and the girl running to her.
    const double gx = 300, gy = 694;
    groundShadow(cr, gx, gy + 96, 46, 10, 0.35);
    cairo_move_to(cr, gx - 44, gy + 96);
    cairo_curve_to(cr, gx - 40, gy + 20, gx - 30, gy - 20, gx, gy - 22);
    cairo_curve_to(cr, gx + 30, gy - 20, gx + 40, gy + 20, gx + 44, gy + 96);
    cairo_close_path(cr);
    part(cr, hex(0x7a5aa6), 3);
    cairo_move_to(cr, gx - 30, gy + 10);
    cairo_curve_to(cr, gx - 10, gy + 30, gx + 10, gy + 30, gx + 30, gy + 10);
    cairo_line_to(cr, gx + 24, gy - 16);
    cairo_line_to(cr, gx - 24, gy - 16);
    cairo_close_path(cr);
    part(cr, hex(0xe07a8a), 2.6);
    roundedRectPath(cr, gx - 22, gy + 30, 44, 60, 8);
    part(cr, kCream, 2.4);
    ellipsePath(cr, gx, gy - 52, 30, 30);
    part(cr, hex(0xffd6b3), 2.8);
    // Drawn before the hair, whose band then overlaps its lower edge.
    ellipsePath(cr, gx, gy - 86, 18, 14);
    part(cr, hex(0xeeeeee), 2.4);
    cairo_move_to(cr, gx - 30, gy - 56);
    cairo_curve_to(cr, gx - 30, gy - 86, gx + 30, gy - 86, gx + 30, gy - 56);
    cairo_curve_to(cr, gx + 20, gy - 70, gx - 20, gy - 70, gx - 30, gy - 56);
    cairo_close_path(cr);
    part(cr, hex(0xf2f2f2), 2.4);
    for (int side = -1; side <= 1; side += 2) {
        ellipsePath(cr, gx + side * 11, gy - 50, 8, 8);
        setColor(cr, kInk);
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
        happyEye(cr, gx + side * 11, gy - 50, 4, 2);
    }
    cheek(cr, gx - 20, gy - 38, 6, 0.5);
    cheek(cr, gx + 20, gy - 38, 6, 0.5);
    cairo_move_to(cr, gx - 8, gy - 34);
    cairo_curve_to(cr, gx - 4, gy - 28, gx + 4, gy - 28, gx + 8, gy - 34);
    inkStroke(cr, 2.4);
    const std::vector<Frame> girl = redhoodFrames(2);
    stamp(cr, girl[8], 440, 684, 1.0);
    for (int i = 0; i < 6; ++i) {
        // The hearts step 34 to the right with up to 10 of jitter, while their heights repeat 390,
        // 366 and 342.
        const double x = 290 + i * 34 + rng.real(-10, 10), y = 390 - (i % 3) * 24;
        heartPath(cr, x, y, rng.real(18, 26));
        part(cr, hex(0xe8343f), 2);
    }
    // Confetti.
    for (int i = 0; i < 60; ++i) {
        const double x = rng.real(0, w), y = rng.real(0, 300);
        if (y > 50 && y < 280 && x > 60 && x < w - 60) continue;  // keep the words clear
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Skipped pieces have used two random draws, painted ones go on to use one for the angle
        // and one for the colour.
        cairo_rotate(cr, rng.real(0, kPi));
        cairo_rectangle(cr, -5, -2.5, 10, 5);
        // Restoring before the fill is fine: the path is not part of cairo's saved state and keeps
        // the place and rotation it was built with.
        cairo_restore(cr);
        const Rgb cs[4] = {hex(0xe8343f), hex(0xffd23f), hex(0x4caf3e), hex(0x3f8fe0)};
        flat(cr, cs[rng.next() % 4]);
    }
    title(cr, font, "YOU MADE IT!", w / 2, 110, 84, hex(0xff6a5a), hex(0xb0201a));
    words(cr, font, "Grandma is safe and sound.", w / 2, 196, 38, kBrown, Align::Center, 0);
    words(cr, font, "Thank you for walking with me!", w / 2, 244, 32, kBrown);
}

void gameOverBoard(cairo_t* cr, const Font& font, double w, double h) {
    Rng rng(3);
    verticalGradient(cr, 0, 0, w, h, hex(0x16283e), hex(0x24484a));
    treeLine(cr, rng, w, h - 120, 180, hex(0x173a36));
    // Wolf eyes glinting in the dark.
    for (auto [x, y] : {std::pair{90.0, 790.0}, std::pair{660.0, 770.0}, std::pair{600.0, 840.0}}) {
        for (int side = -1; side <= 1; side += 2) {
            ellipsePath(cr, x + side * 11, y, 7, 4);
            flat(cr, hex(0xffd23f));
        }
    }
    // The board. The game places the best score at y 158, the judgement rows at 300, 397 and
    // 494 and the score at 595 (from the top of this picture); the captions sit to their left.
    card(cr, 50, 100, w - 100, 610);
    title(cr, font, "GAME OVER", w / 2, 58, 76, hex(0xff6a5a), hex(0xb0201a));
    // Captions in the judgement words' style: a gradient with a thick outline.
    title(cr, font, "BEST", 392, 158, 50, hex(0xffd86a), hex(0xe07a12));
    starPath(cr, 290, 158, 22, 10, 5);
    part(cr, hex(0xffd23f), 2.6);
    // The rules fall midway between neighbours: 228 between the best score at 158 and the first
    // row at 300, 545 between the last row at 494 and the score at 595.
    for (double y : {228.0, 545.0}) {
        cairo_move_to(cr, 110, y);
        cairo_line_to(cr, w - 110, y);
        setColor(cr, hex(0xc98a4a), 0.7);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    title(cr, font, "SCORE", 262, 595, 58, hex(0xff8a6a), hex(0xc02a22));
}

void aboutBoard(cairo_t* cr, const Font& font, double w, double h) {
    // The card reaches the picture's bottom edge: what lies under the board stays hidden.
    card(cr, 6, 2, w - 14, h - 3, 30);
    title(cr, font, "Red Hood", w / 2, 50, 50, hex(0xff6a5a), hex(0xb0201a));
    const char* lines[4] = {"Tap the targets and see the girl safe", "to her grandmother's cottage.",
                            "Pictures and sounds are drawn in code.",
                            "Font: Comic Neue (SIL Open Font License)"};
    // The four lines stand at 104, 138, 172 and 206, within a picture 284 high.
    for (int i = 0; i < 4; ++i) words(cr, font, lines[i], w / 2, 104 + i * 34, 25, kBrown);
}

void offerBoard(cairo_t* cr, const Font& font, double w, double h) {
    card(cr, 6, 6, w - 14, h - 16, 34);
    title(cr, font, "Out of hearts!", w / 2, 58, 54, hex(0xff6a5a), hex(0xb0201a));
    words(cr, font, "Watch a short video", w / 2, 126, 32, kBrown);
    words(cr, font, "for two hearts and try again?", w / 2, 166, 32, kBrown);
    // A film strip and two hearts.
    roundedRectPath(cr, w / 2 - 140, 206, 90, 62, 8);
    part(cr, hex(0x3a3f52), 3);
    // Eight holes, four along each edge of the strip, are gathered into one path and filled
    // together by the single flat call after the loop.
    for (int i = 0; i < 4; ++i) {
        roundedRectPath(cr, w / 2 - 134 + i * 21, 211, 12, 8, 2);
        roundedRectPath(cr, w / 2 - 134 + i * 21, 255, 12, 8, 2);
    }
    flat(cr, kCream);
    // A play triangle whose tip at y 237 is level with the middle of the strip, which runs from
    // 206 to 268.
    cairo_move_to(cr, w / 2 - 104, 226);
    cairo_line_to(cr, w / 2 - 80, 237);
    cairo_line_to(cr, w / 2 - 104, 248);
    cairo_close_path(cr);
    part(cr, kCream, 2);
    words(cr, font, "=", w / 2 - 10, 236, 44, kBrown);
    for (int i = 0; i < 2; ++i) {
        heartPath(cr, w / 2 + 60 + i * 56, 238, 48);
        shadeFill(cr, hex(0xe8343f), 0.45, 0.2);
        inkStroke(cr, 3);
    }
}

}  // namespace

// The lambdas refer to the local font, so picture() has to finish with them before this function
// returns; the same holds for the other two make functions.
void makeSplashAndMenu(Output& out) {
    const Font& font = out.font();
    picture(out, "slashscreen.png", 750, 1134, {1, 1}, kGroup,
            [&](cairo_t* cr, double w, double h) { splash(cr, font, w, h); });
    picture(out, "load_bg.png", 750, 1134, {1, 1}, kGroup,
            [&](cairo_t* cr, double w, double h) { menuBackground(cr, font, w, h); });
}

void makeHelpAndLevelCards(Output& out) {
    const Font& font = out.font();
    picture(out, "gameinfo.png", 750, 1134, {1, 1}, kGroup,
            [&](cairo_t* cr, double w, double h) { helpPage(cr, font, w, h); });
    // The range must match the five entries in levelInfo's table; a sixth level needs an entry
    // there first. The lambda refers to the loop variable, so each card is drawn during its own
    // turn.
    for (int level = 1; level <= 5; ++level)
        picture(out, "gameinfo_" + std::to_string(level) + ".png", 750, 1134, {1, 1}, kGroup,
                [&](cairo_t* cr, double w, double) { levelInfo(cr, font, w, level); });
}

void makeEndingAndBoards(Output& out) {
    const Font& font = out.font();
    picture(out, "gameWin.png", 750, 1134, {1, 1}, kGroup,
            [&](cairo_t* cr, double w, double h) { finalPicture(cr, font, w, h); });
    // 907 is four fifths of 1134, which leaves the tenth above and the tenth below that
    // overBack.png fills.
    picture(out, "overBg.png", 750, 907, {1, 1}, kGroup,
            [&](cairo_t* cr, double w, double h) { gameOverBoard(cr, font, w, h); });
    // Behind the game-over board, which leaves a tenth of the screen free above and below it:
    // the board's night sky above, its forest floor below.
    picture(out, "overBack.png", 16, 1134, {750.0 / 16, 1}, kGroup, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        // These repeat the colours of gameOverBoard's upper sky and its tree line, so a change
        // there has to be made here too.
        const Rgb sky = hex(0x16283e), floor = hex(0x173a36);
        cairo_pattern_add_color_stop_rgb(p, 0, sky.r, sky.g, sky.b);
        // The sky colour holds to 0.45 and turns into the floor colour by 0.55, about y 510 to
        // 624. That blend lies behind the board, so neither strip left free shows it.
        cairo_pattern_add_color_stop_rgb(p, 0.45, sky.r, sky.g, sky.b);
        cairo_pattern_add_color_stop_rgb(p, 0.55, floor.r, floor.g, floor.b);
        cairo_pattern_add_color_stop_rgb(p, 1, darken(floor, 0.3).r, darken(floor, 0.3).g,
                                         darken(floor, 0.3).b);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    // The services panel's headings, outlined like every other heading of the game.
    for (const char* heading : {"LEADERBOARDS", "ACHIEVEMENTS"}) {
        // The heading also forms the file name, "LEADERBOARDS" giving panel_leaderboards.png, so
        // rewording it renames the picture. The cast to unsigned char is there because tolower is
        // undefined for negative values other than EOF.
        std::string file = "panel_";
        for (const char* c = heading; *c; ++c)
            file += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        picture(out, file + ".png", 384, 76, {1, 1}, kGroup, [&](cairo_t* cr, double w, double h) {
            title(cr, font, heading, w / 2, h / 2, 50, hex(0xff6a5a), hex(0xb0201a));
        });
    }
    picture(out, "info_dev.png", 600, 284, {1, 1}, kGroup,
            [&](cairo_t* cr, double w, double h) { aboutBoard(cr, font, w, h); });
    picture(out, "warning.png", 600, 340, {1, 1}, kGroup,
            [&](cairo_t* cr, double w, double h) { offerBoard(cr, font, w, h); });
}

}  // namespace assetgen
