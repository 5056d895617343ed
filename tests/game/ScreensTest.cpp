// The help and info overlays pausing and resuming the menu, the game-over screen (best score,
// digit rows, the button timeline and the touch table) and the final screen (best score,
// achievements by mode and misses, its two buttons).

#include "ScreensTestWorld.h"
#include "screens/GameFinishScene.h"
#include "screens/GameOverScene.h"
#include "screens/HelperScene.h"
#include "screens/InfoScene.h"

namespace {

// gameOver() and finish() replace the running scene, so a screen pointer from an earlier call must
// not be used after a new one. Set GameData before the call, because building a screen already
// saves scores or unlocks achievements from it.
class ScreensTest : public ScreensTestWorld {
protected:
    /// Shows the scene at once and lets its first frame run.
    template <class Layer>
    Layer* show(engine::Scene* shown, const char* name) {
        engine::Runtime::instance().replaceScene(shown);
        step(1);
        // A missing name or a layer of another class gives null here, which the tests can assert
        // on.
        return dynamic_cast<Layer*>(running()->getChildByName(name));
    }
    GameOverScene* gameOver() {
        return show<GameOverScene>(GameOverScene::createScene(), GameOverScene::kName);
    }
    GameFinishScene* finish() {
        return show<GameFinishScene>(GameFinishScene::createScene(), GameFinishScene::kName);
    }
    /// Digit sprites (frames named like "score_number_N.png" / "number_N.png") at height y.
    static int digitsAt(const engine::Node* layer, float y) {
        int n = 0;
        for (const engine::Node* child : layer->getChildren()) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
            if (!sprite || std::abs(sprite->getPositionY() - y) > 1e-3 || !sprite->getSpriteFrame()) continue;
            const engine::Size size = sprite->getContentSize();
            // Digits are recognised by size, 20 by 30 or 30 by 40, and not by frame name. None of
            // the pictures ScreensTestWorld writes has either size, so labels and buttons are not
            // counted.
            n += (size.width == 20 && size.height == 30) || (size.width == 30 && size.height == 40);
        }
        return n;
    }
};

TEST_F(ScreensTest, TheHelpPagePausesTheMenuUntilItsExitButtonOrEscapeClosesIt) {
    openMenu();
    // After the two delays the buttons pop one after another. At 0.45 s into the pops the
    // leaderboard button is still at scale 0 while the music button has begun, so the pause is
    // checked on a running action and on a waiting one.
    stepSeconds(GameMenuScene::kLaterDelay + GameMenuScene::kShowDelay + 0.45);
    MenuButton* panel = panelNow();
    ASSERT_NE(panel, nullptr);
    const float musicPeak = panel->getMusicButton()->getScaleX();
    HelperScene* help = HelperScene::create(running());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getLocalZOrder(), 20);
    EXPECT_EQ(help->getParent(), running()) << "over the menu, not inside it";
    stepSeconds(1.0);
    EXPECT_EQ(panel->getMusicButton()->getScaleX(), musicPeak) << "the pops stop where they are";
    EXPECT_NEAR(panel->getLeaderboardButton()->getScaleX(), 0, 1e-6);

    // The exit button's lower part lies below the screen's edge.
    const engine::Rect exit = help->getExitButton()->getBoundingBox();
    EXPECT_NEAR(exit.minY(), -0.15f * 60, 1e-3);
    tap({375, 600});
    EXPECT_TRUE(sceneHas(HelperScene::kName)) << "a tap on the page closes nothing";
    tap({exit.midX(), exit.midY()});
    EXPECT_FALSE(sceneHas(HelperScene::kName));
    stepSeconds(1.0);
    EXPECT_NEAR(panel->getLeaderboardButton()->getScaleX(), 1.2f, 1e-3) << "the menu went on";

    HelperScene::create(running());
    pressKey(engine::Key::Escape);
    EXPECT_FALSE(sceneHas(HelperScene::kName));
    EXPECT_FALSE(panel->isPaused());
}

