// The HUD: its layout, the first touch and the 3 s start, the desktop keys, the loss and win
// tests (alone and in the same frame), pausing, and the scene changes of level play.

#include <typeinfo>

#include "HudTestWorld.h"
#include "hud/CountdownView.h"
#include "hud/GameScore.h"
#include "hud/LoseGameView.h"
#include "hud/PauseButton.h"
#include "hud/PauseScene.h"
#include "hud/WinGameView.h"
#include "level/GameLevel2Scene.h"
#include "level/GameLevel3Scene.h"
#include "level/GameLevel4Scene.h"
#include "level/GameLevel5Scene.h"

namespace {

// Adds to the HUD world a shortcut into the playing state and lookups in the running scene. The
// lookups ask for the current scene on every call, because a retry, a win or a restart replaces
// the scene together with its HUD and level.
class HudTest : public HudTestWorld {
protected:
    /// Started and through the countdown: the level plays.
    void play() {
        // GameData::Level must be set before this call, since start() opens the level it names.
        // The tap already spends two frames, so waiting the full delay afterwards is enough to
        // pass the end of the countdown. A failed assertion here leaves play() but not the test
        // that called it.
        start();
        tapScreen();
        stepSeconds(HUD::kStartDelay);
        ASSERT_EQ(hudNow()->stateName(), "playing");
    }

    // Searches the direct children of the scene, which is where the pause overlay and the menu,
    // game-over and final screens are found; views inside the HUD need viewIn() instead.
    static engine::Node* childNamed(const char* name) {
        return running() ? running()->getChildByName(name) : nullptr;
    }
    static std::size_t countdowns(HUD* hud) {
        std::size_t n = 0;
        for (engine::Node* child : hud->getChildren()) n += dynamic_cast<CountdownView*>(child) != nullptr;
        return n;
    }
    template <class View>
    static View* viewIn(HUD* hud) {
        for (engine::Node* child : hud->getChildren())
            if (auto* view = dynamic_cast<View*>(child)) return view;
        return nullptr;
    }
    /// A wolf on the level, its centre on target i's centre line on the screen.
    static Wolf* wolfOnTarget(int i) {
        BaseGameScene* level = levelNow();
        Wolf* wolf = Wolf::create(level);
        // The target's centre is a screen point, while the wolf's position is in the level's own
        // space, which scrolling moves. Without the conversion the wolf would be off the target as
        // soon as the level had scrolled.
        wolf->setPosition(level->convertToNodeSpace(
            hudNow()->getBulleyes()[static_cast<std::size_t>(i)]->getTargetCentre()));
        level->characters.pushBack(wolf);
        return wolf;
    }
    engine::Vec2 pauseButtonCentre() const { return hudNow()->getPauseButton()->getPosition(); }
};

TEST_F(HudTest, BuildsTheTargetsAlongTheLanesTheGirlAndTheViews) {
    start();
    HUD* current = hudNow();
    EXPECT_EQ(current->getLocalZOrder(), 10);
    ASSERT_EQ(current->getBulleyes().size(), 4u);
    const float lanes[] = {87.5f, 272.5f, 457.5f, 642.5f};
    for (std::size_t i = 0; i < 4; ++i) {
        Bulleyes* target = current->getBulleyes()[i];
        EXPECT_NEAR(target->getPositionX(), lanes[i], 1e-3);
        // 340 and 119 are the heights of the frames redNu_1.png and redNu_2.png in HudTestWorld.
        // The inner target's centre lies 340 - 59.5 - 170 = 110.5 unscaled units above the
        // bullseye's middle, which itself stands at 340 / 1.5, about 226.7.
        EXPECT_NEAR(target->getPositionY(), 340 / 1.5f, 1e-3);
        EXPECT_EQ(target->getLocalZOrder(), 9);
        // The inner target sits flush with the bullseye's top: about y 278 to 397 on the screen.
        const double scaleY = 0.3 * H / 340;
        EXPECT_NEAR(target->getTargetCentre().y, 340 / 1.5 + (340 - 119 / 2.0 - 170) * scaleY, 1e-3);
    }
    ASSERT_NE(current->getRedHood(), nullptr);
    EXPECT_EQ(current->getRedHood()->getParent(), current);
    engine::Node* info = current->getChildByName(HUD::kInfoName);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLocalZOrder(), 20);
    EXPECT_FLOAT_EQ(info->getScaleY(), 1.0f);
    EXPECT_EQ(current->stateName(), "waiting");
    EXPECT_FALSE(GameData::isStartGame);
    // The per-frame update, where loss and win are tested, stays off until play begins.
    EXPECT_FALSE(current->isUpdateScheduled());
}

