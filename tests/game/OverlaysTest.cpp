// The overlays: the pause button and its overlay, the level-complete and level-lost
// pictures, and the damage flash.

#include "HudTestWorld.h"
#include "hud/AlertLayer.h"
#include "hud/LoseGameView.h"
#include "hud/PauseButton.h"
#include "hud/PauseScene.h"
#include "hud/StatusBar.h"
#include "hud/WinGameView.h"

namespace {

// Fixture that starts each test in a level already being played, since the pause button and the
// overlays are tested against a running level.
class OverlaysTest : public HudTestWorld {
protected:
    // The order matters: the HUD exists only once the level has started, the tap begins play, and
    // the start delay must pass before the level is under way. The last call empties the list of
    // sounds, so the tests see only their own.
    void SetUp() override {
        HudTestWorld::SetUp();
        start();
        hud = hudNow();
        tapScreen();
        stepSeconds(HUD::kStartDelay);
        playedEffects();
    }
    // Looks the overlay up anew at each call, so the answer turns null as soon as the overlay is
    // removed. It is also null when no scene is running or when a child of that name has another
    // type.
    PauseScene* overlay() const {
        return running() ? dynamic_cast<PauseScene*>(running()->getChildByName(PauseScene::kName)) : nullptr;
    }

    HUD* hud = nullptr;
};

TEST_F(OverlaysTest, ThePauseButtonSitsInTheCornerAndOpensTheOverlayOnlyOnItsPicture) {
    PauseButton* button = hud->getPauseButton();
    // The button's centre is 25 + 30 = 55 from the right edge, and as far from the top.
    EXPECT_FLOAT_EQ(button->getPositionX(), W - 25 - 30);
    EXPECT_FLOAT_EQ(button->getPositionY(), H - 25 - 30);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.4f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 1.2f);
    const engine::Rect box = button->getBoundingBox();
    // The two taps lie one unit outside and one unit inside the left edge of the scaled picture,
    // which fixes the touch area to the box as drawn.
    tap(engine::Vec2(box.minX() - 1, box.midY()));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(hud->stateName(), "playing");

    tap(engine::Vec2(box.minX() + 1, box.midY()));
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getLocalZOrder(), 20);
    EXPECT_TRUE(hud->isPaused());
    EXPECT_TRUE(levelNow()->isPaused());
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "paused");
    EXPECT_EQ(playedEffects(), std::vector<std::string>{"sound/sound_button.mp3"});

    tap(button->getPosition());  // the paused button takes nothing: still one overlay
    // A lookup by name would return a single overlay even if there were two, so the children are
    // counted by type.
    std::size_t overlays = 0;
    for (engine::Node* child : running()->getChildren())
        overlays += dynamic_cast<PauseScene*>(child) != nullptr;
    EXPECT_EQ(overlays, 1u);
}

TEST_F(OverlaysTest, TheOverlaysButtonsFormARowOnTheBoard) {
    hud->pauseGame();
    // Created directly on the running scene rather than by a tap, as only the positions matter
    // here. Restart and menu lie 40 * 2.1 = 84 to the left and right of play.
    PauseScene* pause = PauseScene::create(running());
    engine::Sprite* play = pause->getPlayButton();
    engine::Sprite* restart = pause->getRestartButton();
    engine::Sprite* menu = pause->getMenuButton();
    EXPECT_FLOAT_EQ(play->getPositionX(), 0.5f * W);
    EXPECT_FLOAT_EQ(play->getPositionY(), 0.5f * H - 20);
    EXPECT_FLOAT_EQ(restart->getPositionX(), 0.5f * W - 40 * 2.1f);
    EXPECT_FLOAT_EQ(menu->getPositionX(), 0.5f * W + 40 * 2.1f);
    EXPECT_FLOAT_EQ(restart->getPositionY(), play->getPositionY());
    EXPECT_FALSE(restart->getBoundingBox().intersectsRect(play->getBoundingBox()));
    EXPECT_FALSE(menu->getBoundingBox().intersectsRect(play->getBoundingBox()));
}