TEST_F(ScreensTest, TheTapThatClosesAnOverlayDoesNotAlsoPressTheMenuButtonUnderIt) {
    MenuButton* panel = openShownMenu();
    HelperScene* help = HelperScene::create(running());
    const engine::Rect exit = help->getExitButton()->getBoundingBox();
    const engine::Rect board = panel->getLeaderboardButton()->getBoundingBox();
    ASSERT_TRUE(exit.intersectsRect(board)) << "the exit button lies over the leaderboard button";
    // Two units above the higher of the two bottom edges, the point is inside both boxes in
    // height. With bottoms at -9 and 5, for example, the tap goes to 7.
    tap({board.midX(), std::max(board.minY(), exit.minY()) + 2});
    EXPECT_FALSE(sceneHas(HelperScene::kName));
    // Closing the page resumes the menu while the same touch is still being handled, so the
    // resumed menu must not take that touch as a press.
    EXPECT_TRUE(services->calls.empty()) << "the leaderboards did not open";
}

TEST_F(ScreensTest, ThereIsOnlyEverOneInfoOverlayAndOnlyItsYesButtonClosesIt) {
    MenuButton* panel = openShownMenu();
    tap(onScreen(panel->getInfoButton()));
    tap(onScreen(panel->getInfoButton()));  // the menu is paused: the second tap opens nothing
    InfoScene* first = dynamic_cast<InfoScene*>(running()->getChildByName(InfoScene::kName));
    ASSERT_NE(first, nullptr);
    // The board covers the middle quarter of the height and the yes button sits on its lower edge.
    // So the taps below hit the button's place at 0.375 H and the bare board at 0.5 H.
    const engine::Rect board = first->getBoard()->getBoundingBox();
    EXPECT_NEAR(board.minY(), 0.375f * H, 1e-2);
    EXPECT_NEAR(board.maxY(), 0.625f * H, 1e-2);
    EXPECT_NEAR(first->getYesButton()->getPositionY(), 0.375f * H, 1e-2);

    // The new overlay takes the place of the old one, so first must not be used from here on. Had
    // the old one stayed, its yes button would answer the tap at 0.375 H.
    InfoScene* second = InfoScene::create(running(), "info_dev.png");
    int overlays = 0;
    for (const engine::Node* child : running()->getChildren())
        overlays += child->getName() == InfoScene::kName;
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(second->getYesButton(), nullptr) << "no button without addEvent";
    tap({375, 0.375f * H});
    EXPECT_TRUE(sceneHas(InfoScene::kName)) << "nothing closes it";
    EXPECT_TRUE(panel->isPaused());

    // By now several overlays have been opened over the same menu, yet one close must resume the
    // panel. Pausing therefore cannot be a count that needs as many resumes.
    InfoScene::create(running(), "info_dev.png")->addEvent();
    tap({375, 0.5f * H});
    EXPECT_TRUE(sceneHas(InfoScene::kName)) << "a tap on the board closes nothing";
    tap({375, 0.375f * H});
    EXPECT_FALSE(sceneHas(InfoScene::kName));
    EXPECT_FALSE(panel->isPaused());
}

TEST_F(ScreensTest, OverlaysWorkWithNoMenuInTheScene) {
    // With no menu open, closing finds no panel to resume and has to cope with that.
    InfoScene* info = InfoScene::create(running(), "info_dev.png");
    info->addEvent();
    pressKey(engine::Key::Escape);
    EXPECT_FALSE(sceneHas(InfoScene::kName));
    HelperScene* help = HelperScene::create(running());
    tap(onScreen(help->getExitButton()));
    EXPECT_FALSE(sceneHas(HelperScene::kName));
}

