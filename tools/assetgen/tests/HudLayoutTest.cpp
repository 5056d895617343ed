// The built HUD pictures placed where the game's views put them on the 750 x 1134 screen: the
// top bar's captions, bars, score digits and pause button leave each other's ink alone, stay
// on the screen and are not cut by their own picture's edges.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

namespace {

constexpr double W = 750, H = 1134;
// Ink an eye notices; fainter anti-aliasing and soft shadows may touch.
constexpr int kInk = 40;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface load(const std::string& relPath) {
    const std::string path = std::string(REDHOOD_ASSET_DIR) + "/" + relPath;
    return Surface(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
}

/// A picture (a whole image or a sheet frame) at its place: centre, scale, untrimmed size.
struct Placed {
    std::string name;
    cairo_surface_t* surface = nullptr;
    int left = 0, top = 0;  // where the untrimmed picture's corner lies in the surface
    int width = 0, height = 0;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // the picture's pixels in the surface
    double cx = 0, cy = 0, sx = 1, sy = 1;

    int alphaAtPixel(int px, int py) const {
        const int x = left + px, y = top + py;
        if (x < clipX || y < clipY || x >= clipX + clipW || y >= clipY + clipH) return 0;
        const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] >> 24;
    }
    /// Alpha under a screen point (y up).
    int alphaAt(double x, double y) const {
        const double px = (x - cx) / sx + width / 2.0, py = height / 2.0 - (y - cy) / sy;
        if (px < 0 || py < 0 || px >= width || py >= height) return 0;
        return alphaAtPixel(static_cast<int>(px), static_cast<int>(py));
    }
    double halfW() const { return width * sx / 2; }
    double halfH() const { return height * sy / 2; }
};

class HudLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& runtime = engine::Runtime::instance();
        runtime.reset();
        runtime.setRenderer(&renderer_);
        engine::Files::instance().setAssetRoot(REDHOOD_ASSET_DIR);
        engine::SpriteFrameCache::instance().removeAll();
    }
    void TearDown() override {
        engine::SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAll();
        engine::Runtime::instance().reset();
        engine::Runtime::instance().setRenderer(nullptr);
    }

    Placed image(const std::string& file, double cx, double cy, double sx, double sy) {
        surfaces_.push_back(load(file));
        cairo_surface_t* s = surfaces_.back().get();
        EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << file;
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        return {file, s, 0, 0, w, h, 0, 0, w, h, cx, cy, sx, sy};
    }

    /// A frame of a sheet; frames are stored unturned, trimmed of their empty border.
    Placed frame(const std::string& sheet, const std::string& name, double cx, double cy, double scale) {
        auto& cache = engine::SpriteFrameCache::instance();
        EXPECT_TRUE(cache.addSpriteFramesWithFile(sheet + ".plist", sheet + ".png")) << sheet;
        engine::SpriteFrame* f = cache.getSpriteFrameByName(name);
        EXPECT_NE(f, nullptr) << name;
        if (!f) return {};
        EXPECT_FALSE(f->isRotated()) << name;
        surfaces_.push_back(load(sheet + ".png"));
        const engine::Rect r = f->getRect();
        const engine::Size o = f->getOriginalSize();
        const double trimX = (o.width - r.size.width) / 2 + f->getOffset().x;
        const double trimY = (o.height - r.size.height) / 2 - f->getOffset().y;
        const int x = static_cast<int>(r.origin.x), y = static_cast<int>(r.origin.y);
        return {name,
                surfaces_.back().get(),
                x - static_cast<int>(std::lround(trimX)),
                y - static_cast<int>(std::lround(trimY)),
                static_cast<int>(o.width),
                static_cast<int>(o.height),
                x,
                y,
                static_cast<int>(r.size.width),
                static_cast<int>(r.size.height),
                cx,
                cy,
                scale,
                scale};
    }

    engine::NullRenderer renderer_;
    std::vector<Surface> surfaces_;
};