TEST_F(OverlaysTest, ATapOutsideTheOverlaysButtonsIsNotClaimed) {
    tap(hud->getPauseButton()->getPosition());
    ASSERT_NE(overlay(), nullptr);
    int heard = 0;
    // Stands in for whatever lies behind the overlay: it hears the touch only if no listener ahead
    // of it claims it.
    auto* behind = engine::TouchAllAtOnceListener::create();
    behind->onTouchesBegan = [&heard](const std::vector<engine::Touch*>&) { ++heard; };
    engine::Runtime::instance().events().addListenerWithFixedPriority(behind, 100);
    tap(engine::Vec2(100, 900));
    EXPECT_EQ(heard, 1);
    EXPECT_NE(overlay(), nullptr);
    EXPECT_EQ(hud->stateName(), "paused");
    // The listener holds a reference to the local counter, so it must be gone before the test
    // returns.
    engine::Runtime::instance().events().removeListener(behind);
}

TEST_F(OverlaysTest, PlayRemovesTheOverlayAndTheLevelGoesOnWhereItStopped) {
    BaseGameScene* level = levelNow();
    tap(hud->getPauseButton()->getPosition());
    // Read after the pause, so that the two seconds that follow can be compared exactly. A level
    // in play moves down, hence the smaller y after play is pressed.
    const float y = level->getPositionY();
    stepSeconds(2);
    EXPECT_FLOAT_EQ(level->getPositionY(), y);
    tap(overlay()->getPlayButton()->getPosition());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(hud->isPaused());
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "playing");
    stepSeconds(1);
    EXPECT_LT(level->getPositionY(), y);
}

TEST_F(OverlaysTest, TheResultPicturesShrinkInWhileFadingIn) {
    WinGameView* win = WinGameView::create(hud);
    EXPECT_EQ(win->getLocalZOrder(), 20);
    EXPECT_EQ(win->getOpacity(), 0);
    win->show();
    EXPECT_FLOAT_EQ(win->getImage()->getScale(), 2.5f);
    EXPECT_EQ(playedEffects(), std::vector<std::string>{"sound/sound_win.mp3"});
    // Half of the 0.3 s: opacity and scale must both lie strictly between their ends, which shows
    // that the two changes run together and not one after the other.
    stepSeconds(0.15);
    EXPECT_GT(win->getOpacity(), 0);
    EXPECT_LT(win->getOpacity(), 255);
    EXPECT_LT(win->getImage()->getScale(), 2.5f);
    EXPECT_GT(win->getImage()->getScale(), 1.2f);
    stepSeconds(0.15);
    EXPECT_EQ(win->getOpacity(), 255);
    EXPECT_FLOAT_EQ(win->getImage()->getScale(), 1.2f);
    EXPECT_FLOAT_EQ(win->getImage()->getPositionY(), 0.5f * H);

    LoseGameView* lose = LoseGameView::create(hud);
    lose->show();
    // Reading the win sound above emptied the list, so only the sound of this view is left.
    EXPECT_EQ(playedEffects(), std::vector<std::string>{"sound/sound_gameover.mp3"});
    stepSeconds(0.3);
    EXPECT_EQ(lose->getOpacity(), 255);
    lose->hidden();
    EXPECT_EQ(lose->getOpacity(), 0);
}

TEST_F(OverlaysTest, ASecondHitRestartsTheFlashFromWhereItIs) {
    AlertLayer* flash = hud->getStatusBar()->getAlertLayer();
    EXPECT_EQ(flash->getLocalZOrder(), 20);
    EXPECT_FLOAT_EQ(flash->getBoundingBox().size.width, W);
    EXPECT_FLOAT_EQ(flash->getBoundingBox().size.height, H);
    flash->show();
    // A flash rises for 0.1 s and falls for 0.2 s, so this point is about halfway down.
    stepSeconds(0.2);
    const int midFade = flash->getOpacity();
    EXPECT_LT(midFade, 255);
    EXPECT_GT(midFade, 0);
    flash->show();
    // One frame is enough to tell the cases apart: a flash restarted from 0 would now be far below
    // the value noted, and one left alone would have fallen further.
    step(1);
    EXPECT_GT(flash->getOpacity(), midFade) << "rising again at once";
    step(5);  // 0.1 s in all
    EXPECT_EQ(flash->getOpacity(), 255);
    stepSeconds(0.2);
    EXPECT_EQ(flash->getOpacity(), 0);
}

}  // namespace