TEST_F(ScreensTest, TheGameOverScreenTakesOverANewBestScoreAndSavesItBeforeAnyTap) {
    auto& store = engine::Settings::instance();
    const struct {
        // The new score must be strictly higher to be written: 120 over 100 is saved, while 120
        // against 120 or 150 leaves the store alone.
        int best, total;
        bool saved;
    } cases[] = {{100, 120, true}, {120, 120, false}, {150, 120, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        // Dropping the key first lets hasKey() tell whether this build wrote it, not the case
        // before.
        store.remove("HIGHSCORE");
        GameData::bestScore = c.best;
        GameData::totalScore = c.total;
        GameOverScene* screen = gameOver();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(GameData::bestScore, std::max(c.best, c.total));
        EXPECT_EQ(store.hasKey("HIGHSCORE"), c.saved);
        if (c.saved) {
            EXPECT_EQ(store.getInt("HIGHSCORE"), 120);
        }
        EXPECT_EQ(screen->getLocalZOrder(), 10);
    }
}

TEST_F(ScreensTest, TheGameOverScreenShowsTheScoreTheBestAndTheCountsInDigitRows) {
    GameData::bestScore = 4321;
    GameData::totalScore = 0;
    GameData::Perfect = 12;
    GameData::Good = 305;
    GameData::Miss = 0;
    GameOverScene* screen = gameOver();
    EXPECT_EQ(digitsAt(screen, 0.76f * H), 4) << "the best score, its digits from the second set";
    EXPECT_EQ(digitsAt(screen, 0.375f * H), 1) << "a score of 0 is one zero";
    const engine::Node* good = nullptr;
    for (const engine::Node* child : screen->getChildren())
        if (std::abs(child->getPositionY() - 0.55f * H) < 1e-3 &&
            std::abs(child->getPositionX() - 0.35f * W) < 1e-3)
            good = child;
    ASSERT_NE(good, nullptr) << "the good label at (0.35 W, 0.55 H)";
    // The label's drawn height g sets the distance between the rows: the perfects stand g + 35
    // above the goods and the misses g + 35 below them.
    const float g = good->getBoundingBox().size.height;
    EXPECT_EQ(digitsAt(screen, 0.55f * H), 3) << "305 goods";
    EXPECT_EQ(digitsAt(screen, 0.55f * H + g + 0.35f * 100), 2) << "12 perfects above";
    EXPECT_EQ(digitsAt(screen, 0.55f * H - g - 0.35f * 100), 1) << "no miss below, one zero";
}

TEST_F(ScreensTest, TheGameOverButtonsPopInAtThreeTenthsAndTheRateButtonSlidesIn) {
    GameOverScene* screen = gameOver();
    engine::Sprite* restart = screen->getRestartButton();
    // The 907-high background reaches 453.5 below the middle of the screen, and the buttons stand
    // 50 * 1.8 = 90 above that edge, which gives 0.5 H - 363.5.
    const float y = 0.5f * H - 907 / 2.0f + 50 * 1.8f;
    EXPECT_NEAR(restart->getPositionX(), 0.5f * W, 1e-3);
    EXPECT_NEAR(restart->getPositionY(), y, 1e-3);
    EXPECT_NEAR(screen->getMenuButton()->getPositionX(), 0.5f * W - 2.5f * 50, 1e-3);
    EXPECT_NEAR(screen->getLeaderboardButton()->getPositionX(), 0.5f * W + 2.5f * 55, 1e-3);
    EXPECT_LT(screen->getRateButton()->getBoundingBox().maxX(), 0) << "off the left edge";
    EXPECT_NEAR(screen->getRateButton()->getPositionY(), y - 50 - 22 / 1.8f, 1e-3);
    EXPECT_EQ(restart->getDisplayedOpacity(), 0);

    // Invisible, yet the leaderboard button answers at its place during the first 0.3 s.
    tap(onScreen(screen->getLeaderboardButton()));
    EXPECT_EQ(services->calls.size(), 5u);
    services->calls.clear();

    // Two frames are taken off because time has passed since the build, one of them in show(). The
    // check then falls at the start of the pop.
    stepSeconds(GameOverScene::kButtonsDelay - 2.0 / 60);
    EXPECT_NEAR(restart->getScaleX(), 0, 0.2) << "0.3 s after the build it starts from nothing";
    stepSeconds(0.15);
    // The pop overshoots: the width reaches 2.3 halfway and settles at 2.0 after another 0.15 s.
    // The final scale is uneven, 2.0 wide by 1.8 high.
    EXPECT_NEAR(restart->getScaleX(), 2.3f, 0.02);
    stepSeconds(0.15);
    EXPECT_NEAR(restart->getScaleX(), 2.0f, 1e-3);
    EXPECT_NEAR(restart->getScaleY(), 1.8f, 1e-3);
    EXPECT_EQ(restart->getOpacity(), 255);
    EXPECT_NEAR(screen->getRateButton()->getPositionX(), restart->getPositionX(), 1e-3);
    for (const engine::Sprite* b : {screen->getMenuButton(), restart, screen->getLeaderboardButton()})
        EXPECT_FALSE(b->getBoundingBox().intersectsRect(screen->getRateButton()->getBoundingBox()));
}

TEST_F(ScreensTest, TheGameOverButtonsGoToTheMenuRestartAtLevelOneSubmitOrOpenTheStore) {
    // The four values differ, so a mixed-up counter shows in the submitted texts. It is called
    // again before the second screen because the restart has reset the counters.
    const auto lostOnLevelThree = [] {
        GameData::Level = 3;
        GameData::Perfect = 7;
        GameData::Good = 2;
        GameData::Miss = 4;
        GameData::totalScore = 90;
    };
    lostOnLevelThree();
    GameOverScene* screen = gameOver();
    stepSeconds(0.7);
    tap({30, 30});
    tap({375, 0.9f * H});
    EXPECT_TRUE(services->calls.empty()) << "a tap outside the buttons does nothing";

    for (int twice = 0; twice < 2; ++twice) tap(onScreen(screen->getLeaderboardButton()));
    const std::vector<std::string> board = {"submit 0 90", "submit 1 7", "submit 2 2", "submit 3 4",
                                            "show leaderboards"};
    // The second round is copied from board, because vector::insert must not take its range from
    // the vector it inserts into.
    std::vector<std::string> expected = board;
    expected.insert(expected.end(), board.begin(), board.end());
    EXPECT_EQ(services->calls, expected) << "every tap submits, then opens";

    tap(onScreen(screen->getRateButton()));
    ASSERT_EQ(recordingHost.opened.size(), 1u);
    EXPECT_NE(recordingHost.opened[0].find("/store/apps/details?id="), std::string::npos);
    EXPECT_TRUE(sceneHas(GameOverScene::kName)) << "the store opens over the game";

    services->calls.clear();
    tap(onScreen(screen->getRestartButton()));
    EXPECT_EQ(services->calls.front(), "submit 0 90") << "the reset submits the game first";
    EXPECT_EQ(GameData::Level, 1);
    EXPECT_EQ(GameData::Miss, 0);
    // The scene changes after the fade, and one more frame lets the new scene run before it is
    // looked up.
    stepSeconds(HUD::kFade);
    step(1);
    EXPECT_NE(levelNow(), nullptr);
    EXPECT_EQ(GameData::Level, 1) << "restart is level 1, not the lost level";

    lostOnLevelThree();
    screen = gameOver();
    // Cleared after the screen is built, so the four calls counted below come from the tap. The
    // menu button submits the same four values as the leaderboard button but opens nothing.
    services->calls.clear();
    tap(onScreen(screen->getMenuButton()));
    EXPECT_EQ(services->calls.size(), 4u);
    stepSeconds(HUD::kFade);
    step(1);
    EXPECT_NE(menuNow(), nullptr);
    EXPECT_EQ(GameData::Level, 1);
}

// The restart builds level 1 and its HUD inside the restart button's own touch: the new HUD
// must not take that touch for the player's first one on the level.
TEST_F(ScreensTest, RestartFromTheGameOverScreenLeavesLevelOneWaitingForItsFirstTouch) {
    GameOverScene* screen = gameOver();
    stepSeconds(0.7);
    // Reading the played effects also empties the record, so this discarded read makes the next
    // one start at the restart.
    playedEffects();
    tap(onScreen(screen->getRestartButton()));
    stepSeconds(HUD::kFade);
    step(1);
    HUD* current = hudNow();
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(GameData::isStartGame);
    EXPECT_NE(current->getChildByName(HUD::kInfoName), nullptr) << "the level's info picture waits";
    EXPECT_EQ(current->stateName(), "waiting");
    EXPECT_EQ(playedEffects(), (std::vector<std::string>{"sound/sound_button.mp3"}))
        << "the click only, no countdown voice with it";

    // This is longer than the start delay, so a countdown set off by the restart touch would have
    // started the game by now.
    stepSeconds(HUD::kStartDelay + 1);
    EXPECT_FALSE(GameData::isStartGame) << "nothing starts by itself";
    tapScreen();
    EXPECT_TRUE(GameData::isStartGame);
    EXPECT_EQ(current->getChildByName(HUD::kInfoName), nullptr);
    EXPECT_EQ(playedEffects(), (std::vector<std::string>{"sound/OneTwoThreeGo.mp3"}));
}

TEST_F(ScreensTest, TheFinalScreenUnlocksItsAchievementsByModeAndMisses) {
    // No misses puts unlock 5 first, unlock 0 comes in each case, and modes 1 and 2 add their own
    // number last. So mode 2 without a miss gives 5, 0, 2, and mode 0 with three misses gives 0
    // alone.
    const struct {
        int mode, misses;
        std::vector<std::string> unlocks;
    } cases[] = {
        {2, 0, {"unlock 5", "unlock 0", "unlock 2"}},
        {0, 3, {"unlock 0"}},
        {1, 1, {"unlock 0", "unlock 1"}},
        {0, 0, {"unlock 5", "unlock 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.misses);
        services->calls.clear();
        GameData::Mode = c.mode;
        GameData::Miss = c.misses;
        GameData::Level = 6;
        ASSERT_NE(finish(), nullptr);
        EXPECT_EQ(services->calls, c.unlocks);
    }
}

TEST_F(ScreensTest, TheFinalScreenWritesOnlyAHigherBestScoreUnderHighscore) {
    auto& store = engine::Settings::instance();
    // The store and GameData disagree about the hearts, so a screen that saved the whole state
    // would turn the 9 into a 2.
    store.setInt("HEART", 9);
    GameData::Heart = 2;
    GameData::bestScore = 500;
    GameData::totalScore = 800;
    finish();
    EXPECT_EQ(GameData::bestScore, 800);
    EXPECT_EQ(store.getInt("HIGHSCORE"), 800);
    EXPECT_EQ(store.getInt("HEART"), 9) << "only that key is written";

    GameData::totalScore = 700;
    finish();
    EXPECT_EQ(store.getInt("HIGHSCORE"), 800);
    EXPECT_EQ(GameData::bestScore, 800);
}

TEST_F(ScreensTest, TheFinalMenuButtonAnswersFirstInvisibleThenOnlyOnceGrown) {
    GameData::Level = 6;
    GameFinishScene* screen = finish();
    engine::Sprite* menu = screen->getMenuButton();
    EXPECT_NEAR(menu->getPositionY(), 0.15f * H, 1e-3);
    EXPECT_NEAR(screen->getRateButton()->getPositionY(), 0.15f * H - 50 * 1.8f, 1e-3);
    EXPECT_EQ(menu->getDisplayedOpacity(), 0);
    EXPECT_EQ(screen->getRateButton()->getDisplayedOpacity(), 255);

    // The call-back leaves the button at scale 0 before it grows, so for a moment its box is empty
    // and the tap must miss. The level still being 6 shows that no reset ran.
    stepSeconds(GameFinishScene::kButtonDelay);
    EXPECT_EQ(menu->getScaleX(), 0) << "right after the call-back it is nothing and cannot be hit";
    tap(onScreen(menu));
    EXPECT_TRUE(sceneHas(GameFinishScene::kName));
    EXPECT_EQ(GameData::Level, 6) << "no reset";
    stepSeconds(0.3);
    EXPECT_NEAR(menu->getScaleX(), 2.0f, 1e-3);
    EXPECT_NEAR(menu->getScaleY(), 1.8f, 1e-3);

    tap(onScreen(screen->getRateButton()));
    EXPECT_EQ(recordingHost.opened.size(), 1u);
    // Set after the build, because the submit reads the counter at the tap. "submit 3 3" carries
    // this value, so it must run before the reset puts Miss back to 0.
    GameData::Miss = 3;
    tap(onScreen(menu));
    EXPECT_EQ(GameData::Level, 1);
    EXPECT_EQ(GameData::Miss, 0);
    EXPECT_EQ(services->calls.back(), "submit 3 3") << "the finished game was submitted";
    stepSeconds(HUD::kFade);
    step(1);
    EXPECT_NE(menuNow(), nullptr);

    // Before the call-back it is transparent but answers at its full size.
    GameData::Level = 6;
    // The offset of 40 tells the two sizes apart: the 50-wide picture reaches 25 from its centre
    // at scale 1 and 50 at scale 2. A hit also shows that opacity 0 does not switch the touch off.
    tap(onScreen(finish()->getMenuButton()) + engine::Vec2(40, 0));
    EXPECT_EQ(GameData::Level, 1);
}

}  // namespace
