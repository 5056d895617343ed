// The status views: the life bar with its flash, sound and combo break, the healing sparkle,
// the fever gauge that fires the ultimate, the distance bar and the heart counter.

#include <algorithm>

#include "HudTestWorld.h"
#include "hud/AlertLayer.h"
#include "hud/DistanceBar.h"
#include "hud/Heart.h"
#include "hud/StatusBar.h"

namespace {

// Checks that the status views follow the shared GameData values. Most tests write a value there
// and then call the bar's update methods directly; one lets the HUD do it by stepping a frame in
// play. The bars react to a change from what they showed last, so the order of writes and updates
// matters, and repeating an update without a change must add nothing. Setup starts a game and
// keeps its HUD and status bar for the tests.
class StatusViewsTest : public HudTestWorld {
protected:
    void SetUp() override {
        HudTestWorld::SetUp();
        start();
        hud = hudNow();
        bar = hud->getStatusBar();
        // Takes away the sounds played while starting, so later checks hear only what the test
        // itself caused.
        playedEffects();
    }
    /// Healing sparkles: particle systems in the HUD at z-order 11.
    std::size_t sparkles() const {
        std::size_t n = 0;
        // Each comparison adds 1 or 0; the z-order tells the sparkle from other particle systems
        // in the HUD.
        for (engine::Node* child : hud->getChildren())
            n += dynamic_cast<engine::ParticleSystem*>(child) != nullptr && child->getLocalZOrder() == 11;
        return n;
    }
    std::size_t ultimates() const {
        std::size_t n = 0;
        // The ultimate is attached to the status bar rather than to the HUD, so it is counted
        // there.
        for (engine::Node* child : bar->getChildren()) n += dynamic_cast<UltimateView*>(child) != nullptr;
        return n;
    }
    std::size_t unlocks(int achievement) const {
        // Matches the whole recorded text, for example "unlock 4", so other service calls are not
        // counted.
        return static_cast<std::size_t>(std::count(services->calls.begin(), services->calls.end(),
                                                   "unlock " + std::to_string(achievement)));
    }