TEST_F(HudTest, TheFirstTouchStartsTheCountdownOnceAndPlayThreeSecondsLater) {
    start();
    HUD* current = hudNow();
    tapScreen();
    EXPECT_TRUE(GameData::isStartGame);
    EXPECT_EQ(current->getChildByName(HUD::kInfoName), nullptr);
    EXPECT_EQ(current->stateName(), "countdown");
    EXPECT_EQ(countdowns(current), 1u);
    // The first touch also fills the level's lane positions, with the same x values as the
    // targets. A second touch that ran the start again could append them twice, so the size is
    // checked once more below.
    ASSERT_EQ(levelNow()->positionsXToAppear.size(), 4u);
    EXPECT_FLOAT_EQ(levelNow()->positionsXToAppear[2], 457.5f);

    tapScreen();  // during the countdown: nothing more
    EXPECT_EQ(countdowns(current), 1u);
    EXPECT_EQ(levelNow()->positionsXToAppear.size(), 4u);

    // The two taps have used four frames, so this wait stops two frames short of the 3 s: 4 + 174
    // = 178 of 180. The three frames that follow cross the end, which pins the start to within a
    // few frames.
    stepSeconds(HUD::kStartDelay - 4 * kFrame - 2 * kFrame);
    EXPECT_EQ(current->stateName(), "countdown");
    EXPECT_EQ(levelNow()->getActionByTag(BaseGameScene::kScrollTag), nullptr);
    step(3);
    EXPECT_EQ(current->stateName(), "playing");
    EXPECT_TRUE(current->isUpdateScheduled());
    EXPECT_NE(levelNow()->getActionByTag(BaseGameScene::kScrollTag), nullptr);
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "playing");
    EXPECT_GT(current->getRedHood()->getNumberOfRunningActions(), 0u) << "she walks";
}

TEST_F(HudTest, ATouchOnATargetOrThePauseButtonDoesNotStartTheLevel) {
    start();
    HUD* current = hudNow();
    // The touch lands on a target, so it must count as a hit attempt there and not reach the HUD's
    // start.
    tapTarget(1);
    EXPECT_FALSE(GameData::isStartGame);
    EXPECT_NE(current->getChildByName(HUD::kInfoName), nullptr);

    tap(pauseButtonCentre());
    EXPECT_FALSE(GameData::isStartGame);
    auto* overlay = dynamic_cast<PauseScene*>(childNamed(PauseScene::kName));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(current->stateName(), "paused");
    tapScreen();  // on the dimmed screen, outside the overlay's buttons
    EXPECT_FALSE(GameData::isStartGame);
    tap(overlay->getPlayButton()->getPosition());
    EXPECT_EQ(childNamed(PauseScene::kName), nullptr);
    // Closing the overlay returns to the state held before the pause, here "waiting" with the info
    // picture still up, rather than going straight to play.
    EXPECT_EQ(current->stateName(), "waiting");
    EXPECT_NE(current->getChildByName(HUD::kInfoName), nullptr);
}

TEST_F(HudTest, PausingDuringTheCountdownHoldsTheStart) {
    start();
    HUD* current = hudNow();
    tapScreen();
    stepSeconds(1.0);
    pressKey(engine::Key::Escape);
    ASSERT_NE(childNamed(PauseScene::kName), nullptr);
    // Longer than the whole start delay: a timer that kept running under the pause would have
    // started the level by now.
    stepSeconds(5.0);
    EXPECT_EQ(current->stateName(), "paused");
    EXPECT_EQ(levelNow()->getActionByTag(BaseGameScene::kScrollTag), nullptr);
    EXPECT_EQ(countdowns(current), 1u) << "the count is held too";

    pressKey(engine::Key::Space);
    EXPECT_EQ(childNamed(PauseScene::kName), nullptr);
    EXPECT_EQ(current->stateName(), "countdown");
    // About 1 s of the 3 s had run before the pause: the rest runs now.
    stepSeconds(HUD::kStartDelay - 1.0 - 4 * kFrame);
    EXPECT_EQ(current->stateName(), "countdown");
    // The four frames taken off the wait stand for the tap's two and one for each key press. These
    // two frames then carry the countdown over its end.
    step(2);
    EXPECT_EQ(current->stateName(), "playing");
}

