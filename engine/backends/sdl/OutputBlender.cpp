#include "OutputBlender.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace engine::sdl {
namespace {

Uint32* row(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * s->pitch) +
           x;
}

#ifdef __SSE2__
short lane(Uint32 v) {
    return static_cast<short>(static_cast<unsigned short>(v));
}

// x / 255 rounded down, exact for every x a product of two channels can be.
__m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(lane(0x8081))), 7);
}
#endif

// Twice the signed area of the triangle a, b, c (in SDL's half-pixel units: this is its
// cross_product).
std::int64_t cross(SDL_Point a, SDL_Point b, std::int64_t cx, std::int64_t cy) {
    return static_cast<std::int64_t>(b.x - a.x) * (cy - a.y) -
           static_cast<std::int64_t>(b.y - a.y) * (cx - a.x);
}

// SDL's top-left rule: which edges own the pixels whose centres lie on them.
bool topLeft(SDL_Point a, SDL_Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}

// n / d rounded down, stepped along a row: the quotient and remainder of a numerator that grows
// by the same amount at each pixel.
struct Stepper {
    std::int64_t q = 0, r = 0, dq = 0, dr = 0, d = 1;
    Stepper(std::int64_t n, std::int64_t step, std::int64_t divisor)
        : q(floorDiv(n, divisor)),
          r(n - q * divisor),
          dq(floorDiv(step, divisor)),
          dr(step - dq * divisor),
          d(divisor) {}
    void next() {
        q += dq;
        r += dr;
        if (r >= d) r -= d, ++q;
    }
};

// Adds texels to a run of output pixels as SDL_BLENDMODE_ADD does with a colour and opacity:
// each texel's channels tinted (c * m / 255), its alpha scaled the same way, the colour then
// weighted by that alpha (c * a / 255) and added, saturating. The RGB888 layout's top byte is
// cleared, as SDL writes it; ARGB8888 keeps the output's alpha.
class AddSpan {
public:
    AddSpan(SDL_Color c, bool keepAlpha) : mr_(c.r), mg_(c.g), mb_(c.b), ma_(c.a), keepAlpha_(keepAlpha) {}

    void operator()(const Uint32* in, Uint32* out, int n) const {
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i mods = _mm_set_epi16(lane(ma_), lane(mr_), lane(mg_), lane(mb_), lane(ma_), lane(mr_),
                                           lane(mg_), lane(mb_));
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        const __m128i outMask = _mm_set1_epi32(keepAlpha_ ? -1 : 0x00ffffff);
        // Two texels in 16-bit lanes: tinted, weighted by their own alpha, the alpha lane cleared.
        const auto weigh = [&](__m128i t) {
            const __m128i tinted = div255(_mm_mullo_epi16(t, mods));
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tinted, _MM_SHUFFLE(3, 3, 3, 3)),
                                                      _MM_SHUFFLE(3, 3, 3, 3));
            return _mm_and_si128(div255(_mm_mullo_epi16(tinted, alpha)), colourLanes);
        };
        for (; x + 4 <= n; x += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            auto* at4 = reinterpret_cast<__m128i*>(out + x);
            const __m128i added =
                _mm_packus_epi16(weigh(_mm_unpacklo_epi8(t, zero)), weigh(_mm_unpackhi_epi8(t, zero)));
            _mm_storeu_si128(at4, _mm_and_si128(_mm_adds_epu8(_mm_loadu_si128(at4), added), outMask));
        }
#endif
        for (; x < n; ++x) out[x] = one(in[x], out[x]);
    }

private:
    Uint32 one(Uint32 t, Uint32 d) const {
        const Uint32 a = ((t >> 24) * ma_) / 255;
        const Uint32 r = ((((t >> 16) & 0xff) * mr_) / 255) * a / 255;
        const Uint32 g = ((((t >> 8) & 0xff) * mg_) / 255) * a / 255;
        const Uint32 b = (((t & 0xff) * mb_) / 255) * a / 255;
        const Uint32 outR = std::min<Uint32>(255, ((d >> 16) & 0xff) + r);
        const Uint32 outG = std::min<Uint32>(255, ((d >> 8) & 0xff) + g);
        const Uint32 outB = std::min<Uint32>(255, (d & 0xff) + b);
        return (keepAlpha_ ? d & 0xff000000u : 0u) | (outR << 16) | (outG << 8) | outB;
    }

    Uint32 mr_, mg_, mb_, ma_;
    bool keepAlpha_;
};

