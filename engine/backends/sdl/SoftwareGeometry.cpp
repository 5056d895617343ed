#include "SoftwareGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace engine::sdl {
namespace {

enum Corner { TL, BL, TR, BR };

// Farthest a position may lie from the origin, in pixels: SDL converts positions to int.
constexpr float kFar = 1 << 24;
// Longest side of a piece that is filled as triangles, in pixels: the filler's int products of
// half-pixel distances stay well inside an int.
constexpr double kMaxSide = 8192;
// Most pieces per side a quad is cut into for the filler.
constexpr int kMaxPieces = 64;
// The copy scales a rectangle that reaches off the output through a scratch surface of its
// whole size (and refuses sides over 65535): a larger one is filled as triangles, which touch
// only what is on the output.
constexpr double kMaxCopyPixels = 16.0 * 1024 * 1024;
constexpr float kMaxCopySide = 16384;
constexpr std::int64_t kIntMax = INT_MAX;

// Texel of coordinate t on a side of n texels, as SDL works it out.
int texel(float t, int n) {
    return static_cast<int>(t * static_cast<float>(n));
}

// t kept in 0..1 (SDL refuses a whole batch over one coordinate outside it); NaN becomes 0.
float unit(float t) {
    return t > 0 ? (t < 1 ? t : 1) : 0;
}

bool sameColour(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

using Box = SoftwareGeometry::Box;

Box bounds(const SDL_Vertex (&q)[4]) {
    Box b{q[0].position.x, q[0].position.y, q[0].position.x, q[0].position.y};
    for (const SDL_Vertex& v : q) {
        b.x0 = std::min(b.x0, v.position.x);
        b.y0 = std::min(b.y0, v.position.y);
        b.x1 = std::max(b.x1, v.position.x);
        b.y1 = std::max(b.y1, v.position.y);
    }
    return b;
}

// The point a fraction t of the way from a to b; exactly a at 0 and b at 1.
SDL_Vertex between(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    const auto mix = [t](float p, float q) { return (1 - t) * p + t * q; };
    const auto mixColour = [t](Uint8 p, Uint8 q) {
        return static_cast<Uint8>(std::lround((1 - t) * static_cast<float>(p) + t * static_cast<float>(q)));
    };
    SDL_Vertex v;
    v.position = {mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)};
    v.color = {mixColour(a.color.r, b.color.r), mixColour(a.color.g, b.color.g),
               mixColour(a.color.b, b.color.b), mixColour(a.color.a, b.color.a)};
    v.tex_coord = {unit(mix(a.tex_coord.x, b.tex_coord.x)), unit(mix(a.tex_coord.y, b.tex_coord.y))};
    return v;
}

}  // namespace

void SoftwareGeometry::begin(int texWidth, int texHeight, int width, int height, bool alphaBlend) {
    vertices_.clear();
    indices_.clear();
    texWidth_ = texWidth > 0 && texHeight > 0 ? texWidth : 0;
    texHeight_ = texWidth_ > 0 ? texHeight : 0;
    width_ = width;
    height_ = height;
    alphaBlend_ = alphaBlend;
    halfTexelU_ = texWidth_ > 0 ? 0.5f / static_cast<float>(texWidth_) : 0;
    halfTexelV_ = texHeight_ > 0 ? 0.5f / static_cast<float>(texHeight_) : 0;
    last_.valid = false;
}

// Where the copy between two corners goes: whole pixel counts across and down, a float hair
// under one counting as it.
SDL_FRect SoftwareGeometry::copiedTo(float x0, float y0, float x1, float y1) {
    constexpr float kSlack = 1.0f / 128;
    return {x0, y0, std::trunc(x1 - x0 + kSlack), std::trunc(y1 - y0 + kSlack)};
}

bool SoftwareGeometry::onOutput(const SDL_Vertex (&q)[4]) const {
    return onOutput(bounds(q));
}

bool SoftwareGeometry::onOutput(const Box& b) const {
    return b.x1 > 0 && b.x0 < static_cast<float>(width_) && b.y1 > 0 && b.y0 < static_cast<float>(height_);
}