TEST_F(HudTest, PausingBeforeTheFirstTouchPausesOnlyTheHudAndTheMusic) {
    start();
    HUD* current = hudNow();
    // Called directly, so no overlay is involved. The pause reaches the HUD's children, such as
    // the targets, but leaves the level alone because play has not begun.
    current->pauseGame();
    EXPECT_TRUE(current->isPaused());
    EXPECT_TRUE(current->getBulleyes()[0]->isPaused());
    EXPECT_FALSE(levelNow()->isPaused());
    current->resumeGame();
    EXPECT_FALSE(current->isPaused());
}

TEST_F(HudTest, KeysTapTheTargetsThroughTheirOwnListenerAndPressPause) {
    play();
    HUD* current = hudNow();
    Wolf* wolf = wolfOnTarget(2);
    auto& runtime = engine::Runtime::instance();
    // Down and up are queued in separate frames, unlike in pressKey(), so that the pressed picture
    // can be seen in between. J belongs to the third target, index 2, and the wolf centred on it
    // is judged Perfect.
    runtime.queueKey(engine::Key::J, true);
    step(1);
    EXPECT_TRUE(wolf->isDeath());
    EXPECT_EQ(GameData::Perfect, 1);
    Bulleyes* third = current->getBulleyes()[2];
    EXPECT_EQ(third->getTarget()->getSpriteFrame(), frame("redNu_3.png")) << "pressed while the key is down";
    runtime.queueKey(engine::Key::J, false);
    step(1);
    EXPECT_EQ(third->getTarget()->getSpriteFrame(), frame("redNu_2.png"));

    // Touch id 3 begins before the pause and ends during it. The target must still return to its
    // resting picture, or it would look pressed after play resumes.
    runtime.queueTouch(engine::TouchPhase::Began, 3, third->getTargetCentre());
    step(1);
    pressKey(engine::Key::P);  // a finger still on the target: its end comes while paused
    runtime.queueTouch(engine::TouchPhase::Ended, 3, third->getTargetCentre());
    step(1);
    EXPECT_EQ(current->stateName(), "paused");
    EXPECT_TRUE(levelNow()->isPaused());
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "paused");
    pressKey(engine::Key::Escape);  // on the overlay: play
    EXPECT_EQ(current->stateName(), "playing");
    EXPECT_FALSE(levelNow()->isPaused());
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "playing");
    EXPECT_EQ(third->getTarget()->getSpriteFrame(), frame("redNu_2.png")) << "back at rest";
}

TEST_F(HudTest, ALostLevelWithOneHeartIsPlayedAgainWithFullLifeAndSaved) {
    // Set before play() so that level 2 is the one opened; the retry must then stay on it.
    GameData::Level = 2;
    play();
    GameData::Perfect = 3;
    GameData::totalScore = 40;
    GameData::Fever = 20;
    GameData::totalCombo = 4;
    GameData::Life = 0;
    step(1);
    HUD* current = hudNow();
    EXPECT_EQ(current->stateName(), "lost");
    EXPECT_FALSE(current->isUpdateScheduled());
    EXPECT_TRUE(levelNow()->isPaused());
    EXPECT_NE(viewIn<LoseGameView>(current), nullptr);
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "stopped");

    stepSeconds(HUD::kLostDelay);
    EXPECT_TRUE(current->isPaused());
    // The retry goes through a fade, so for now the old scene is still involved and the new HUD is
    // looked up only after kFade. The heart has already been spent and saved at this point.
    EXPECT_TRUE(engine::Runtime::instance().isTransitioning());
    EXPECT_EQ(GameData::Heart, 0);
    EXPECT_EQ(GameData::Life, 5);
    EXPECT_EQ(GameData::totalScore, 0);
    EXPECT_EQ(GameData::Fever, 0);
    EXPECT_EQ(GameData::totalCombo, 0);
    EXPECT_EQ(GameData::Perfect, 3) << "the judgement counts are kept";
    EXPECT_EQ(GameData::Level, 2);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(engine::Settings::instance().getInt("HEART", -1), 0);

    stepSeconds(HUD::kFade);
    ASSERT_NE(hudNow(), nullptr);
    // The old HUD's pointer is compared, not read, because its scene has been replaced.
    EXPECT_NE(hudNow(), current);
    EXPECT_EQ(hudNow()->stateName(), "waiting");
}

