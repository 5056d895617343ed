// Helper: rotation towards a point, the two-step scale, the recursive pause, particle bursts.

#include "LevelTestWorld.h"
#include "characters/Helper.h"

namespace {

using HelperTest = LevelTestWorld;

// Exact values are compared, not angles modulo 360: a point to the right gives -270 although 90
// would look the same when drawn, yet the up-right diagonal gives 45. Callers that interpolate
// between rotations see that jump. Two equal points have no direction, and the case (5,5) to (5,5)
// fixes their result at -90.
TEST_F(HelperTest, RotationTowardsAPoint) {
    struct Case {
        engine::Vec2 from, to;
        float degrees;
    };
    const Case cases[] = {
        {{0, 0}, {0, 10}, 0},     {{0, 0}, {10, 0}, -270}, {{0, 0}, {-10, 0}, -90},
        {{0, 0}, {0, -10}, -180}, {{5, 5}, {5, 5}, -90},   {{100, 100}, {110, 110}, 45},
    };
    Helper* helper = Helper::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.from.x << "," << c.from.y << ") to (" << c.to.x << "," << c.to.y << ")");
        EXPECT_NEAR(helper->getDesiredRotationTowards(c.from, c.to), c.degrees, 1e-3f);
    }
    engine::Sprite* sprite = engine::Sprite::create();
    sprite->setPosition(0, 0);
    EXPECT_NEAR(helper->getDesiredRotationTowards(sprite, engine::Vec2(10, 0)), -270, 1e-3f);
    EXPECT_EQ(Helper::getInstance(), helper);
}

// The one duration argument, 0.1 s, applies to each of the two steps. At 1/60 s a frame, six
// frames end the first step at scale (2, 3), eleven frames are 0.183 s and still inside the
// second, and the twelfth reaches 0.2 s, where the action must be gone and the scale exactly (0.5,
// 0.25).
TEST_F(HelperTest, ScaleAnimationRunsTwoStepsAndEndsAtTheSecondScale) {
    engine::Node* node = engine::Node::create();
    hud->addChild(node);
    Helper::getInstance()->scaleAniamtion(node, 2.0f, 3.0f, 0.5f, 0.25f, 0.1f);
    step(6);
    EXPECT_NEAR(node->getScaleX(), 2.0f, 1e-4f);
    EXPECT_NEAR(node->getScaleY(), 3.0f, 1e-4f);
    step(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "still running at 0.183 s";
    step(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.25f);
}

// A node that counts its per-frame updates.
class Counter : public engine::Node {
public:
    void update(float) override { ++updates; }
    int updates = 0;

private:
    // The constructor is private, so this friend declaration is what lets engine::make build a
    // Counter.
    friend Counter* engine::make<Counter>();
    Counter() = default;
};

TEST_F(HelperTest, PauseRecursiveReachesEveryDepthAndResumesAll) {
    engine::Layer* layer = engine::Layer::create();
    hud->addChild(layer);
    std::vector<Counter*> chain;
    engine::Node* parent = layer;
    for (int depth = 0; depth < 4; ++depth) {
        auto* node = engine::make<Counter>();
        parent->addChild(node);
        node->scheduleUpdate();
        // 600 units in 10 s is one unit per 1/60 s frame, so six running frames give x = 6.
        // Positions are relative to the parent, so the nested nodes read 6 as well instead of
        // adding up with depth.
        node->runAction(engine::MoveBy::create(10, engine::Vec2(600, 0)));
        chain.push_back(node);
        parent = node;
    }
    chain[2]->pause();  // already paused before the call: resumed with the rest

    Helper::getInstance()->pauseRecursive(layer, true);
    EXPECT_TRUE(layer->isPaused());
    step(10);
    for (Counter* node : chain) {
        EXPECT_TRUE(node->isPaused());
        EXPECT_EQ(node->updates, 0);
        EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    }

    Helper::getInstance()->pauseRecursive(layer, false);
    step(6);
    for (Counter* node : chain) {
        EXPECT_FALSE(node->isPaused());
        EXPECT_EQ(node->updates, 6);
        EXPECT_NEAR(node->getPositionX(), 6.0f, 1e-3f);
    }
    // A null root must be accepted and do nothing; reaching the end of the test is the check.
    Helper::getInstance()->pauseRecursive(nullptr, true);
}

TEST_F(HelperTest, ParticleEffectIsPlacedButNotAdded) {
    engine::ParticleSystem* burst = Helper::getInstance()->initParticleEffect(
        engine::Vec2(120, 340), "particle/particle_touch.plist", 0.5f);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getParent(), nullptr);
    EXPECT_EQ(burst->getPosition(), engine::Vec2(120, 340));
    EXPECT_FLOAT_EQ(burst->getScale(), 0.5f);
    EXPECT_EQ(burst->getPositionType(), engine::ParticleSystem::PositionType::Relative);
    // The caller has to add the burst to a parent or retain it before that pending release runs,
    // or it is destroyed.
    EXPECT_EQ(burst->refCount(), 1u) << "only the pending automatic release holds it";
}

}  // namespace