// Blends texels over a run of output pixels as SDL_BLENDMODE_BLEND does. Untinted, SDL's x86
// blitter: a see-through texel leaves the pixel, an opaque one replaces it (alpha and all),
// any other gives c = (s a >> 8) + (d (255 - a) >> 8) per channel, its alpha lane s * 255 >> 8
// in place of s a. Tinted (a colour or an opacity), SDL's generic one: the texel tinted and
// weighted by its alpha (c * m / 255, then c * a / 255), then c + (255 - a) d / 255, the alpha
// a + (255 - a) d / 255; the RGB888 layout's top byte cleared.
class BlendSpan {
public:
    BlendSpan(SDL_Color c, bool keepAlpha)
        : mr_(c.r),
          mg_(c.g),
          mb_(c.b),
          ma_(c.a),
          plain_(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255),
          keepAlpha_(keepAlpha) {}

    void operator()(const Uint32* in, Uint32* out, int n) const {
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i ff = _mm_set1_epi16(255);
        const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        const auto alphas = [](__m128i v) {
            return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)),
                                       _MM_SHUFFLE(3, 3, 3, 3));
        };
        if (plain_) {
            const auto two = [&](__m128i s, __m128i d) {
                const __m128i a = alphas(s);
                const __m128i sm = _mm_or_si128(a, _mm_and_si128(alphaLane, ff));  // A A A 255
                return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sm), 8),
                                     _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(ff, a)), 8));
            };
            for (; x + 4 <= n; x += 4) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
                auto* at4 = reinterpret_cast<__m128i*>(out + x);
                const __m128i d = _mm_loadu_si128(at4);
                __m128i r = _mm_packus_epi16(two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
                const __m128i a = _mm_srli_epi32(s, 24);
                const __m128i clear = _mm_cmpeq_epi32(a, _mm_setzero_si128());
                const __m128i opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
                r = _mm_or_si128(_mm_andnot_si128(opaque, r), _mm_and_si128(opaque, s));
                r = _mm_or_si128(_mm_andnot_si128(clear, r), _mm_and_si128(clear, d));
                _mm_storeu_si128(at4, r);
            }
        } else {
            const __m128i mods = _mm_set_epi16(lane(ma_), lane(mr_), lane(mg_), lane(mb_), lane(ma_),
                                               lane(mr_), lane(mg_), lane(mb_));
            const __m128i outMask = _mm_set1_epi32(keepAlpha_ ? -1 : 0x00ffffff);
            const auto two = [&](__m128i s, __m128i d) {
                const __m128i t = div255(_mm_mullo_epi16(s, mods));
                const __m128i a = alphas(t);
                // Colour lanes weighted by the alpha, the alpha lane as it is.
                const __m128i c = _mm_or_si128(_mm_andnot_si128(alphaLane, div255(_mm_mullo_epi16(t, a))),
                                               _mm_and_si128(alphaLane, t));
                return _mm_add_epi16(c, div255(_mm_mullo_epi16(_mm_sub_epi16(ff, a), d)));
            };
            for (; x + 4 <= n; x += 4) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
                auto* at4 = reinterpret_cast<__m128i*>(out + x);
                const __m128i d = _mm_loadu_si128(at4);
                const __m128i r =
                    _mm_packus_epi16(two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                     two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
                _mm_storeu_si128(at4, _mm_and_si128(r, outMask));
            }
        }
#endif
        for (; x < n; ++x) out[x] = one(in[x], out[x]);
    }

