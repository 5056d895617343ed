// The start countdown's frames and exit, and the ultimate: its streaks, its 6 s of protection,
// its end when its scene is replaced early, and overlapping ultimates.

#include "HudTestWorld.h"
#include "hud/CountdownView.h"
#include "hud/StatusBar.h"

namespace {

// Starts a level and offers the steps the tests share: bringing it into play, filling the fever
// bar to fire an ultimate, and letting an enemy through to see whether protection holds. Time
// moves only when a test steps frames, and these helpers step some too, which the frame counts
// have to include.
class CountdownUltimateTest : public HudTestWorld {
protected:
    void SetUp() override {
        HudTestWorld::SetUp();
        start();
        hud = hudNow();
    }
    // Returns null once the countdown has left the HUD, which is how the tests see its end.
    CountdownView* countdown() const {
        for (engine::Node* child : hud->getChildren())
            if (auto* view = dynamic_cast<CountdownView*>(child)) return view;
        return nullptr;
    }
    /// A started level in play.
    void play() {
        tapScreen();
        stepSeconds(HUD::kStartDelay);
        // A failed ASSERT here leaves only play(); the calling test runs on.
        ASSERT_EQ(hudNow()->stateName(), "playing");
    }
    // A fever of 50 makes the bar's update start the ultimate. The loop does not stop at the first
    // match, so with two running it returns the later child, and it returns null if none has
    // started.
    UltimateView* fireUltimate() {
        GameData::Fever = 50;
        hud->getStatusBar()->updateFeverBar();
        UltimateView* found = nullptr;
        for (engine::Node* child : hud->getStatusBar()->getChildren())
            if (auto* view = dynamic_cast<UltimateView*>(child)) found = view;
        return found;
    }
    /// An enemy that has just passed the bottom of the screen.
    void enemyGetsThrough() {
        BaseGameScene* level = levelNow();
        Wolf* wolf = Wolf::create(level);
        // One point above the bottom edge in the level's coordinates. A wolf falls 5 a frame, so
        // the single step takes it through.
        wolf->setPosition(100, level->getScrolled() + 1);
        step(1);
    }

    HUD* hud = nullptr;
};

TEST_F(CountdownUltimateTest, TheCountChangesFrameEvery088SecondsAndIsGoneAt325) {
    engine::Runtime::instance().queueTouch(engine::TouchPhase::Began, 0, engine::Vec2(375, 700));
    step(1);
    CountdownView* view = countdown();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getLocalZOrder(), 11);
    EXPECT_FLOAT_EQ(view->getPositionY(), 0.55f * H);
    EXPECT_EQ(view->getSpriteFrame(), frame("go_1.png"));
    EXPECT_EQ(view->getOpacity(), 255);
    EXPECT_FLOAT_EQ(view->getScale(), 1.5f);
    EXPECT_EQ(playedEffects(), std::vector<std::string>{"sound/OneTwoThreeGo.mp3"});

    // The frame shown at each time after show() (the touch's frame counts as the first).
    const struct {
        double at;
        const char* frame;
    } timeline[] = {{0.85, "go_1.png"}, {0.90, "go_2.png"}, {1.75, "go_2.png"}, {1.80, "go_3.png"},
                    {2.62, "go_3.png"}, {2.67, "go_4.png"}, {2.98, "go_4.png"}};
    // Each row steps only the time since the previous one. The frame changes fall at 0.88, 1.76
    // and 2.64 s, and the rows sit just before and after them; the last one is just before the
    // exit at 3 s.
    double now = kFrame;
    for (const auto& [at, name] : timeline) {
        stepSeconds(at - now);
        now = at;
        SCOPED_TRACE(at);
        EXPECT_EQ(view->getSpriteFrame(), frame(name));
        EXPECT_EQ(view->getOpacity(), 255);
        EXPECT_FLOAT_EQ(view->getScale(), 1.5f);
    }
    stepSeconds(3.12 - now);
    EXPECT_GT(view->getScale(), 1.5f) << "it grows and fades from 3 s";
    EXPECT_LT(view->getOpacity(), 255);
    EXPECT_NE(countdown(), nullptr);
    // The exit ends at 3.25 s, so 3.12 was in the middle of it and 3.27 is just past it.
    stepSeconds(3.27 - 3.12);
    EXPECT_EQ(countdown(), nullptr);
}