TEST_F(HudTest, PausingAndPlayingAfterALossLeavesTheLevelFrozen) {
    play();
    GameData::Life = 0;
    step(1);
    tap(pauseButtonCentre());
    auto* overlay = dynamic_cast<PauseScene*>(childNamed(PauseScene::kName));
    ASSERT_NE(overlay, nullptr);
    tap(overlay->getPlayButton()->getPosition());
    // Resuming must restore the lost state without waking the level, while the HUD's own delayed
    // retry goes on, as the spent heart shows below.
    EXPECT_TRUE(levelNow()->isPaused());
    EXPECT_EQ(hudNow()->stateName(), "lost");
    stepSeconds(HUD::kLostDelay);
    EXPECT_EQ(GameData::Heart, 0) << "the retry still comes";
}

TEST_F(HudTest, ALostLevelWithNoHeartEndsTheGame) {
    GameData::Heart = 0;
    play();
    // Any life below 1 is a loss, and ruinLife can take it under zero. With no heart left the
    // delay ends in the game-over screen instead of a retry.
    GameData::Life = -1;
    stepSeconds(HUD::kLostDelay);
    step(2);
    EXPECT_FALSE(engine::Runtime::instance().isTransitioning()) << "an immediate replace";
    ASSERT_NE(running(), nullptr);
    EXPECT_NE(running()->getChildByName("GameOver_NAME"), nullptr);
}

TEST_F(HudTest, AWonLevelWalksTheGirlUpShowsThePictureAndMovesOn) {
    play();
    GameData::Life = 3;
    GameData::totalScore = 55;
    GameData::totalCombo = 6;
    GameData::isWin = true;
    step(1);
    HUD* current = hudNow();
    RedHood* girl = current->getRedHood();
    EXPECT_EQ(current->stateName(), "won");
    EXPECT_FALSE(levelNow()->isPaused()) << "a win does not pause the level";
    stepSeconds(HUD::kWalkUp);
    step(1);
    EXPECT_NEAR(girl->getPositionY(), 0.7f * H, 0.01f);
    EXPECT_EQ(girl->getSpriteFrame(), frame("redhood_win.png"));
    // The flag is cleared once the win has been handled, so it cannot count as a win in the next
    // level.
    EXPECT_FALSE(GameData::isWin);
    ASSERT_NE(viewIn<WinGameView>(current), nullptr);

    // Two single frames and kWalkUp have run since the win, so this wait ends one frame before
    // kWonDelay (1 + 1 - 3 = -1). The level number must not have moved yet; the next two frames
    // pass the limit.
    stepSeconds(HUD::kWonDelay - HUD::kWalkUp - 3 * kFrame);
    EXPECT_EQ(GameData::Level, 1);
    step(2);
    EXPECT_EQ(GameData::Level, 2);
    // The combo starts again at each new level, while life and total score carry over.
    EXPECT_EQ(GameData::totalCombo, 0);
    EXPECT_EQ(GameData::Life, 3);
    EXPECT_EQ(GameData::totalScore, 55);
    stepSeconds(HUD::kFade);
    const BaseGameScene* next = levelNow();
    ASSERT_NE(next, nullptr);
    // typeid compares the exact class. A dynamic_cast to BaseGameScene would succeed for the later
    // levels too, since they derive from it.
    EXPECT_EQ(typeid(*next), typeid(GameLevel2Scene));
}

TEST_F(HudTest, LossAndWinInOneFrameRunBothAndTheLossDecides) {
    play();
    GameData::totalScore = 30;
    GameData::Life = 0;
    GameData::isWin = true;
    step(1);
    HUD* current = hudNow();
    EXPECT_EQ(current->stateName(), "lost");
    EXPECT_NE(viewIn<LoseGameView>(current), nullptr);
    // The score of 30 needs two digits, so the count shows that the refresh still ran after the
    // loss was found.
    EXPECT_EQ(current->getGameScore()->getDigits().size(), 2u) << "the views are refreshed in that frame";
    stepSeconds(HUD::kWalkUp + kFrame);
    EXPECT_NE(viewIn<WinGameView>(current), nullptr) << "the win steps ran too";
    stepSeconds(HUD::kLostDelay - HUD::kWalkUp);
    // Waiting out a further kWonDelay gives a leftover step to the next level time to fire. The
    // level staying at 1 shows that it did not.
    stepSeconds(HUD::kWonDelay);
    EXPECT_EQ(GameData::Level, 1) << "the retry replaced the move to the next level";
    EXPECT_EQ(GameData::Heart, 0);
    ASSERT_NE(levelNow(), nullptr);
    EXPECT_EQ(hudNow()->stateName(), "waiting");
}

