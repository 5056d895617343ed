/*
 * Turns a list of drawn frames into one texture plus a record of where each went, then prints
 * those records as a property list. packSheet trims the frames, sorts their padded sizes from big
 * to small and offers them to maxRects for one texture size after another until everything fits;
 * copyFrame then moves the pixels. The Placement records link the two halves: frameListPlist reads
 * them and the texture's size, but not the pixels, so packSheet has to run first. Nothing is kept
 * between calls.
 */
#include "SheetPacker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace assetgen {
namespace {

constexpr int kPad = 1;  // transparent pixels kept around every frame in the texture

// Serves both as a wanted size, where x and y are ignored, and as a real rectangle in the texture,
// either free or taken.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Trim {
    int x = 0, y = 0, w = 1, h = 1;
};

// Finds the smallest rectangle holding every pixel whose alpha, the top byte, is not zero. The
// maxima start at -1, so a negative maxX afterwards means no visible pixel was met. The flush
// makes cairo finish pending drawing before the pixels are read.
Trim trimOf(const Canvas& c) {
    cairo_surface_flush(c.surface());
    int minX = c.width(), minY = c.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if ((c.pixel(x, y) >> 24) != 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return {};  // an empty frame keeps one transparent pixel
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

/// MaxRects with the best-short-side-fit rule. Returns nullopt when the frames do not fit.
/// Frames are never turned: SDL's software renderer, which draws the headless screenshots,
/// shows a frame stored a quarter turn transposed.
std::optional<std::vector<Box>> maxRects(int binW, int binH, const std::vector<Box>& sizes,
                                         const std::vector<std::size_t>& order) {
    std::vector<Box> free{{0, 0, binW, binH}};
    std::vector<Box> placed(sizes.size());
    for (std::size_t index : order) {
        const Box& want = sizes[index];
        int bestShort = INT32_MAX, bestLong = INT32_MAX;
        Box best;
        bool found = false;
        for (const Box& f : free) {
            if (want.w > f.w || want.h > f.h) continue;
            const int shortSide = std::min(f.w - want.w, f.h - want.h),
                      longSide = std::max(f.w - want.w, f.h - want.h);
            // The leftover on the tighter side decides and the other side breaks ties. A 12 x 14
            // box in a 32 x 32 space leaves 20 and 18, so it scores 18, then 20. On a full tie the
            // earlier free box stays.
            if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
                bestShort = shortSide, bestLong = longSide;
                best = {f.x, f.y, want.w, want.h};
                found = true;
            }
        }
        // One frame without room rejects the whole size; packSheet then tries the next one.
        if (!found) return std::nullopt;
        placed[index] = best;

        std::vector<Box> next;
        for (const Box& f : free) {
            const bool overlaps =
                best.x < f.x + f.w && best.x + best.w > f.x && best.y < f.y + f.h && best.y + best.h > f.y;
            if (!overlaps) {
                next.push_back(f);
                continue;
            }
            // Each strip left around the placed box keeps the full height or width of the free
            // box, so strips may overlap each other. A 12 x 14 box at the corner of a 32 x 32
            // space leaves {12,0,20,32} and {0,14,32,18}. This is why a later placement must be
            // cut out of every free box it touches, not just the one it was put in.
            if (best.x > f.x) next.push_back({f.x, f.y, best.x - f.x, f.h});
            if (best.x + best.w < f.x + f.w)
                next.push_back({best.x + best.w, f.y, f.x + f.w - best.x - best.w, f.h});
            if (best.y > f.y) next.push_back({f.x, f.y, f.w, best.y - f.y});
            if (best.y + best.h < f.y + f.h)
                next.push_back({f.x, best.y + best.h, f.w, f.y + f.h - best.y - best.h});
        }
        // Drop free boxes that lie inside another one.
        free.clear();
        for (std::size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (std::size_t j = 0; j < next.size() && !inside; ++j) {
                if (i == j) continue;
                const Box& a = next[i];
                const Box& b = next[j];
                const bool contained =
                    a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
                const bool same = a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
                // Of several identical boxes the first one stays. Without the j < i test they
                // would eliminate each other and the space would be lost.
                inside = contained && (!same || j < i);
            }
            if (!inside) free.push_back(next[i]);
        }
    }
    return placed;
}

// Copies the 32-bit pixels unchanged, without blending. Since it writes straight into cairo's
// memory, the surface must be flushed before and marked dirty after, or cairo could work from
// stale contents. The stride counts bytes and may exceed width times 4. Nothing is clipped, so the
// caller must pass a spot where the trimmed frame fits.
void copyFrame(const Canvas& src, const Trim& t, Canvas& dst, int dx, int dy) {
    cairo_surface_flush(dst.surface());
    unsigned char* data = cairo_image_surface_get_data(dst.surface());
    const int stride = cairo_image_surface_get_stride(dst.surface());
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x)
            *reinterpret_cast<std::uint32_t*>(data + (dy + y) * stride + (dx + x) * 4) =
                src.pixel(t.x + x, t.y + y);
    cairo_surface_mark_dirty(dst.surface());
}

// %g drops trailing zeros, so whole values print as integers: 16.0 gives "16" and -3.5 gives
// "-3.5".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string point(double x, double y) {
    return "{" + num(x) + "," + num(y) + "}";
}
std::string rect(double x, double y, double w, double h) {
    return "{" + point(x, y) + "," + point(w, h) + "}";
}

