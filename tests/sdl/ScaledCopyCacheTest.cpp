// Scaled copies on SDL's software renderer: a large picture drawn scaled the same way two frames
// running comes from a copy from then on, and looks as it did drawn directly, colour, opacity and
// flips included; quads it cannot stand in for are left alone; copies go with their texture and
// when unused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ScaledCopyCache.h"
#include "SdlTest.h"

using engine::sdl::ScaledCopyCache;

namespace {

constexpr int kWidth = 400, kHeight = 300;

class ScaledCopyCacheTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        // A 40 x 30 picture of gradients with a see-through right quarter.
        std::vector<Uint32> px(40 * 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                px[static_cast<std::size_t>(y * 40 + x)] = (Uint32{x < 30 ? 255u : 90u} << 24) |
                                                           (Uint32(x * 6) << 16) | (Uint32(y * 8) << 8) |
                                                           0x40u;
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 40, 30);
        ASSERT_NE(texture, nullptr);
        SDL_UpdateTexture(texture, nullptr, px.data(), 40 * 4);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        cache = std::make_unique<ScaledCopyCache>(renderer);
    }
    void TearDown() override {
        cache.reset();
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        SdlTest::TearDown();
    }

    /// Corners top-left, bottom-left, top-right, bottom-right.
    struct Quad {
        SDL_Vertex v[4];
    };
    /// An upright quad over the whole texture (u flipped when asked), in one colour.
    static Quad quad(float x0, float y0, float x1, float y1, SDL_Color c, bool flipX = false) {
        const float u0 = flipX ? 1.0f : 0.0f, u1 = flipX ? 0.0f : 1.0f;
        return {
            {{{x0, y0}, c, {u0, 0}}, {{x0, y1}, c, {u0, 1}}, {{x1, y0}, c, {u1, 0}}, {{x1, y1}, c, {u1, 1}}}};
    }
    /// One frame over white: the quad from the cache when it has a copy, else drawn directly.
    /// Returns whether a copy drew it.
    bool frame(const Quad& q) {
        cache->beginFrame(kWidth, kHeight);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        if (const auto copy = cache->find(texture, SDL_BLENDMODE_BLEND, q.v)) {
            SDL_SetTextureBlendMode(copy->texture, copy->blend);
            SDL_RenderCopy(renderer, copy->texture, nullptr, &copy->at);
            SDL_RenderFlush(renderer);
            return true;
        }
        static const int indices[6] = {0, 1, 3, 0, 3, 2};
        SDL_RenderGeometry(renderer, texture, q.v, 4, indices, 6);
        SDL_RenderFlush(renderer);
        return false;
    }
    std::vector<Uint32> pixels() const {
        const auto* p = static_cast<const Uint32*>(surface->pixels);
        return {p, p + kWidth * kHeight};
    }
    /// The share of pixels whose channels all lie within 8 of the other picture's.
    static double alike(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
        std::size_t close = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                                        static_cast<int>((b[i] >> shift) & 0xff)) <= 8;
            close += near;
        }
        return static_cast<double>(close) / static_cast<double>(a.size());
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<ScaledCopyCache> cache;
};

TEST_F(ScaledCopyCacheTest, TheSecondFrameOnComesFromACopyThatLooksTheSame) {
    const struct {
        const char* what;
        SDL_Color colour;
        bool flipX;
    } cases[] = {{"plain", {255, 255, 255, 255}, false},
                 {"tinted and see-through", {255, 128, 0, 160}, false},
                 {"flipped", {255, 255, 255, 255}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cache = std::make_unique<ScaledCopyCache>(renderer);
        const auto q = quad(20.3f, 15.6f, 380.3f, 285.6f, c.colour, c.flipX);
        EXPECT_FALSE(frame(q));
        const std::vector<Uint32> direct = pixels();
        EXPECT_TRUE(frame(q));
        EXPECT_GT(alike(direct, pixels()), 0.98);
        EXPECT_TRUE(frame(q));
        EXPECT_EQ(cache->size(), 1u);
    }
    // Moved by a fraction of a pixel it keeps its size, and its copy.
    EXPECT_TRUE(frame(quad(20.8f, 16.1f, 380.8f, 286.1f, {255, 255, 255, 255}, true)));
    EXPECT_EQ(cache->size(), 1u);
}

// A side of about half a pixel more rounds up in one frame and down in the next, as a picture
// far from the origin moves: one copy serves both (a second one doubled a scrolling
// background's memory), drawn at its own size.
TEST_F(ScaledCopyCacheTest, ASideNearHalfAPixelKeepsOneCopy) {
    const SDL_Color white{255, 255, 255, 255};
    EXPECT_FALSE(frame(quad(20, 20, 380.5f, 280.5f, white)));
    EXPECT_TRUE(frame(quad(20, 20, 380.5f, 280.5f, white)));  // 361 x 261
    ASSERT_EQ(cache->size(), 1u);
    const std::vector<Uint32> first = pixels();
    for (const float end : {380.4998f, 380.5002f, 380.49f}) {
        SCOPED_TRACE(end);
        EXPECT_TRUE(frame(quad(20, 20, end, end - 100, white)));
        EXPECT_EQ(cache->size(), 1u);
        EXPECT_TRUE(pixels() == first) << "the copy moved or changed size";
    }
    // A side a whole pixel shorter is another size, with a copy of its own once seen twice.
    EXPECT_FALSE(frame(quad(20, 20, 379.4f, 279.4f, white)));
    EXPECT_TRUE(frame(quad(20, 20, 379.4f, 279.4f, white)));
    EXPECT_EQ(cache->size(), 2u);
}

TEST_F(ScaledCopyCacheTest, QuadsItCannotStandInForAreDrawnAsUsual) {
    const SDL_Color white{255, 255, 255, 255};
    Quad turned = quad(20, 20, 380, 280, white);
    turned.v[0].position.x += 30;  // a skewed quad
    Quad twoColours = quad(20, 20, 380, 280, white);
    twoColours.v[3].color = {255, 0, 0, 255};
    const Quad quads[] = {turned, twoColours, quad(0, 0, 120, 90, white) /* small */,
                          quad(10, 10, 50, 40, white) /* its own size */};
    for (const auto& q : quads)
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(frame(q));
    EXPECT_EQ(cache->size(), 0u);
}

TEST_F(ScaledCopyCacheTest, CopiesGoWithTheirTextureAndWhenUnused) {
    const auto q = quad(20, 20, 380, 280, {255, 255, 255, 255});
    frame(q);
    frame(q);
    ASSERT_EQ(cache->size(), 1u);
    cache->forget(texture);
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_FALSE(frame(q)) << "seen afresh";
    EXPECT_TRUE(frame(q));
    for (int i = 0; i < 61; ++i) cache->beginFrame(kWidth, kHeight);
    EXPECT_EQ(cache->size(), 0u);
}

}  // namespace