std::optional<SoftwareGeometry::Copy> SoftwareGeometry::add(const SDL_Vertex (&corners)[4], bool asCopy) {
    SDL_Vertex q[4];
    for (int k = 0; k < 4; ++k) {
        q[k] = corners[k];
        q[k].tex_coord = {unit(q[k].tex_coord.x), unit(q[k].tex_coord.y)};
    }
    const Box b = bounds(q);
    if (!onOutput(b)) return std::nullopt;
    const auto x = [&q](int k) { return q[k].position.x; };
    const auto y = [&q](int k) { return q[k].position.y; };
    const bool upright = x(TL) == x(BL) && x(TR) == x(BR) && y(TL) == y(TR) && y(BL) == y(BR);
    const bool turned = x(TL) == x(TR) && x(BL) == x(BR) && y(TL) == y(BL) && y(TR) == y(BR);
    if (upright || turned) {
        if (b.x0 == b.x1 || b.y0 == b.y1) return std::nullopt;
        int topLeft = TL, bottomRight = BR;  // as a sprite that is not turned has them
        if (!(upright && x(TL) < x(TR) && y(TL) < y(BL)))
            for (int k = 0; k < 4; ++k) {
                if (x(k) == b.x0 && y(k) == b.y0) topLeft = k;
                if (x(k) == b.x1 && y(k) == b.y1) bottomRight = k;
            }
        if (copiesExactly(q, b, upright, topLeft, bottomRight)) {
            if (asCopy && texWidth_ > 0) return copyBetween(q[topLeft], q[bottomRight]);
            // SDL takes the copy for two triangles on the top-left to bottom-right diagonal.
            const std::size_t base = vertices_.size();
            vertices_.resize(base + 4);
            std::copy(q, q + 4, vertices_.begin() + static_cast<std::ptrdiff_t>(base));
            const int first = static_cast<int>(base), c = topLeft == TL || topLeft == BR ? BL : TL,
                      c2 = 3 - c;
            indices_.insert(indices_.end(), {first + topLeft, first + bottomRight, first + c, first + topLeft,
                                             first + bottomRight, first + c2});
            return std::nullopt;
        }
    }
    const int pieces = piecesPerSide(q, b);
    if (pieces == 1) {
        addPiece(q);
        return std::nullopt;
    }
    // A parallelogram cut along its own sides: every piece maps the texture as the whole did.
    cutsAlong(q[TL], q[TR], pieces, cutsAcross_);
    cutsAlong(q[TL], q[BL], pieces, cutsDown_);
    const std::size_t across = cutsAcross_.size();
    grid_.resize(across * cutsDown_.size());
    for (std::size_t j = 0; j < cutsDown_.size(); ++j) {
        const SDL_Vertex left = between(q[TL], q[BL], cutsDown_[j]),
                         right = between(q[TR], q[BR], cutsDown_[j]);
        for (std::size_t i = 0; i < across; ++i) grid_[j * across + i] = between(left, right, cutsAcross_[i]);
    }
    for (std::size_t j = 0; j + 1 < cutsDown_.size(); ++j)
        for (std::size_t i = 0; i + 1 < across; ++i) {
            const SDL_Vertex piece[4] = {grid_[j * across + i], grid_[(j + 1) * across + i],
                                         grid_[j * across + i + 1], grid_[(j + 1) * across + i + 1]};
            if (onOutput(piece)) addPiece(piece);
        }
    return std::nullopt;
}

// The copy SDL makes of two triangles on the diagonal from a (top-left on the output) to b
// (bottom-right): the texels between their coordinates, truncated, mirrored where they run
// backwards. SDL truncates the place and the size on the output to whole pixels each; a size
// a hair under a whole number of pixels (float error in the corners: 31.99998 for a sprite 32
// pixels wide) is taken as that number, where SDL would draw the texels one pixel smaller,
// rescaled.
SoftwareGeometry::Copy SoftwareGeometry::copyBetween(const SDL_Vertex& a, const SDL_Vertex& b) const {
    Copy c;
    c.source.x = static_cast<int>(a.tex_coord.x * static_cast<float>(texWidth_));
    c.source.y = static_cast<int>(a.tex_coord.y * static_cast<float>(texHeight_));
    c.source.w =
        static_cast<int>(b.tex_coord.x * static_cast<float>(texWidth_) - static_cast<float>(c.source.x));
    c.source.h =
        static_cast<int>(b.tex_coord.y * static_cast<float>(texHeight_) - static_cast<float>(c.source.y));
    c.at = copiedTo(a.position.x, a.position.y, b.position.x, b.position.y);
    int flip = SDL_FLIP_NONE;
    if (c.source.w < 0) {
        flip |= SDL_FLIP_HORIZONTAL;
        c.source.w = -c.source.w;
        c.source.x -= c.source.w;
    }
    if (c.source.h < 0) {
        flip |= SDL_FLIP_VERTICAL;
        c.source.h = -c.source.h;
        c.source.y -= c.source.h;
    }
    c.flip = static_cast<SDL_RendererFlip>(flip);
    c.colour = a.color;
    return c;
}