TEST_F(CountdownUltimateTest, TheUltimateProtectsForSixSecondsUnderFallingStreaks) {
    play();
    const engine::Ptr<UltimateView> view = fireUltimate();  // kept to look at it once it is gone
    ASSERT_NE(view.get(), nullptr);
    EXPECT_TRUE(GameData::ultimateEnable);
    enemyGetsThrough();
    EXPECT_EQ(GameData::Life, 5) << "an escaped enemy costs nothing";
    // Lowered from 5 so that a healed life would show as 4.
    GameData::Life = 3;
    GameData::ruinLife(-1);
    EXPECT_EQ(GameData::Life, 3) << "and a potion heals nothing";
    GameData::Life = 5;

    const auto streaks = [&view] {
        std::vector<engine::Node*> lines;
        for (engine::Node* child : view->getChildren())
            if (child->getLocalZOrder() == 1) lines.push_back(child);
        return lines;
    };
    // One frame has run (the enemy's); the first streak comes at 0.3 s, one every 0.3 s.
    step(16);
    // The enemy's frame and these 16 make 17, or 0.283 s; the 18th brings the first streak.
    EXPECT_TRUE(streaks().empty());
    step(1);
    ASSERT_EQ(streaks().size(), 1u);
    const engine::Ptr<engine::Node> line = streaks()[0];
    // A streak falls 1134 + 200 = 1334 points in 0.7 s, about 32 a frame. That is the tolerance,
    // since it may already have moved for one frame.
    const float fall = (H + 200) / UltimateView::kLineFall * static_cast<float>(kFrame);
    EXPECT_NEAR(line->getPositionY(), H + 100, fall) << "just above the top edge";
    EXPECT_GE(line->getScaleX(), 1.0f);
    EXPECT_LT(line->getScaleY(), 1.5f);
    step(18);
    EXPECT_EQ(streaks().size(), 2u);
    // 18 + 25 = 43 frames since the first streak appeared, one more than the 42 frames of its
    // fall.
    step(42 - 18 + 1);
    EXPECT_EQ(line->getParent(), nullptr) << "gone below the bottom after 0.7 s";

    // The steps so far add up to 18 + 43 = 61 frames. These 297 bring the total to 358, two short
    // of the 360 that make 6 s.
    step(360 - 18 - 43 - 2);
    EXPECT_TRUE(GameData::ultimateEnable);
    step(2);
    EXPECT_FALSE(GameData::ultimateEnable);
    EXPECT_EQ(view->getParent(), nullptr);
    enemyGetsThrough();
    EXPECT_EQ(GameData::Life, 4);
}

TEST_F(CountdownUltimateTest, PausingTheHudHoldsTheUltimate) {
    play();
    fireUltimate();
    stepSeconds(2.0);
    hud->pauseGame();
    stepSeconds(10.0);
    EXPECT_TRUE(GameData::ultimateEnable);
    hud->resumeGame();
    // Without the 10 s of pause, 2.0 + 3.9 = 5.9 s have run. The next 0.2 s pass the 6 s mark.
    stepSeconds(3.9);
    EXPECT_TRUE(GameData::ultimateEnable);
    stepSeconds(0.2);
    EXPECT_FALSE(GameData::ultimateEnable);
}

TEST_F(CountdownUltimateTest, AnUltimateCutShortByItsSceneEndsItsProtection) {
    play();
    fireUltimate();
    stepSeconds(1.0);
    GameData::isWin = true;  // won 1 s into the ultimate: the next level comes at 2.2 s
    stepSeconds(HUD::kWonDelay + HUD::kFade);
    step(2);
    ASSERT_EQ(GameData::Level, 2);
    EXPECT_FALSE(GameData::ultimateEnable) << "the next level is not protected";
    // The count of running ultimates is shared by all scenes, so a view removed with its scene
    // must still be taken off it, or protection would carry over.
    EXPECT_EQ(UltimateView::runningCount(), 0);
}

TEST_F(CountdownUltimateTest, AnUltimateLeftFromThePauseOverlayEndsItsProtection) {
    play();
    fireUltimate();
    stepSeconds(1.0);
    hud->pauseGame();
    // A paused ultimate does not run down to its own end, so leaving the scene has to end the
    // protection.
    HUD::resetAllStage();
    stepSeconds(HUD::kFade);
    step(2);
    EXPECT_FALSE(GameData::ultimateEnable);
    // play() asks for the current HUD again; the hud member still points into the scene that was
    // left.
    play();
    enemyGetsThrough();
    EXPECT_EQ(GameData::Life, 4);
}

TEST_F(CountdownUltimateTest, AnOverlappingSecondUltimateKeepsTheProtectionUntilItEnds) {
    play();
    const engine::Ptr<UltimateView> first = fireUltimate();
    stepSeconds(3.0);
    const engine::Ptr<UltimateView> second = fireUltimate();
    ASSERT_NE(second.get(), first.get());
    EXPECT_EQ(UltimateView::runningCount(), 2);
    // The first has now run 6.1 s and the second 3.1 s, so the end of the first must not clear the
    // flag the second still needs.
    stepSeconds(3.1);
    EXPECT_EQ(first->getParent(), nullptr) << "the first has run its course";
    EXPECT_NE(second->getParent(), nullptr);
    EXPECT_TRUE(GameData::ultimateEnable) << "the second still protects";
    enemyGetsThrough();
    EXPECT_EQ(GameData::Life, 5);
    stepSeconds(3.0);
    EXPECT_FALSE(GameData::ultimateEnable);
    EXPECT_EQ(UltimateView::runningCount(), 0);
}

}  // namespace
