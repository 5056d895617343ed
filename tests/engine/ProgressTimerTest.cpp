// Bar progress timers: the clamped percentage and the part of the sprite's picture shown,
// positions and texture coordinates, for whole textures, rotated sheet frames and the
// midpoint / change-rate variants.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTest.h"
#include "QuadCapture.h"
#include "engine/Engine.h"

using namespace engine;
using engine::test::QuadCapture;

namespace {

class ProgressTimerTest : public EngineTest {
protected:
    // A 200 x 40 bar on a texture of its own.
    ProgressTimer* bar() {
        texture = make<Texture>(200, 40, std::string("bar.png"), nullptr, nullptr);
        return ProgressTimer::create(Sprite::createWithTexture(texture));
    }
    Ptr<Texture> texture;
    QuadCapture capture;
};

void expectVertex(const Vertex& v, float x, float y, float u, float w) {
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.u, u, 1e-4);
    EXPECT_NEAR(v.v, w, 1e-4);
}

TEST_F(ProgressTimerTest, PercentageIsClampedToZeroToHundred) {
    ProgressTimer* timer = bar();
    const struct {
        float set, read;
    } cases[] = {{-10, 0},
                 {0, 0},
                 {30, 30},
                 {99.5f, 99.5f},
                 {100, 100},
                 {250, 100},
                 {std::numeric_limits<float>::infinity(), 100},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        timer->setPercentage(c.set);
        EXPECT_FLOAT_EQ(timer->getPercentage(), c.read) << "set " << c.set;
    }
}

TEST_F(ProgressTimerTest, TakesTheSpritesSizeAndCentreAnchor) {
    ProgressTimer* timer = bar();
    EXPECT_EQ(timer->getContentSize(), Size(200, 40));
    EXPECT_EQ(timer->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(ProgressTimerTest, FillsFromTheLeftUpToThePercentage) {
    ProgressTimer* timer = bar();
    timer->setPercentage(30);
    const auto drawn = capture.capture(*timer);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, texture.get());
    const Quad& q = drawn[0].quad;
    expectVertex(q.tl, 0, 40, 0, 0);
    expectVertex(q.bl, 0, 0, 0, 1);
    expectVertex(q.tr, 60, 40, 0.3f, 0);
    expectVertex(q.br, 60, 0, 0.3f, 1);
}

TEST_F(ProgressTimerTest, EmptyDrawsNothingAndFullDrawsTheWholeSprite) {
    ProgressTimer* timer = bar();
    timer->setPercentage(0);
    EXPECT_TRUE(capture.capture(*timer).empty());
    timer->setPercentage(150);
    const auto drawn = capture.capture(*timer);
    ASSERT_EQ(drawn.size(), 1u);
    expectVertex(drawn[0].quad.br, 200, 0, 1, 1);
}

TEST_F(ProgressTimerTest, FollowsTheWorldTransformAndOpacity) {
    ProgressTimer* timer = bar();
    timer->setPercentage(50);
    Transform world;
    world.tx = 100;
    world.ty = 10;
    const auto drawn = capture.capture(*timer, world, 128);
    ASSERT_EQ(drawn.size(), 1u);
    expectVertex(drawn[0].quad.br, 200, 10, 0.5f, 1);
    EXPECT_EQ(drawn[0].quad.tl.color.a, 128);
}

TEST_F(ProgressTimerTest, MidpointAndChangeRatePickWhereTheBarGrows) {
    const struct {
        Vec2 midpoint, rate;
        float x0, x1, y0, y1;
    } cases[] = {
        {{1, 0}, {1, 0}, 150, 200, 0, 40},    // from the right
        {{0.5f, 0}, {1, 0}, 75, 125, 0, 40},  // out of the centre
        {{0, 0}, {0, 1}, 0, 200, 0, 10},      // upwards from the bottom
        {{0, 1}, {0, 1}, 0, 200, 30, 40},     // downwards from the top
    };
    for (const auto& c : cases) {
        ProgressTimer* timer = bar();
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(25);
        const auto drawn = capture.capture(*timer);
        ASSERT_EQ(drawn.size(), 1u);
        const Quad& q = drawn[0].quad;
        EXPECT_NEAR(q.bl.x, c.x0, 1e-3);
        EXPECT_NEAR(q.br.x, c.x1, 1e-3);
        EXPECT_NEAR(q.bl.y, c.y0, 1e-3);
        EXPECT_NEAR(q.tl.y, c.y1, 1e-3);
        // Texture coordinates follow the cut: v runs down while y runs up.
        EXPECT_NEAR(q.bl.u, c.x0 / 200, 1e-4);
        EXPECT_NEAR(q.br.u, c.x1 / 200, 1e-4);
        EXPECT_NEAR(q.bl.v, 1 - c.y0 / 40, 1e-4);
        EXPECT_NEAR(q.tl.v, 1 - c.y1 / 40, 1e-4);
    }
}

TEST_F(ProgressTimerTest, CutsRotatedSheetFramesAlongThePictureAsSeen) {
    // A 40 x 30 picture stored a quarter turn clockwise at (10, 20) of a 100 x 100 sheet.
    Ptr<Texture> sheet = make<Texture>(100, 100, std::string("sheet.png"), nullptr, nullptr);
    SpriteFrame* frame = SpriteFrame::create(sheet, Rect(10, 20, 40, 30), true, Vec2(), Size(40, 30));
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithSpriteFrame(frame));
    timer->setPercentage(50);
    const auto drawn = capture.capture(*timer);
    ASSERT_EQ(drawn.size(), 1u);
    const Quad& q = drawn[0].quad;
    // The picture's top-left is the stored top-right corner (40, 20); halfway along the
    // picture is halfway down the stored block.
    expectVertex(q.tl, 0, 30, 0.4f, 0.2f);
    expectVertex(q.bl, 0, 0, 0.1f, 0.2f);
    expectVertex(q.tr, 20, 30, 0.4f, 0.4f);
    expectVertex(q.br, 20, 0, 0.1f, 0.4f);
}

TEST_F(ProgressTimerTest, TrimmedFramesShowOnlyThePictureInsideTheBar) {
    // A 100 x 20 frame whose picture is the 50 x 20 right half (offset +25).
    Ptr<Texture> sheet = make<Texture>(50, 20, std::string("trim.png"), nullptr, nullptr);
    SpriteFrame* frame = SpriteFrame::create(sheet, Rect(0, 0, 50, 20), false, Vec2(25, 0), Size(100, 20));
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithSpriteFrame(frame));
    timer->setPercentage(40);  // up to x = 40: none of the picture yet
    EXPECT_TRUE(capture.capture(*timer).empty());
    timer->setPercentage(75);  // up to x = 75: half the picture
    const auto drawn = capture.capture(*timer);
    ASSERT_EQ(drawn.size(), 1u);
    expectVertex(drawn[0].quad.bl, 50, 0, 0, 1);
    expectVertex(drawn[0].quad.br, 75, 0, 0.5f, 1);
}

TEST_F(ProgressTimerTest, AnEmptySpriteDrawsNothing) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create());
    timer->setPercentage(50);
    EXPECT_TRUE(capture.capture(*timer).empty());
    ProgressTimer* none = ProgressTimer::create(nullptr);
    none->setPercentage(50);
    EXPECT_TRUE(capture.capture(*none).empty());
}

}  // namespace
