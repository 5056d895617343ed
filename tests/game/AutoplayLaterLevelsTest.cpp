// The bot on the later levels' paths: it passes over a bird it would only miss to hit the bat
// overtaking it, never taps while an ally would be hit, and takes items when nothing else is
// in the way.

#include <gtest/gtest.h>

#include "LaterLevelFixture.h"
#include "automation/Autoplay.h"
#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Hunter.h"
#include "items/Potion.h"

namespace {

class AutoplayLaterLevelsTest : public LaterLevelFixture {
protected:
    static constexpr float kLine = 337;  // the zone's centre line on the screen

    void SetUp() override {
        LaterLevelFixture::SetUp();
        layer_ = runLevel(5, 1);
        zone_ = engine::Rect(kLanes[0] - 82.5f, kLine - 59.5f, 165, 119);
    }

    // A character of the kind in the first lane and in the level's list, placed on the screen
    // by the bottom edge of its box or by its centre (the layer has not scrolled).
    template <class T>
    T* withBottomAt(float bottom) {
        T* c = T::create(layer_);
        c->setPosition(kLanes[0], bottom + c->getBoundingBox().size.height / 2);
        layer_->characters.pushBack(c);
        return c;
    }
    template <class T>
    T* centredAt(float centre) {
        T* c = T::create(layer_);
        c->setPosition(kLanes[0], centre);
        layer_->characters.pushBack(c);
        return c;
    }

    Autoplay::Outcome judge() const { return Autoplay::judgeLane(*layer_, zone_); }

    BaseGameScene* layer_ = nullptr;
    engine::Rect zone_;
};

TEST_F(AutoplayLaterLevelsTest, TapsForABatUnderABirdItWouldOnlyMiss) {
    withBottomAt<Bird>(kLine + 5);
    centredAt<Bat>(kLine);
    EXPECT_EQ(judge(), Autoplay::Outcome::Tap);
}

TEST_F(AutoplayLaterLevelsTest, WaitsWhileTheTapWouldHitAnAlly) {
    centredAt<Bird>(kLine + 20);
    centredAt<Bat>(kLine);
    EXPECT_EQ(judge(), Autoplay::Outcome::Wait);
}

TEST_F(AutoplayLaterLevelsTest, WaitsWhenTheTapWouldOnlyMiss) {
    withBottomAt<Bat>(kLine + 5);
    EXPECT_NE(judge(), Autoplay::Outcome::Tap);
}

TEST_F(AutoplayLaterLevelsTest, TakesACentredItemUnlessAnAllyWouldBeHit) {
    Potion* potion = Potion::create(layer_);
    potion->setPosition(kLanes[0], kLine);
    layer_->items.pushBack(potion);
    EXPECT_EQ(judge(), Autoplay::Outcome::Tap);

    centredAt<Hunter>(kLine);
    EXPECT_EQ(judge(), Autoplay::Outcome::Wait);
}

TEST_F(AutoplayLaterLevelsTest, LeavesAnItemStillAboveTheZone) {
    Potion* potion = Potion::create(layer_);
    potion->setPosition(kLanes[0], kLine + 400);
    layer_->items.pushBack(potion);
    EXPECT_EQ(judge(), Autoplay::Outcome::Nothing);
}

}  // namespace