private:
    static Uint32 channel(Uint32 v, int shift) {
        return (v >> shift) & 0xff;
    }
    Uint32 one(Uint32 s, Uint32 d) const {
        if (plain_) {
            const Uint32 a = s >> 24;
            if (a == 0) return d;
            if (a == 255) return s;
            Uint32 r = 0;
            for (int shift : {0, 8, 16, 24}) {
                const Uint32 m = shift == 24 ? 255 : a;
                r |=
                    std::min<Uint32>(255, (channel(s, shift) * m >> 8) + (channel(d, shift) * (255 - a) >> 8))
                    << shift;
            }
            return r;
        }
        const Uint32 a = channel(s, 24) * ma_ / 255;
        const Uint32 mods[3] = {mb_, mg_, mr_};
        Uint32 r = keepAlpha_ ? (a + (255 - a) * channel(d, 24) / 255) << 24 : 0;
        for (int i = 0; i < 3; ++i) {
            const int shift = 8 * i;
            const Uint32 c = channel(s, shift) * mods[i] / 255 * a / 255;
            r |= (c + (255 - a) * channel(d, shift) / 255) << shift;
        }
        return r;
    }

    Uint32 mr_, mg_, mb_, ma_;
    bool plain_, keepAlpha_;
};

}  // namespace

OutputBlender::~OutputBlender() = default;

bool OutputBlender::writes(const SDL_Surface* target) {
    return target && (target->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                      target->format->format == SDL_PIXELFORMAT_RGB888);
}

void OutputBlender::veil(SDL_Surface* target, SDL_Rect r, Uint32 argb) {
    const SDL_Rect whole{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&r, &whole, &r)) return;
    // Per channel d' = (d (256 - a) + s a) / 256, two channels to a multiply: each product stays
    // within its 16 bits. The alpha channel goes towards opaque, as SDL's blend takes it.
    const Uint32 a = argb >> 24, keep = 256 - a;
    if (a == 0) return;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const Uint32 addRB = (argb & 0x00ff00ffu) * a;
    const Uint32 addAG = (((argb >> 8) & 0x000000ffu) | 0x00ff0000u) * a;
#ifdef __SSE2__
    // Four pixels at a time, a channel to a 16-bit lane: B, G, R, A of each.
    const Uint32 sr = (argb >> 16) & 0xff, sg = (argb >> 8) & 0xff, sb = argb & 0xff;
    const __m128i keepLanes = _mm_set1_epi16(lane(keep));
    const __m128i addLanes = _mm_set_epi16(lane(255 * a), lane(sr * a), lane(sg * a), lane(sb * a),
                                           lane(255 * a), lane(sr * a), lane(sg * a), lane(sb * a));
    const __m128i zero = _mm_setzero_si128();
    const auto blend4 = [&](__m128i d) {
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keepLanes), addLanes), 8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keepLanes), addLanes), 8);
        return _mm_packus_epi16(lo, hi);
    };
#endif
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint32* out = row(target, r.x, y);
        int x = 0;
#ifdef __SSE2__
        for (; x + 4 <= r.w; x += 4) {
            auto* at4 = reinterpret_cast<__m128i*>(out + x);
            _mm_storeu_si128(at4, blend4(_mm_loadu_si128(at4)));
        }
#endif
        for (; x < r.w; ++x) {
            const Uint32 d = out[x];
            const Uint32 rb = (((d & 0x00ff00ffu) * keep + addRB) >> 8) & 0x00ff00ffu;
            const Uint32 ag = ((((d >> 8) & 0x00ff00ffu) * keep + addAG)) & 0xff00ff00u;
            out[x] = rb | ag;
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

bool OutputBlender::add(SDL_Surface* target, const SDL_Rect& clip, SDL_Surface* picture, const SDL_Rect& at,
                        SDL_ScaleMode scaleMode, SDL_Color colour) {
    if (at.w <= 0 || at.h <= 0) return true;
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&at, &clip, &inside)) return true;
    // SDL scales the whole picture to the size on the output first, then adds what shows.
    SDL_Surface* source = picture;
    if (at.w != picture->w || at.h != picture->h) source = scaled(picture, nullptr, at.w, at.h, scaleMode);
    if (!source) return false;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    const AddSpan span(colour, target->format->format == SDL_PIXELFORMAT_ARGB8888);
    for (int y = inside.y; y < inside.y + inside.h; ++y)
        span(row(source, inside.x - at.x, y - at.y), row(target, inside.x, y), inside.w);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

