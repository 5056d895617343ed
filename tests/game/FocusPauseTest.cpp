// The desktop window losing its focus: during play the pause board opens as the pause button
// would and stays when the focus comes back; before play (the waiting board, the countdown)
// and on the menu only the music waits.

#include "HudTestWorld.h"
#include "app/FocusPause.h"
#include "hud/PauseScene.h"

namespace {

class FocusPauseTest : public HudTestWorld {
protected:
    static engine::Node* pauseBoard() {
        return running() ? running()->getChildByName(PauseScene::kName) : nullptr;
    }
    static std::string music() { return LanterraAudioPlayer::getInstance()->musicStateName(); }
    FocusPause focus;
};

TEST_F(FocusPauseTest, DuringPlayTheLevelWaitsOnThePauseBoardUntilThePlayerResumes) {
    start();
    LanterraAudioPlayer::getInstance()->playBackgroundMusic();
    tapScreen();
    stepSeconds(HUD::kStartDelay);
    HUD* hud = hudNow();
    ASSERT_EQ(hud->stateName(), "playing");
    ASSERT_EQ(music(), "playing");
    focus.lost();
    ASSERT_NE(pauseBoard(), nullptr);
    EXPECT_EQ(hud->stateName(), "paused");
    EXPECT_TRUE(levelNow()->isPaused());
    EXPECT_EQ(music(), "paused");
    stepSeconds(2);
    focus.gained();
    stepSeconds(2);
    EXPECT_NE(pauseBoard(), nullptr) << "coming back does not resume the level by itself";
    EXPECT_EQ(hud->stateName(), "paused");
    focus.lost();  // lost again while the board shows: nothing more opens
    step(1);
    std::size_t boards = 0;
    for (engine::Node* child : running()->getChildren()) boards += child->getName() == PauseScene::kName;
    EXPECT_EQ(boards, 1u);
    pressKey(engine::Key::Space);
    EXPECT_EQ(hud->stateName(), "playing");
    EXPECT_EQ(music(), "playing");
}

TEST_F(FocusPauseTest, BeforePlayOnlyTheMusicPausesAndComesBack) {
    start();
    LanterraAudioPlayer::getInstance()->playBackgroundMusic();
    ASSERT_EQ(music(), "playing");
    struct Case {
        const char* what;
        bool touchFirst;
    };
    for (const Case c : {Case{"waiting", false}, Case{"countdown", true}}) {
        SCOPED_TRACE(c.what);
        if (c.touchFirst) {
            tapScreen();
            step(10);
        }
        HUD* hud = hudNow();
        ASSERT_EQ(hud->stateName(), c.what);
        focus.lost();
        step(1);
        EXPECT_EQ(pauseBoard(), nullptr);
        EXPECT_EQ(hud->stateName(), c.what);
        EXPECT_EQ(music(), "paused");
        focus.gained();
        EXPECT_EQ(music(), "playing");
    }
}

}  // namespace