// Where to cut the side from a to b into pieces: fractions from 0 to 1. Where the texture runs
// along the side over at least two texels a piece, the cuts fall on texel edges, so that every
// piece shows whole texels just as the uncut quad would.
void SoftwareGeometry::cutsAlong(const SDL_Vertex& a, const SDL_Vertex& b, int pieces,
                                 std::vector<float>& cuts) const {
    cuts.clear();
    const float du = (b.tex_coord.x - a.tex_coord.x) * static_cast<float>(texWidth_);
    const float dv = (b.tex_coord.y - a.tex_coord.y) * static_cast<float>(texHeight_);
    const bool alongU = du != 0 && dv == 0, alongV = dv != 0 && du == 0;
    const float from = alongU ? a.tex_coord.x * static_cast<float>(texWidth_)
                              : a.tex_coord.y * static_cast<float>(texHeight_);
    const float span = alongU ? du : dv;
    const bool onEdges = (alongU || alongV) && std::fabs(span) >= 2.0f * static_cast<float>(pieces);
    cuts.push_back(0);
    for (int k = 1; k < pieces; ++k) {
        const float even = static_cast<float>(k) / static_cast<float>(pieces);
        cuts.push_back(onEdges ? (std::round(from + even * span) - from) / span : even);
    }
    cuts.push_back(1);
}

// Whether SDL's rectangle copy of the screen-aligned quad q (upright: its top edge level, else
// turned a quarter), on the diagonal from topLeft to bottomRight, shows what the quad means; if
// so q's texture coordinates are readied for it.
bool SoftwareGeometry::copiesExactly(SDL_Vertex (&q)[4], const Box& box, bool upright, int topLeft,
                                     int bottomRight) const {
    if (!sameColour(q[TL].color, q[BL].color) || !sameColour(q[TL].color, q[TR].color) ||
        !sameColour(q[TL].color, q[BR].color))
        return false;
    const float w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (static_cast<double>(w) * h > kMaxCopyPixels || w > kMaxCopySide || h > kMaxCopySide) return false;
    if (texWidth_ == 0) return alphaBlend_;  // the copy fills untextured rectangles by alpha
    // The texture must run along the screen's axes: corners level on the screen share a v,
    // corners above each other share a u.
    const auto u = [&q](int k) { return q[k].tex_coord.x; };
    const auto v = [&q](int k) { return q[k].tex_coord.y; };
    const bool along = upright ? v(TL) == v(TR) && v(BL) == v(BR) && u(TL) == u(BL) && u(TR) == u(BR)
                               : u(TL) == u(TR) && u(BL) == u(BR) && v(TL) == v(BL) && v(TR) == v(BR);
    if (!along) return false;
    return copiedTexels(q[topLeft].tex_coord, q[bottomRight].tex_coord);
}

// The copy takes the texel rectangle between the coordinates of its top-left corner a and its
// bottom-right corner b (and no others), truncating each. Both are moved half a texel inwards
// from a texel's edge so float error cannot cost a texel: a up, b towards a's far side. False
// (a and b left as they were) when the copy would not show the texels.
bool SoftwareGeometry::copiedTexels(SDL_FPoint& a, SDL_FPoint& b) const {
    const SDL_FPoint ra{unit(a.x + halfTexelU_), unit(a.y + halfTexelV_)};
    const SDL_FPoint rb{unit(b.x + (b.x > a.x ? halfTexelU_ : -halfTexelU_)),
                        unit(b.y + (b.y > a.y ? halfTexelV_ : -halfTexelV_))};
    // A span under a texel would be filled with the vertex colour, not copied; a smooth
    // stretch of a span one texel wide reads the texels on either side of it, before the
    // texture's start or past its end at its corners.
    const int sx = texel(ra.x, texWidth_), sy = texel(ra.y, texHeight_);
    const int sw = static_cast<int>(rb.x * static_cast<float>(texWidth_) - static_cast<float>(sx));
    const int sh = static_cast<int>(rb.y * static_cast<float>(texHeight_) - static_cast<float>(sy));
    if (sw == 0 || sh == 0 || std::abs(sw) == 1) return false;
    a = ra;
    b = rb;
    return true;
}