TEST_F(HudTest, RestartFromThePauseOverlayStartsAFreshGameAtLevelOne) {
    GameData::Level = 3;
    play();
    GameData::totalScore = 90;
    GameData::Miss = 2;
    tap(pauseButtonCentre());
    auto* overlay = dynamic_cast<PauseScene*>(childNamed(PauseScene::kName));
    ASSERT_NE(overlay, nullptr);
    tap(overlay->getRestartButton()->getPosition());
    // These values are reset as soon as the button is tapped, before the fade has run, so the new
    // scene is built from the fresh game's state.
    EXPECT_EQ(GameData::Level, 1);
    EXPECT_EQ(GameData::totalScore, 0);
    EXPECT_EQ(GameData::Miss, 0);
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "stopped");
    stepSeconds(HUD::kFade);
    step(1);
    const BaseGameScene* first = levelNow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(typeid(*first), typeid(BaseGameScene));
    EXPECT_EQ(hudNow()->stateName(), "waiting");
}

TEST_F(HudTest, MenuFromThePauseOverlayStopsTheMusicAndFadesToTheMenu) {
    play();
    GameData::totalScore = 70;
    tap(pauseButtonCentre());
    auto* overlay = dynamic_cast<PauseScene*>(childNamed(PauseScene::kName));
    ASSERT_NE(overlay, nullptr);
    // Clears earlier calls so that the first one recorded comes from the menu button.
    services->calls.clear();
    tap(overlay->getMenuButton()->getPosition());
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "stopped");
    ASSERT_FALSE(services->calls.empty());
    // rfind with position 0 looks for the text at the very start, which makes this a prefix test:
    // the kind of score is checked but not its amount.
    EXPECT_EQ(services->calls.front().rfind("submit 0 ", 0), 0u) << "the reset submits the scores first";
    EXPECT_EQ(GameData::totalScore, 0);
    stepSeconds(HUD::kFade);
    step(1);
    EXPECT_NE(running()->getChildByName("GameMenu_NAME"), nullptr);
}

TEST_F(HudTest, EachLevelNumberOpensItsLevelUnderAHudThatShowsItsJudgements) {
    const std::type_info* levels[] = {&typeid(BaseGameScene), &typeid(GameLevel2Scene),
                                      &typeid(GameLevel3Scene), &typeid(GameLevel4Scene),
                                      &typeid(GameLevel5Scene)};
    for (int number = 1; number <= 5; ++number) {
        SCOPED_TRACE(number);
        GameData::Level = number;
        // Replaces the scene directly, without the fade of goToNextStage(), so one frame is enough
        // for the new level to be running.
        engine::Runtime::instance().replaceScene(SceneRouter::levelScene(number));
        step(1);
        BaseGameScene* level = levelNow();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(typeid(*level), *levels[number - 1]);
        ASSERT_NE(hudNow(), nullptr);
        // Called on the level, yet the label has to appear among the HUD's children, which proves
        // the two were connected for this level number.
        level->createStatusFonts("good.png");
        EXPECT_NE(hudNow()->getChildByName("StatusFont"), nullptr) << "the HUD is its level's board";
    }
    // Numbers outside 1 to 5 give no scene, so callers must handle null.
    EXPECT_EQ(SceneRouter::levelScene(0), nullptr);
    EXPECT_EQ(SceneRouter::levelScene(6), nullptr);
}

TEST_F(HudTest, AfterLevelFiveTheFinalScreenComesWithoutAHud) {
    GameData::Level = 6;
    // Six is what the number becomes after level five is won. levelScene(6) has no level to give,
    // so the final screen is reached through goToNextStage() instead.
    HUD::goToNextStage();
    stepSeconds(HUD::kFade);
    step(1);
    EXPECT_NE(running()->getChildByName("GameFinish_NAME"), nullptr);
    EXPECT_EQ(hudNow(), nullptr);
}

}  // namespace