std::string key(const std::string& k, int indent) {
    return std::string(indent, '\t') + "<key>" + k + "</key>\n";
}
std::string str(const std::string& v, int indent) {
    return std::string(indent, '\t') + "<string>" + v + "</string>\n";
}
std::string boolean(bool v, int indent) {
    return std::string(indent, '\t') + (v ? "<true/>\n" : "<false/>\n");
}

}  // namespace

PackedSheet packSheet(const std::vector<Frame>& frames) {
    std::vector<Trim> trims;
    std::vector<Box> sizes;
    for (const Frame& f : frames) {
        trims.push_back(trimOf(f.canvas));
        // Each frame reserves its own margin on all sides, so a 10 x 12 frame books 12 x 14 and
        // two neighbours end up at least two transparent pixels apart.
        sizes.push_back({0, 0, trims.back().w + 2 * kPad, trims.back().h + 2 * kPad});
    }
    // Biggest first; equal frames keep the order they were given in.
    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    // The longer side is compared first, then the area. Both use the padded sizes.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int ma = std::max(sizes[a].w, sizes[a].h), mb = std::max(sizes[b].w, sizes[b].h);
        if (ma != mb) return ma > mb;
        return sizes[a].w * sizes[a].h > sizes[b].w * sizes[b].h;
    });

    // The smallest power-of-two texture that takes every frame.
    std::vector<std::pair<int, int>> candidates;
    for (int w = 32; w <= 4096; w *= 2)
        for (int h = 32; h <= 4096; h *= 2)
            if (w <= 2 * h && h <= 2 * w) candidates.push_back({w, h});
    // Sorts by area, and the wider shape goes first when areas match: 32 x 32, 64 x 32, 32 x 64,
    // 64 x 64. The loops above allow no side longer than twice the other.
    std::stable_sort(candidates.begin(), candidates.end(), [](auto a, auto b) {
        if (a.first * a.second != b.first * b.second) return a.first * a.second < b.first * b.second;
        return a.first > b.first;
    });
    for (auto [w, h] : candidates) {
        auto placed = maxRects(w, h, sizes, order);
        if (!placed) continue;
        PackedSheet sheet{Canvas(w, h), {}};
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Box& box = (*placed)[i];
            const Trim& t = trims[i];
            Placement p;
            p.name = frames[i].name;
            // The box includes the margin, so the visible pixels start kPad further in.
            p.x = box.x + kPad, p.y = box.y + kPad;
            p.w = t.w, p.h = t.h;
            p.trimX = t.x, p.trimY = t.y;
            p.sourceW = frames[i].canvas.width(), p.sourceH = frames[i].canvas.height();
            copyFrame(frames[i].canvas, t, sheet.texture, p.x, p.y);
            sheet.placements.push_back(p);
        }
        return sheet;
    }
    throw std::runtime_error("frames do not fit in a 4096 x 4096 texture");
}

std::string frameListPlist(const PackedSheet& sheet, const std::string& textureName, int format) {
    std::vector<const Placement*> sorted;
    for (const Placement& p : sheet.placements) sorted.push_back(&p);
    // Sorts pointers into sheet.placements, which stays untouched here. The list thus runs by
    // name, independent of the order of packing.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "\t<dict>\n";
    out += key("frames", 2);
    out += "\t\t<dict>\n";
    for (const Placement* p : sorted) {
        // Distance from the centre of the original frame to the centre of the trimmed part, with y
        // pointing up. A 10 x 12 part at (2,2) in a 20 x 20 frame gives {-3,2}: left of the centre
        // and above it.
        const double offX = p->trimX + p->w / 2.0 - p->sourceW / 2.0;
        const double offY = p->sourceH / 2.0 - (p->trimY + p->h / 2.0);
        out += key(p->name, 3);
        out += "\t\t\t<dict>\n";
        // Any value other than 3 takes the second branch, yet is still written as the format
        // number in the metadata.
        if (format == 3) {
            out += key("aliases", 4) + "\t\t\t\t<array/>\n";
            out += key("spriteOffset", 4) + str(point(offX, offY), 4);
            out += key("spriteSize", 4) + str(point(p->w, p->h), 4);
            out += key("spriteSourceSize", 4) + str(point(p->sourceW, p->sourceH), 4);
            out += key("textureRect", 4) + str(rect(p->x, p->y, p->w, p->h), 4);
            out += key("textureRotated", 4) + boolean(false, 4);
        } else {
            out += key("frame", 4) + str(rect(p->x, p->y, p->w, p->h), 4);
            out += key("offset", 4) + str(point(offX, offY), 4);
            out += key("rotated", 4) + boolean(false, 4);
            out += key("sourceColorRect", 4) + str(rect(p->trimX, p->trimY, p->w, p->h), 4);
            out += key("sourceSize", 4) + str(point(p->sourceW, p->sourceH), 4);
        }
        out += "\t\t\t</dict>\n";
    }
    out += "\t\t</dict>\n";
    out += key("metadata", 2);
    out += "\t\t<dict>\n";
    out += key("format", 3) + "\t\t\t<integer>" + std::to_string(format) + "</integer>\n";
    out += key("pixelFormat", 3) + str("RGBA8888", 3);
    out += key("premultiplyAlpha", 3) + boolean(false, 3);
    out += key("realTextureFileName", 3) + str(textureName, 3);
    out += key("size", 3) + str(point(sheet.texture.width(), sheet.texture.height()), 3);
    out += key("textureFileName", 3) + str(textureName, 3);
    out += "\t\t</dict>\n";
    out += "\t</dict>\n</plist>\n";
    return out;
}

}  // namespace assetgen