SDL_Surface* OutputBlender::scaled(SDL_Surface* picture, const SDL_Rect* source, int w, int h,
                                   SDL_ScaleMode scaleMode) {
    if (!scratch_ || scratch_->w < w || scratch_->h < h) {
        scratch_.reset(SDL_CreateRGBSurfaceWithFormat(0, std::max(w, scratch_ ? scratch_->w : 0),
                                                      std::max(h, scratch_ ? scratch_->h : 0), 32,
                                                      SDL_PIXELFORMAT_ARGB8888));
        if (!scratch_) return nullptr;
    }
    SDL_Rect whole{0, 0, w, h};
    const int rc = scaleMode == SDL_ScaleModeNearest
                       ? SDL_SoftStretch(picture, source, scratch_.get(), &whole)
                       : SDL_SoftStretchLinear(picture, source, scratch_.get(), &whole);
    return rc == 0 ? scratch_.get() : nullptr;
}

bool OutputBlender::blend(SDL_Surface* target, const SDL_Rect& clip, SDL_Surface* texels,
                          const SDL_Rect& source, const SDL_Rect& at, SDL_ScaleMode scaleMode,
                          SDL_Color colour) {
    if (at.w <= 0 || at.h <= 0) return true;
    if (at.w == source.w && at.h == source.h) return false;
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&at, &clip, &inside)) return true;
    // As SDL: the source scaled to the size on the output first, then blended where it shows.
    SDL_Surface* picture = scaled(texels, &source, at.w, at.h, scaleMode);
    if (!picture) return false;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    const BlendSpan span(colour, target->format->format == SDL_PIXELFORMAT_ARGB8888);
    for (int y = inside.y; y < inside.y + inside.h; ++y)
        span(row(picture, inside.x - at.x, y - at.y), row(target, inside.x, y), inside.w);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

