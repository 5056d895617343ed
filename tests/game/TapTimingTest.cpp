// A touch delivered at the start of a frame is judged in that frame, against where the
// characters stood when the frame began: the tap test runs before the frame's actions and
// updates move anything. A wolf is placed so that a target's centre line lies one unit inside
// the top of its perfect band; any movement first would make the same tap a good one.

#include "HudTestWorld.h"
#include "characters/Wolf.h"

namespace {

class TapTimingTest : public HudTestWorld {
protected:
    void SetUp() override {
        HudTestWorld::SetUp();
        start();
        tapScreen();
        stepSeconds(HUD::kStartDelay);
        ASSERT_EQ(hudNow()->getPhase(), HUD::Phase::Playing);
    }

    /// A wolf over target i whose perfect band ends one unit above the target's centre line,
    /// worked out through the same spaces the level's tap test uses.
    Wolf* wolfJustPerfectOn(int i) const {
        BaseGameScene* level = levelNow();
        Bulleyes* bullseye = hudNow()->getBulleyes()[static_cast<std::size_t>(i)];
        const engine::Rect zone = bullseye->getTarget()->getBoundingBox();
        Wolf* wolf = Wolf::create(level);
        const float h = wolf->getBoundingBox().size.height;
        // The band's top is 0.3 of the wolf's height below its top: put it at the line + 1.
        const engine::Vec2 corner(zone.minX(), zone.midY() + 1 - 0.7f * h);
        const engine::Vec2 bottomLeft = level->convertToNodeSpace(bullseye->convertToWorldSpace(corner));
        wolf->setPosition(level->convertToNodeSpace(bullseye->getTargetCentre()).x, bottomLeft.y + h / 2);
        level->characters.pushBack(wolf);
        return wolf;
    }
};

TEST_F(TapTimingTest, ATouchIsJudgedInTheFrameThatDeliversItBeforeAnythingMoves) {
    auto& runtime = engine::Runtime::instance();
    std::uint64_t deliveredIn = 0;
    runtime.setInputObserver([&](const engine::QueuedInput&) { deliveredIn = runtime.frameCount(); });
    Wolf* wolf = wolfJustPerfectOn(1);
    const float y = wolf->getPositionY();
    runtime.queueTouch(engine::TouchPhase::Began, 0, hudNow()->getBulleyes()[1]->getTargetCentre());
    step(1);
    runtime.setInputObserver({});
    EXPECT_EQ(deliveredIn, runtime.frameCount());
    EXPECT_EQ(GameData::Perfect, 1) << "judged in the frame, where the wolf stood when it began";
    EXPECT_EQ(GameData::Good, 0);
    EXPECT_TRUE(wolf->isDeath());
    EXPECT_LT(wolf->getPositionY(), y) << "and the wolf moved after that, in the same frame";
}

TEST_F(TapTimingTest, OneFrameOfMovementBeforeTheTapMakesTheSameTapGood) {
    Wolf* wolf = wolfJustPerfectOn(1);
    step(1);
    EXPECT_FALSE(wolf->isDeath());
    engine::Runtime::instance().queueTouch(engine::TouchPhase::Began, 0,
                                           hudNow()->getBulleyes()[1]->getTargetCentre());
    step(1);
    EXPECT_EQ(GameData::Perfect, 0);
    EXPECT_EQ(GameData::Good, 1);
}

}  // namespace
