// Rectangles and affine transforms.

#include <gtest/gtest.h>

#include "engine/Math.h"

using namespace engine;

namespace {

TEST(MathTest, RectanglesIntersectUnlessOneLiesWhollyToOneSide) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool intersects;
    };
    const Case cases[] = {
        {{5, 5, 10, 10}, true},     // overlapping
        {{2, 2, 2, 2}, true},       // inside
        {{10, 0, 5, 5}, true},      // touching the right edge
        {{0, -5, 5, 5}, true},      // touching the bottom edge
        {{10, 10, 1, 1}, true},     // touching a corner
        {{10.5f, 0, 5, 5}, false},  // wholly right
        {{-6, 0, 5, 5}, false},     // wholly left
        {{0, 11, 5, 5}, false},     // wholly above
        {{0, -7, 5, 5}, false},     // wholly below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.intersects) << c.other.origin.x << "," << c.other.origin.y;
        EXPECT_EQ(c.other.intersectsRect(r), c.intersects);
    }
    EXPECT_TRUE(r.containsPoint(Vec2(10, 10)));
    EXPECT_TRUE(r.containsPoint(Vec2(0, 5)));
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 5)));
}

TEST(MathTest, TransformsComposeInvertAndBoundRectangles) {
    // Scale 2 then move by (10, 0); and a quarter turn (x -> -y).
    const Transform scaleMove{2, 0, 0, 2, 10, 0};
    const Transform turn{0, -1, 1, 0, 0, 0};
    const Transform both = scaleMove * turn;  // turn first
    const Vec2 p = both.apply(Vec2(1, 0));
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, -2);
    const Vec2 back = both.inverse().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-6);
    EXPECT_NEAR(back.y, 0, 1e-6);
    EXPECT_EQ(Transform::identity() * both, both);

    const Rect box = both.apply(Rect(0, 0, 3, 1));
    EXPECT_FLOAT_EQ(box.minX(), 10);
    EXPECT_FLOAT_EQ(box.maxX(), 12);
    EXPECT_FLOAT_EQ(box.minY(), -6);
    EXPECT_FLOAT_EQ(box.maxY(), 0);
    EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5);
}

}  // namespace