std::optional<SoftwareGeometry::Copy> SoftwareGeometry::uprightCopy(const Box& at, SDL_FPoint a, SDL_FPoint b,
                                                                    SDL_Color colour) const {
    if (texWidth_ == 0 || !onOutput(at)) return std::nullopt;
    const float w = at.x1 - at.x0, h = at.y1 - at.y0;
    if (static_cast<double>(w) * h > kMaxCopyPixels || w > kMaxCopySide || h > kMaxCopySide)
        return std::nullopt;
    // The sprites of a batch often show one frame after another: its texels are worked out once.
    if (!last_.valid || last_.a.x != a.x || last_.a.y != a.y || last_.b.x != b.x || last_.b.y != b.y) {
        last_ = {true, a, b, false, {}, SDL_FLIP_NONE};
        SDL_FPoint ta = a, tb = b;
        if (copiedTexels(ta, tb)) {
            const Copy c =
                copyBetween(SDL_Vertex{{at.x0, at.y0}, colour, ta}, SDL_Vertex{{at.x1, at.y1}, colour, tb});
            last_.copied = true;
            last_.source = c.source;
            last_.flip = c.flip;
        }
    }
    if (!last_.copied) return std::nullopt;
    return Copy{last_.source, copiedTo(at.x0, at.y0, at.x1, at.y1), last_.flip, colour};
}

// Pieces per side that keep the filler's products inside an int for every piece.
int SoftwareGeometry::piecesPerSide(const SDL_Vertex (&q)[4], const Box& b) const {
    const double w = static_cast<double>(b.x1) - b.x0, h = static_cast<double>(b.y1) - b.y0;
    int reach = 1;
    if (texWidth_ > 0)
        for (const SDL_Vertex& v : q)
            reach = std::max({reach, texel(v.tex_coord.x, texWidth_), texel(v.tex_coord.y, texHeight_)});
    for (int n = 1; n < kMaxPieces; ++n) {
        // Twice a triangle's area in half pixels is at most four times its box in pixels;
        // truncating the corners to pixels may widen the box by one on each side.
        const double pw = w / n + 2, ph = h / n + 2;
        // Cuts on texel edges may make a piece up to half as long again.
        if (pw <= kMaxSide && ph <= kMaxSide && 4 * pw * ph * reach <= static_cast<double>(kIntMax / 4))
            return n;
    }
    return kMaxPieces;
}

// Texel coordinates of a piece for the filler, which truncates them to texels: a piece lying
// within one texel along an axis reads that texel; otherwise its coordinates round to the
// nearest texel edge. Then the piece goes as two triangles of their own (no shared index, so
// SDL never takes them for a rectangle), split along the diagonal through the corner nearest
// the texture's origin, which comes third in both: the filler multiplies the third corner's
// texel coordinate by the area.
void SoftwareGeometry::addPiece(const SDL_Vertex (&piece)[4]) {
    SDL_Vertex q[4];
    std::copy(piece, piece + 4, q);
    int nearest = TL;
    if (texWidth_ > 0) {
        const auto toTexels = [&q](float SDL_FPoint::*axis, int n) {
            float lo = q[0].tex_coord.*axis, hi = lo;
            for (const SDL_Vertex& v : q)
                lo = std::min(lo, v.tex_coord.*axis), hi = std::max(hi, v.tex_coord.*axis);
            // A thousandth of a texel of slack for float error at texel edges.
            const float size = static_cast<float>(n);
            const float first = std::floor(lo * size + 1e-3f);
            if (first >= std::ceil(hi * size - 1e-3f) - 1) {
                const float centre = (std::min(first, size - 1) + 0.5f) / size;
                for (SDL_Vertex& v : q) v.tex_coord.*axis = centre;
            } else {
                const float half = 0.5f / size;
                for (SDL_Vertex& v : q) v.tex_coord.*axis = unit(v.tex_coord.*axis + half);
            }
        };
        toTexels(&SDL_FPoint::x, texWidth_);
        toTexels(&SDL_FPoint::y, texHeight_);
        int best = INT_MAX;
        for (int k = 0; k < 4; ++k) {
            const int reach =
                std::max(texel(q[k].tex_coord.x, texWidth_), texel(q[k].tex_coord.y, texHeight_));
            if (reach < best) best = reach, nearest = k;
        }
    }
    const int opposite = 3 - nearest;  // TL-BR, BL-TR
    int others[2], n = 0;
    for (int k = 0; k < 4; ++k)
        if (k != nearest && k != opposite) others[n++] = k;
    addTriangle(q[others[0]], q[opposite], q[nearest]);
    addTriangle(q[opposite], q[others[1]], q[nearest]);
}

