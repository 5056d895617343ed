// The bullseye targets: their size, what a touch on the inner target does (the level's tap
// test, the pressed frame, the burst and the bomb), what a touch beside it does, and the slide.

#include <cmath>

#include "HudTestWorld.h"
#include "characters/Helper.h"

namespace {

// Starts a level in SetUp and drives its HUD by queuing touches and stepping frames; the tests
// then read sprite frames, HUD children and the GameData counters. The hud pointer is fetched once
// and not owned, so a test that replaces the running scene has to work with its own HUD
// afterwards.
class BulleyesTest : public HudTestWorld {
protected:
    void SetUp() override {
        HudTestWorld::SetUp();
        start();
        hud = hudNow();
    }
    Bulleyes* target(int i) const { return hud->getBulleyes()[static_cast<std::size_t>(i)]; }
    // Wolf::create makes the wolf a child of the level, and it is then put into the level's
    // characters list by hand. The target centre is in world coordinates, so converting it to the
    // level's space keeps the wolf on the target however far the level has scrolled.
    Wolf* wolfOn(int i) const {
        BaseGameScene* level = levelNow();
        Wolf* wolf = Wolf::create(level);
        wolf->setPosition(level->convertToNodeSpace(target(i)->getTargetCentre()));
        level->characters.pushBack(wolf);
        return wolf;
    }
    // Looks at direct children only, and the dynamic_cast also accepts classes derived from T.
    template <class T>
    static std::vector<T*> childrenOf(engine::Node* node) {
        std::vector<T*> found;
        for (engine::Node* child : node->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
        return found;
    }
    /// The bombs in flight: sprites of the HUD at z-order 8.
    std::vector<engine::Node*> bombs() const {
        std::vector<engine::Node*> found;
        for (engine::Node* child : hud->getChildren())
            if (child->getLocalZOrder() == 8) found.push_back(child);
        return found;
    }

    HUD* hud = nullptr;
};

TEST_F(BulleyesTest, CoversItsShareOfTheScreenWithTheTargetAtItsTop) {
    Bulleyes* b = target(0);
    // On a screen of 750 x 1134 this is 165 x 340.2 points.
    EXPECT_FLOAT_EQ(b->getBoundingBox().size.width, 0.22f * W);
    EXPECT_NEAR(b->getBoundingBox().size.height, 0.3f * H, 1e-3);
    engine::Sprite* inner = b->getTarget();
    EXPECT_EQ(inner->getParent(), b);
    // The inner target is measured in its parent's own unscaled units, where the bullseye is 100 x
    // 340. It is 0.35 * 340 = 119 high, and with its top edge at 340 its centre lies at 340 - 59.5
    // = 280.5.
    EXPECT_FLOAT_EQ(inner->getBoundingBox().size.width, 100);
    EXPECT_NEAR(inner->getBoundingBox().size.height, 0.35f * 340, 1e-3);
    EXPECT_FLOAT_EQ(inner->getPositionX(), 50);
    EXPECT_FLOAT_EQ(inner->getPositionY(), 340 - 119 / 2.0f);
    EXPECT_EQ(inner->getSpriteFrame(), frame("redNu_2.png"));
}

TEST_F(BulleyesTest, ATapOnAnEmptyTargetShowsThePressAndTheBurstAndThrowsTheBombButJudgesNothing) {
    auto& runtime = engine::Runtime::instance();
    const engine::Vec2 centre = target(1)->getTargetCentre();
    // A queued touch is handled in the next step, so the press, the burst and the bomb are checked
    // after exactly one frame.
    runtime.queueTouch(engine::TouchPhase::Began, 0, centre);
    step(1);
    EXPECT_EQ(target(1)->getTarget()->getSpriteFrame(), frame("redNu_3.png"));
    ASSERT_EQ(childrenOf<engine::ParticleSystem>(target(1)).size(), 1u);
    EXPECT_EQ(childrenOf<engine::ParticleSystem>(target(1))[0]->getLocalZOrder(), 11);
    ASSERT_EQ(bombs().size(), 1u);
    engine::Node* bomb = bombs()[0];
    // The bomb aims 0.3 of the bullseye's height above its position, about 102 points for a height
    // of 340.2. The angle is compared with the helper's result for the throw from (375, 113.4).
    const engine::Vec2 destination(
        target(1)->getPositionX(),
        target(1)->getPositionY() + 0.3f * target(1)->getBoundingBox().size.height);
    EXPECT_NEAR(
        bomb->getRotation(),
        Helper::getInstance()->getDesiredRotationTowards(engine::Vec2(0.5f * W, 0.1f * H), destination),
        1e-4);
    // No wolf was placed, so none of the three verdict counters may move.
    EXPECT_EQ(GameData::Miss + GameData::Perfect + GameData::Good, 0);
    EXPECT_FALSE(GameData::isStartGame) << "the target swallowed the touch";
    EXPECT_TRUE(playedEffects().empty()) << "no judgement, no sound";

    runtime.queueTouch(engine::TouchPhase::Ended, 0, centre);
    step(1);
    EXPECT_EQ(target(1)->getTarget()->getSpriteFrame(), frame("redNu_2.png"));
    stepSeconds(0.2);
    EXPECT_TRUE(bombs().empty()) << "the bomb is gone after 0.2 s";
}

TEST_F(BulleyesTest, OverASceneWithoutALevelATapPressesAndThrowsButJudgesNothing) {
    // A plain Scene is not a BaseGameScene, so this HUD has no level that could judge the tap. The
    // hud from SetUp belongs to the replaced scene and is not used here.
    engine::Scene* bare = engine::Scene::create();
    HUD* alone = HUD::create(bare);
    ASSERT_NE(alone, nullptr);
    engine::Runtime::instance().replaceScene(bare);
    // The step before the touch lets the new scene take over, so the touch reaches this HUD and
    // not the fixture's.
    step(1);
    Bulleyes* b = alone->getBulleyes()[1];
    engine::Runtime::instance().queueTouch(engine::TouchPhase::Began, 0, b->getTargetCentre());
    step(1);
    EXPECT_EQ(b->getTarget()->getSpriteFrame(), frame("redNu_3.png"));
    EXPECT_EQ(childrenOf<engine::ParticleSystem>(b).size(), 1u);
    EXPECT_EQ(GameData::Miss + GameData::Perfect + GameData::Good, 0);
    EXPECT_TRUE(playedEffects().empty()) << "no judgement, no sound";
}

TEST_F(BulleyesTest, TheBombFliesFromTheGirlsSpotWhereverSheStands) {
    // She is moved far from the throwing spot, so a bomb that started at her position would miss
    // the expected point.
    hud->getRedHood()->setPosition(100, 600);
    tap(target(3)->getTargetCentre());
    // One frame of its 0.2 s flight has passed since it was thrown from (0.5 W, 0.1 H).
    ASSERT_EQ(bombs().size(), 1u);
    const engine::Vec2 from(0.5f * W, 0.1f * H);
    const engine::Vec2 to(target(3)->getPositionX(),
                          target(3)->getPositionY() + 0.3f * target(3)->getBoundingBox().size.height);
    // The factor is (2 / 60) / 0.2 = 1/6, so the bomb should have covered one sixth of the
    // straight line from the throwing spot to its destination.
    const engine::Vec2 expected = from + (to - from) * static_cast<float>(2 * kFrame / 0.2);
    EXPECT_NEAR(bombs()[0]->getPositionX(), expected.x, 0.5f);
    EXPECT_NEAR(bombs()[0]->getPositionY(), expected.y, 0.5f);
}

TEST_F(BulleyesTest, ATouchBesideTheTargetPassesOnToTheListenersBehind) {
    const engine::Rect box = target(0)->getBoundingBox();
    // The inner target fills only the top 35 percent of the bullseye, so a point 20 above the
    // lower edge is inside the outer box but outside the target.
    tap(engine::Vec2(box.midX(), box.minY() + 20));
    EXPECT_EQ(target(0)->getTarget()->getSpriteFrame(), frame("redNu_2.png"));
    EXPECT_TRUE(bombs().empty());
    EXPECT_TRUE(GameData::isStartGame) << "the HUD's first-touch listener got it";
}

TEST_F(BulleyesTest, TwoFingersOnTwoTargetsEachRunTheirOwnTapTest) {
    tapScreen();
    stepSeconds(HUD::kStartDelay);
    // The wolves are placed right before the touches because a wolf descends 300 points a second,
    // 5 a frame, and would soon leave the target.
    Wolf* left = wolfOn(0);
    Wolf* right = wolfOn(3);
    auto& runtime = engine::Runtime::instance();
    // The two touches have different ids and arrive in the same frame, so neither may replace or
    // block the other.
    runtime.queueTouch(engine::TouchPhase::Began, 1, target(0)->getTargetCentre());
    runtime.queueTouch(engine::TouchPhase::Began, 2, target(3)->getTargetCentre());
    step(1);
    EXPECT_TRUE(left->isDeath());
    EXPECT_TRUE(right->isDeath());
    EXPECT_EQ(GameData::Perfect, 2);
    EXPECT_EQ(GameData::totalCombo, 2);
    EXPECT_EQ(bombs().size(), 2u);
    EXPECT_EQ(childrenOf<engine::ParticleSystem>(target(0)).size(), 1u);
    EXPECT_EQ(childrenOf<engine::ParticleSystem>(target(3)).size(), 1u);
}

TEST_F(BulleyesTest, EachSlideMovesByOnePointOneHeightsFromWhereItIs) {
    Bulleyes* b = target(2);
    const float y = b->getPositionY();
    const float h = b->getBoundingBox().size.height;
    // Both slides are requested before a frame runs, and their moves add up. With a height of
    // 340.2 that is 2 * 374.22 = 748.44 points down; a slide to a fixed place would stop after
    // 374.22.
    b->enable(false);
    b->enable(false);
    stepSeconds(0.3);
    step(1);
    EXPECT_NEAR(b->getPositionY(), y - 2.2f * h, 0.01f);
    // One slide up takes back only one of the two, so the bullseye ends 1.1 heights below its
    // start and not back at it.
    b->enable(true);
    stepSeconds(0.3);
    step(1);
    EXPECT_NEAR(b->getPositionY(), y - 1.1f * h, 0.01f);
}

}  // namespace