bool OutputBlender::addTriangle(SDL_Surface* target, const SDL_Rect& clip, SDL_Point offset,
                                const SDL_Surface* texels, const SDL_Vertex (&v)[3]) {
    const SDL_Color c = v[0].color;
    for (const SDL_Vertex& corner : v)
        if (corner.color.r != c.r || corner.color.g != c.g || corner.color.b != c.b || corner.color.a != c.a)
            return false;
    // As SDL queues it: texels and whole pixels cut towards zero, positions in half pixels.
    SDL_Point s[3], d[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = {static_cast<int>(v[i].tex_coord.x * static_cast<float>(texels->w)),
                static_cast<int>(v[i].tex_coord.y * static_cast<float>(texels->h))};
        d[i] = {(static_cast<int>(v[i].position.x) + offset.x) * 2,
                (static_cast<int>(v[i].position.y) + offset.y) * 2};
    }
    std::int64_t area = cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return true;
    const int minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    const int minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    SDL_Rect box{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
    // The interpolation reaches the largest texel coordinate itself: those are one less.
    {
        const int sMaxX = std::max({s[0].x, s[1].x, s[2].x}), sMinX = std::min({s[0].x, s[1].x, s[2].x});
        const int sMaxY = std::max({s[0].y, s[1].y, s[2].y}), sMinY = std::min({s[0].y, s[1].y, s[2].y});
        for (SDL_Point& p : s) {
            if (sMaxX > sMinX && p.x == sMaxX) --p.x;
            if (sMaxY > sMinY && p.y == sMaxY) --p.y;
        }
    }
    const SDL_Rect whole{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&box, &whole, &box) || !SDL_IntersectRect(&box, &clip, &box)) return true;
    const bool clockwise = area > 0;
    area = area < 0 ? -area : area;
    // SDL keeps the third corner's texel times the area in an int: past that it is another
    // drawing (and SoftwareGeometry cuts such triangles up anyway).
    if (static_cast<std::int64_t>(s[2].x) * area > INT_MAX ||
        static_cast<std::int64_t>(s[2].y) * area > INT_MAX)
        return false;
    const int sign = clockwise ? 1 : -1;
    // Each edge function at the first pixel's centre, its step across and down.
    const std::int64_t stepX[3] = {sign * std::int64_t{d[1].y - d[2].y} * 2,
                                   sign * std::int64_t{d[2].y - d[0].y} * 2,
                                   sign * std::int64_t{d[0].y - d[1].y} * 2};
    const std::int64_t stepY[3] = {sign * std::int64_t{d[2].x - d[1].x} * 2,
                                   sign * std::int64_t{d[0].x - d[2].x} * 2,
                                   sign * std::int64_t{d[1].x - d[0].x} * 2};
    const std::int64_t px = std::int64_t{box.x} * 2 + 1, py = std::int64_t{box.y} * 2 + 1;
    std::int64_t rowW[3] = {sign * cross(d[1], d[2], px, py), sign * cross(d[2], d[0], px, py),
                            sign * cross(d[0], d[1], px, py)};
    const std::int64_t bias[3] = {topLeft(d[1], d[2], clockwise) ? 0 : -1,
                                  topLeft(d[2], d[0], clockwise) ? 0 : -1,
                                  topLeft(d[0], d[1], clockwise) ? 0 : -1};
    const std::int64_t s20x = s[0].x - s[2].x, s21x = s[1].x - s[2].x, s20y = s[0].y - s[2].y,
                       s21y = s[1].y - s[2].y;
    const std::int64_t s2xArea = s[2].x * area, s2yArea = s[2].y * area;

    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    // Without a tint SDL skips the multiplication, which by 255 changes nothing.
    const AddSpan span(c, target->format->format == SDL_PIXELFORMAT_ARGB8888);
    const auto texel = [texels](std::int64_t x, std::int64_t y) {
        return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(texels->pixels) +
                                                y * texels->pitch + x * 4);
    };
    constexpr int kRun = 64;
    Uint32 run[kRun];
    for (int y = 0; y < box.h; ++y) {
        // The pixels of this row inside all three edges: w + bias >= 0 for each.
        std::int64_t from = 0, to = box.w - 1;
        for (int e = 0; e < 3; ++e) {
            const std::int64_t w = rowW[e] + bias[e], step = stepX[e];
            if (step > 0)
                from = std::max(from, -floorDiv(w, step));
            else if (step < 0)
                to = std::min(to, floorDiv(w, -step));
            else if (w < 0)
                to = -1;
        }
        if (from <= to) {
            const std::int64_t w0 = rowW[0] + from * stepX[0], w1 = rowW[1] + from * stepX[1];
            Stepper sx(w0 * s20x + w1 * s21x + s2xArea, stepX[0] * s20x + stepX[1] * s21x, area);
            Stepper sy(w0 * s20y + w1 * s21y + s2yArea, stepX[0] * s20y + stepX[1] * s21y, area);
            Uint32* out = row(target, box.x + static_cast<int>(from), box.y + y);
            // The texels each pixel reads, gathered a run at a time, then added together. Inside
            // the triangle the interpolation stays on the texture (the corners' texels bound it).
            for (std::int64_t x = from; x <= to;) {
                const int n = static_cast<int>(std::min<std::int64_t>(kRun, to - x + 1));
                for (int i = 0; i < n; ++i, sx.next(), sy.next())
                    run[i] = texel(std::clamp<std::int64_t>(sx.q, 0, texels->w - 1),
                                   std::clamp<std::int64_t>(sy.q, 0, texels->h - 1));
                span(run, out, n);
                out += n;
                x += n;
            }
        }
        for (int e = 0; e < 3; ++e) rowW[e] += stepY[e];
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

}  // namespace engine::sdl