/// The first screen point where both pictures show ink, as text; empty when there is none.
std::string overlap(const Placed& a, const Placed& b) {
    const double x0 = std::max(a.cx - a.halfW(), b.cx - b.halfW());
    const double x1 = std::min(a.cx + a.halfW(), b.cx + b.halfW());
    const double y0 = std::max(a.cy - a.halfH(), b.cy - b.halfH());
    const double y1 = std::min(a.cy + a.halfH(), b.cy + b.halfH());
    for (double y = y0; y < y1; y += 0.5)
        for (double x = x0; x < x1; x += 0.5)
            if (a.alphaAt(x, y) > kInk && b.alphaAt(x, y) > kInk)
                return a.name + " and " + b.name + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ")";
    return {};
}

/// Solid ink in the picture's outermost rows or columns: its drawing was cut by the edge (an
/// outline that only grazes the edge leaves a faint anti-aliased line there).
bool cutByItsEdges(const Placed& p) {
    constexpr int kSolid = 200;
    for (int x = 0; x < p.width; ++x)
        if (p.alphaAtPixel(x, 0) > kSolid || p.alphaAtPixel(x, p.height - 1) > kSolid) return true;
    for (int y = 0; y < p.height; ++y)
        if (p.alphaAtPixel(0, y) > kSolid || p.alphaAtPixel(p.width - 1, y) > kSolid) return true;
    return false;
}

bool inkOffScreen(const Placed& p) {
    for (int py = 0; py < p.height; ++py)
        for (int px = 0; px < p.width; ++px) {
            if (p.alphaAtPixel(px, py) <= kInk) continue;
            const double x = p.cx + (px + 0.5 - p.width / 2.0) * p.sx;
            const double y = p.cy + (p.height / 2.0 - py - 0.5) * p.sy;
            if (x < 0 || x > W || y < 0 || y > H) return true;
        }
    return false;
}

TEST_F(HudLayoutTest, TopBarPicturesKeepClearOfEachOtherAndOfTheScreenEdges) {
    // The status bar: the fever caption, its gauge to the right, the life bar below.
    Placed fever = image("fever.png", 0.1 * W, 0.98 * H, 1.5, 1.5);
    Placed feverBg = image("feverBgBar.png", 0, fever.cy, 0.3 * W / 180, 1.3);
    feverBg.cx = fever.cx + feverBg.width / 2.0 + fever.width * 1.5;
    ASSERT_EQ(feverBg.width, 180);
    Placed lifeBg = image("blodBarBg.png", 0, 0, 1, 1.2);
    lifeBg.sx = 0.7 * W / lifeBg.width;
    lifeBg.cx = 0.1 * W + lifeBg.width / 2.0;
    lifeBg.cy = feverBg.cy - lifeBg.height * 1.1;
    // The score caption with its digits to the right, and the pause button in the corner.
    Placed score = image("scoreMc.png", 0.6 * W, 0.98 * H, 1.5, 1.5);
    Placed pause = image("pause_btn.png", 0, 0, 1.4, 1.2);
    pause.cx = W - pause.width / 2.0 - 30;
    pause.cy = H - pause.height / 2.0 - 30;
    // The heart counter under the life bar.
    Placed heart = image("heart.png", 0, 0.9 * H, 1, 1);
    heart.cx = 0.05 * W + heart.width / 2.0;

    const std::vector<const Placed*> pictures = {&fever, &feverBg, &lifeBg, &score, &pause, &heart};
    for (const Placed* p : pictures) {
        EXPECT_FALSE(cutByItsEdges(*p)) << p->name;
        EXPECT_FALSE(inkOffScreen(*p)) << p->name;
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_EQ(overlap(*pictures[i], *pictures[j]), "");

    // Scores of up to four digits, every digit at every place of the row.
    for (int d = 0; d < 10; ++d) {
        double x = score.cx + score.width * score.sx;
        for (int place = 0; place < 4; ++place) {
            Placed digit =
                frame("scorenumber", "score_number_" + std::to_string(d) + ".png", x, score.cy, 1.5);
            digit.name += " at place " + std::to_string(place);
            EXPECT_FALSE(inkOffScreen(digit)) << digit.name;
            for (const Placed* p : pictures) EXPECT_EQ(overlap(digit, *p), "");
            x += digit.width * digit.sx * 1.1;
        }
    }
}

}  // namespace
