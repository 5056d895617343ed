/*
 * Lays pictures out on one sheet in two passes: positions are worked out first, with text measured
 * on a small spare canvas, then the sheet is created at the resulting height and painted. Pictures
 * are gathered by group in order of first appearance and wrapped into rows inside a block, and the
 * blocks are set on shelves from left to right. The layout keeps pointers into the given list, so
 * that list must stay unchanged until painting is done.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Paint.h"

namespace assetgen {
namespace {

constexpr double kSheetWidth = 2000;
constexpr double kGap = 26;
constexpr double kLabel = 22;
constexpr double kHeader = 46;

/// Pictures larger than this many units on either side are shown reduced.
double reductionOf(double w, double h) {
    // The longer side alone decides and both sides shrink alike: 1200 x 600 becomes 400 x 200, and
    // 1500 x 300 becomes 250 x 50.
    const double m = std::max(w, h);
    if (m <= 800) return 1;
    if (m <= 1400) return 1.0 / 3;
    return 1.0 / 6;
}

struct Item {
    const Output::Shown* shown;
    double x = 0, y = 0, w = 0, h = 0, cellW = 0;
    double reduce = 1;
};

}  // namespace

Canvas contactSheet(const std::vector<Output::Shown>& shown, const Font& font) {
    std::vector<std::string> groups;
    for (const auto& s : shown)
        if (std::find(groups.begin(), groups.end(), s.group) == groups.end()) groups.push_back(s.group);

    // Each group is a block of rows; blocks are then set side by side on shelves, in order.
    Canvas measure(8, 8);
    std::vector<Item> items;
    std::vector<std::pair<std::string, std::pair<double, double>>> headers;
    double shelfX = kGap, shelfY = kGap, shelfH = 0;
    for (const std::string& g : groups) {
        std::vector<Item> block;
        double x = 0, y = kHeader, rowH = 0, blockW = 0;
        for (const auto& s : shown) {
            if (s.group != g) continue;
            Item it;
            it.shown = &s;
            const double w = s.canvas->width() * s.stretch.sx, h = s.canvas->height() * s.stretch.sy;
            it.reduce = reductionOf(w, h);
            it.w = w * it.reduce, it.h = h * it.reduce;
            // Room for the reduction mark is kept even at full size, so that a long name under a
            // narrow picture does not run into the next cell.
            it.cellW = std::max(it.w, textWidth(measure.cr(), font, s.name + " (1/6)", 15));
            // The test on x keeps a cell wider than the sheet in the row it starts, instead of
            // leaving an empty row above it.
            if (x + it.cellW > kSheetWidth - 2 * kGap && x > 0) {
                x = 0;
                y += rowH + kLabel + kGap;
                rowH = 0;
            }
            it.x = x, it.y = y;
            x += it.cellW + kGap;
            blockW = std::max(blockW, x);
            rowH = std::max(rowH, it.h);
            block.push_back(it);
        }
        const double blockH = y + rowH + kLabel;
        blockW = std::max(blockW, textWidth(measure.cr(), font, g, 30) + kGap);
        // A full row ends at 1948 at most; with its trailing gap the block is 1974 wide, and from
        // the left gap of 26 it reaches exactly 2000, which still fits.
        if (shelfX + blockW > kSheetWidth && shelfX > kGap) {
            shelfX = kGap;
            shelfY += shelfH + kGap * 2;
            shelfH = 0;
        }
        headers.push_back({g, {shelfX, shelfY}});
        for (Item& it : block) {
            // Positions were relative to the block until now, because its shelf is known only once
            // its whole width is.
            it.x += shelfX, it.y += shelfY;
            items.push_back(it);
        }
        shelfX += blockW + kGap * 2;
        shelfH = std::max(shelfH, blockH);
    }
    const double y = shelfY + shelfH + kGap;

    Canvas sheet(static_cast<int>(kSheetWidth), static_cast<int>(std::ceil(y)));
    cairo_t* cr = sheet.cr();
    // A quiet checker shows where pictures are transparent.
    setColor(cr, hex(0x77726a));
    cairo_paint(cr);
    setColor(cr, hex(0x6d6860));
    for (int cy = 0; cy < sheet.height(); cy += 16)
        for (int cx = (cy / 16) % 2 * 16; cx < sheet.width(); cx += 32) cairo_rectangle(cr, cx, cy, 16, 16);
    cairo_fill(cr);

    for (const auto& [name, at] : headers) {
        TextStyle st;
        st.size = 30;
        st.align = Align::Left;
        st.fill = kCream;
        drawText(cr, font, name, at.first, at.second + 16, st);
    }
    for (const Item& it : items) {
        const Output::Shown& s = *it.shown;
        cairo_save(cr);
        const double ox = it.x + (it.cellW - it.w) / 2;
        cairo_translate(cr, ox, it.y);
        cairo_scale(cr, s.stretch.sx * it.reduce, s.stretch.sy * it.reduce);
        // Set after the scaling, since cairo ties a source to the user space in force at this
        // call.
        cairo_set_source_surface(cr, s.canvas->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        // A thin frame around the picture's box.
        cairo_rectangle(cr, ox + 0.5, it.y + 0.5, it.w - 1, it.h - 1);
        setColor(cr, hex(0xfff4dc), 0.25);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        TextStyle st;
        st.size = 15;
        st.fill = kCream;
        std::string label = s.name;
        // Rounded, because 1 / reduce may fall just under 3 or 6 and a plain cast would then print
        // one less.
        if (it.reduce < 1)
            label += " (1/" + std::to_string(static_cast<int>(std::lround(1 / it.reduce))) + ")";
        drawText(cr, font, label, it.x + it.cellW / 2, it.y + it.h + 13, st);
    }
    return sheet;
}

}  // namespace assetgen