void SoftwareGeometry::addTriangle(SDL_Vertex a, SDL_Vertex b, SDL_Vertex c) {
    SDL_Vertex t[3] = {a, b, c};
    if (texWidth_ > 0) {
        // SDL keeps a triangle inside the texture by pulling in its corners on the far edge, but
        // only when the triangle spans more than one texel: one lying on the far edge itself
        // would be read from just past it. Move it onto the last texel (pieces are readied so
        // that this does not happen; other quads may still get here).
        const auto pullIn = [&t](float SDL_FPoint::*axis, int n) {
            const int k0 = texel(t[0].tex_coord.*axis, n);
            if (k0 == n && texel(t[1].tex_coord.*axis, n) == n && texel(t[2].tex_coord.*axis, n) == n)
                for (SDL_Vertex& v : t)
                    v.tex_coord.*axis = (static_cast<float>(n) - 0.5f) / static_cast<float>(n);
        };
        pullIn(&SDL_FPoint::x, texWidth_);
        pullIn(&SDL_FPoint::y, texHeight_);
    }
    if (!fillsSafely(t)) return;
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), t, t + 3);
    for (int k = 0; k < 3; ++k) indices_.push_back(base + k);
}

// Whether SDL's filler keeps every int it works out for triangle t in range, worked out the
// way it does: corners truncated to pixels in half-pixel units, the cross products of their
// distances, and the third corner's texel coordinate times the area.
bool SoftwareGeometry::fillsSafely(const SDL_Vertex* t) const {
    std::int64_t dx[3], dy[3];
    for (int k = 0; k < 3; ++k) {
        const SDL_FPoint p = t[k].position;
        if (!(std::fabs(p.x) <= kFar && std::fabs(p.y) <= kFar)) return false;
        dx[k] = static_cast<std::int64_t>(static_cast<int>(p.x)) * 2;
        dy[k] = static_cast<std::int64_t>(static_cast<int>(p.y)) * 2;
    }
    const std::int64_t cross1 = (dx[1] - dx[0]) * (dy[2] - dy[0]);
    const std::int64_t cross2 = (dy[1] - dy[0]) * (dx[2] - dx[0]);
    const std::int64_t area = std::abs(cross1 - cross2);
    if (area == 0 || std::abs(cross1) > kIntMax || std::abs(cross2) > kIntMax || area > kIntMax) return false;
    // Edge functions at pixel centres inside the box: products of distances within the box.
    const std::int64_t reach = std::max(*std::max_element(dx, dx + 3) - *std::min_element(dx, dx + 3),
                                        *std::max_element(dy, dy + 3) - *std::min_element(dy, dy + 3)) +
                               2;
    if (2 * reach * reach > kIntMax) return false;
    if (texWidth_ == 0) return true;
    const auto third = [t](float SDL_FPoint::*axis, int n) -> std::int64_t {
        int s[3];
        for (int k = 0; k < 3; ++k) s[k] = texel(t[k].tex_coord.*axis, n);
        const int hi = std::max({s[0], s[1], s[2]}), lo = std::min({s[0], s[1], s[2]});
        return hi > lo && s[2] == hi ? s[2] - 1 : s[2];
    };
    return third(&SDL_FPoint::x, texWidth_) * area <= kIntMax &&
           third(&SDL_FPoint::y, texHeight_) * area <= kIntMax;
}

}  // namespace engine::sdl