    HUD* hud = nullptr;
    StatusBar* bar = nullptr;
};

TEST_F(StatusViewsTest, TheFirstDrawShowsTheCurrentValuesWithoutFlashSoundOrSparkle) {
    GameData::Life = 3;
    GameData::Fever = 20;
    // A new bar is needed because the fixture's own has already drawn the starting values.
    StatusBar* fresh = StatusBar::create(hud);
    step(1);
    // A full bar is 5 lives, so 3 show as 60 percent; the gauge is full at 50, so 20 show as 40
    // percent.
    EXPECT_FLOAT_EQ(fresh->getLifeBar()->getPercentage(), 60);
    EXPECT_FLOAT_EQ(fresh->getFeverBar()->getPercentage(), 40);
    EXPECT_EQ(fresh->getAlertLayer()->getOpacity(), 0);
    EXPECT_TRUE(playedEffects().empty());
    EXPECT_EQ(sparkles(), 0u);
}

TEST_F(StatusViewsTest, LosingLifeFlashesOncePlaysTheHitSoundAndBreaksTheCombo) {
    GameData::totalCombo = 7;
    GameData::Life = 3;  // two lives in one frame
    bar->updateLifeBar();
    // Life has not changed since the first update, so this one must not add a second hit sound.
    bar->updateLifeBar();
    EXPECT_FLOAT_EQ(bar->getLifeBar()->getPercentage(), 60);
    EXPECT_EQ(GameData::totalCombo, 0);
    EXPECT_EQ(playedEffects(), std::vector<std::string>{"sound/sound_behit.mp3"});
    stepSeconds(0.1);
    EXPECT_EQ(bar->getAlertLayer()->getOpacity(), 255);
    // The flash is fully opaque 0.1 seconds after the hit and must be gone by 0.3 seconds.
    stepSeconds(0.2);
    EXPECT_EQ(bar->getAlertLayer()->getOpacity(), 0);

    GameData::Life = -2;
    bar->updateLifeBar();
    EXPECT_FLOAT_EQ(bar->getLifeBar()->getPercentage(), 0) << "below nothing shows as empty";
}

TEST_F(StatusViewsTest, LifeComingBackSparklesOnlyFromOneOrMore) {
    // Life has to drop first, so that the 4 below counts as a rise from 3.
    GameData::Life = 3;
    bar->updateLifeBar();
    GameData::Life = 4;
    bar->updateLifeBar();
    EXPECT_EQ(sparkles(), 1u);
    EXPECT_FLOAT_EQ(bar->getLifeBar()->getPercentage(), 80);

    GameData::Life = 0;
    bar->updateLifeBar();
    GameData::Life = 1;
    bar->updateLifeBar();
    // The one sparkle counted is still the earlier one; no time has been stepped since, so it has
    // not finished.
    EXPECT_EQ(sparkles(), 1u) << "no sparkle for a rise from 0";
    stepSeconds(1.0);
    EXPECT_EQ(sparkles(), 0u) << "the sparkle removes itself when done";
}

TEST_F(StatusViewsTest, AFullGaugeFiresTheUltimateOnceAndEmpties) {
    GameData::Fever = 30;
    bar->updateFeverBar();
    EXPECT_FLOAT_EQ(bar->getFeverBar()->getPercentage(), 60);
    EXPECT_EQ(ultimates(), 0u);

    GameData::Fever = 50;
    bar->updateFeverBar();
    // The first update already emptied the gauge, so this one finds 0 and must not fire again.
    bar->updateFeverBar();
    EXPECT_EQ(GameData::Fever, 0);
    EXPECT_FLOAT_EQ(bar->getFeverBar()->getPercentage(), 0);
    EXPECT_EQ(ultimates(), 1u);
    EXPECT_EQ(unlocks(4), 1u);
    EXPECT_TRUE(GameData::ultimateEnable);

    // The surplus is not carried over: 70 is 20 past full, yet the gauge returns to 0.
    GameData::Fever = 70;  // more than full fires once too
    bar->updateFeverBar();
    EXPECT_EQ(GameData::Fever, 0);
    // Counts add up over the test: one ultimate from the fever of 50 and one from 70.
    EXPECT_EQ(ultimates(), 2u);
    EXPECT_EQ(unlocks(4), 2u);
}

TEST_F(StatusViewsTest, TheHudRefreshesTheBarsEveryFrameInPlay) {
    tapScreen();
    // Play begins only after this delay following the tap; the bars are refreshed by the HUD from
    // then on.
    stepSeconds(HUD::kStartDelay);
    GameData::Fever = 50;
    GameData::Life = 4;
    // No update method is called here, so a single frame must both fire the ultimate and redraw
    // the life bar.
    step(1);
    EXPECT_EQ(GameData::Fever, 0);
    EXPECT_EQ(ultimates(), 1u);
    EXPECT_FLOAT_EQ(bar->getLifeBar()->getPercentage(), 80);
}

TEST_F(StatusViewsTest, TheDistanceHeadClimbsTheBarInTheLevelsTime) {
    DistanceBar* distance = hud->getDistanceBar();
    EXPECT_NEAR(distance->getBoundingBox().size.height, 0.4f * H, 1e-3);
    EXPECT_FLOAT_EQ(distance->getPositionX(), 0.95f * W);
    EXPECT_FLOAT_EQ(distance->getPositionY(), 0.6f * H);
    engine::Sprite* head = distance->getHead();
    EXPECT_FLOAT_EQ(head->getPositionY(), 0);
    EXPECT_FLOAT_EQ(head->getScaleX(), 1.3f);

    // Set before start, which makes the head cover its 454 units in 10 seconds; after 5 seconds it
    // stands near 227.
    GameData::timeLimit = 10;
    distance->start();
    stepSeconds(5);
    EXPECT_NEAR(head->getPositionY(), 454 / 2.0f, 1.0f);
    distance->stop();
    // A second passes after stopping to show that the head stays where it was.
    stepSeconds(1);
    const float stopped = head->getPositionY();
    EXPECT_NEAR(stopped, 454 / 2.0f, 1.0f);
    distance->reset();
    EXPECT_FLOAT_EQ(head->getPositionY(), 0);
    distance->start();
    stepSeconds(10);
    // One extra frame covers rounding in the summed frame times, so the head has surely reached
    // the top.
    step(1);
    EXPECT_FLOAT_EQ(head->getPositionY(), 454);
}

TEST_F(StatusViewsTest, TheHeartCounterShowsTheHeartsAndSpendsThemDownToZero) {
    GameData::Heart = 1;
    Heart* counter = Heart::create(hud);
    EXPECT_EQ(counter->getCountLabel()->getString(), "x1");
    // Returns true when a heart was there to spend, taking the count from 1 to 0.
    EXPECT_TRUE(counter->update());
    EXPECT_EQ(GameData::Heart, 0);
    EXPECT_EQ(counter->getCountLabel()->getString(), "x0");
    // With none left it returns false and leaves the count at 0 rather than going negative.
    EXPECT_FALSE(counter->update());
    EXPECT_EQ(GameData::Heart, 0);
    EXPECT_EQ(counter->getCountLabel()->getString(), "x0");
}

}  // namespace
