// The main menu: the splash of the first menu and its timeline, the panel's layout and its
// appearance, the touch table with the start-to-mode swap and the mode choice, the music
// toggle saved at once, the desktop keys, and a menu reached after a game.

#include "ScreensTestWorld.h"

namespace {

// Fixture for the menu tests, which drive the menu by taps, keys and stepped time. Each wait
// belongs to the check: a button still at scale 0 can't be hit, so a tap made too early does
// nothing and the test fails further on.
class MenuTest : public ScreensTestWorld {
protected:
    // The axes are compared one by one because the small buttons rest at 1.2 by 1.1, so a single
    // uniform scale could not describe them.
    static void expectScale(const engine::Node* node, float sx, float sy, const char* what) {
        EXPECT_NEAR(node->getScaleX(), sx, 1e-4) << what;
        EXPECT_NEAR(node->getScaleY(), sy, 1e-4) << what;
    }
    /// Start pressed and the mode buttons grown.
    MenuButton* modesShown() {
        // The 0.6 s covers both halves of the swap, start shrinking and then the modes growing for
        // 0.3 s. With a shorter wait the modes would still be growing when the caller taps them.
        MenuButton* panel = openShownMenu();
        tap(onScreen(panel->getStartButton()));
        stepSeconds(0.6);
        return panel;
    }
    // Returns all nine buttons, those shrunk to scale 0 included, so a caller that wants what is
    // visible must filter by the width of the box.
    std::vector<engine::Sprite*> buttonsOf(const MenuButton* p) {
        return {p->getStartButton(), p->getMusicButton(),       p->getInfoButton(),
                p->getHelpButton(),  p->getLeaderboardButton(), p->getAchievementsButton(),
                p->getEasyButton(),  p->getMediumButton(),      p->getHardButton()};
    }
};

TEST_F(MenuTest, TheFirstMenuOfARunShowsTheSplashForSevenSecondsThenThePanel) {
    // False means that the splash is still due in this run. The menu leaves the flag alone while
    // the splash is up and sets it when the panel is built, as the checks before and after the
    // seven seconds show.
    GameData::isFirstTimeOpen = false;
    GameMenuScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getName(), "GameMenu_NAME");
    engine::Node* splash = menu->getChildByName("slashscreen");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getLocalZOrder(), 100);
    EXPECT_NEAR(splash->getBoundingBox().size.width, W, 1e-3);
    EXPECT_NEAR(splash->getBoundingBox().size.height, H, 1e-3);

    // Time advances by 60 frames a second, so 1/30 s is two frames: this stops just short of the
    // limit, and the step(2) below lands on it.
    stepSeconds(GameMenuScene::kSplashSeconds - 1.0 / 30);
    EXPECT_NE(menu->getChildByName("slashscreen"), nullptr) << "still up just before 7 s";
    EXPECT_EQ(menu->getMenuButton(), nullptr);
    EXPECT_FALSE(GameData::isFirstTimeOpen);
    step(2);
    EXPECT_EQ(menu->getChildByName("slashscreen"), nullptr);
    ASSERT_NE(menu->getMenuButton(), nullptr);
    EXPECT_TRUE(GameData::isFirstTimeOpen);
    EXPECT_EQ(menu->getMenuButton()->getDisplayedOpacity(), 0) << "hidden for 0.5 s";
    // The panel exists from the end of the splash but stays invisible for this delay. Only after
    // it does the opacity reach 255.
    stepSeconds(GameMenuScene::kShowDelay);
    EXPECT_EQ(menu->getMenuButton()->getOpacity(), 255);

    // The next menu of the run has no splash and builds its panel 0.1 s after it is built.
    GameMenuScene* later = openMenu();
    // Nothing resets the flag between the two menus, so the second one takes the short path.
    EXPECT_EQ(later->getChildByName("slashscreen"), nullptr);
    stepSeconds(GameMenuScene::kLaterDelay);
    EXPECT_NE(later->getMenuButton(), nullptr);
}

TEST_F(MenuTest, TheButtonsSitByTheLayoutAndNoneCoversAnotherOrLeavesTheScreen) {
    MenuButton* panel = openShownMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 10);
    // The medium button's height anchors the whole layout. The other modes stand 1.2 * 80 = 96
    // above and below it, and start stands half a slot plus 0.7 * 100 = 70 above it.
    const float cy = 0.27f * H;
    // The row of small buttons is measured down from the same anchor: half a slot, then 1.7 lower
    // slots, then 0.44 * 70 = 30.8. The services pair hangs 1.2 * 60 = 72 below that row, each
    // button 0.7 * 55 = 38.5 to one side of the middle.
    const float rowY = cy - MenuButton::kSlotHeight / 2 - 1.7f * MenuButton::kLowerSlotHeight - 0.44f * 70;
    const struct {
        const engine::Sprite* button;
        float x, y;
    } expected[] = {
        {panel->getMediumButton(), 0.5f * W, cy},
        {panel->getEasyButton(), 0.5f * W, cy + 1.2f * 80},
        {panel->getHardButton(), 0.5f * W, cy - 1.2f * 80},
        {panel->getStartButton(), 0.5f * W, cy + MenuButton::kSlotHeight / 2 + 0.7f * 100},
        {panel->getMusicButton(), 0.5f * W + MenuButton::kSlotWidth / 2, rowY},
        {panel->getInfoButton(), 0.5f * W, rowY},
        {panel->getHelpButton(), 0.5f * W - MenuButton::kSlotWidth / 2, rowY},
        {panel->getLeaderboardButton(), 0.5f * W - 0.7f * 55, rowY - 1.2f * 60},
        {panel->getAchievementsButton(), 0.5f * W + 0.7f * 55, rowY - 1.2f * 60},
    };
    for (const auto& e : expected) {
        EXPECT_NEAR(e.button->getPositionX(), e.x, 1e-3);
        EXPECT_NEAR(e.button->getPositionY(), e.y, 1e-3);
    }
    EXPECT_EQ(panel->getLeaderboardButton()->getLocalZOrder(), 2);
    for (const engine::Sprite* small :
         {panel->getMusicButton(), panel->getInfoButton(), panel->getHelpButton(),
          panel->getLeaderboardButton(), panel->getAchievementsButton()})
        expectScale(small, 1.2f, 1.1f, "a small button at rest");

    // Both states of the panel: what shows fits the screen and overlaps nothing else.
    for (int state = 0; state < 2; ++state) {
        // The first pass checks the panel as it opens, the second after the swap. Both use the
        // same panel, so the order of the passes matters: start can't be brought back here.
        if (state == 1) {
            tap(onScreen(panel->getStartButton()));
            stepSeconds(0.6);
        }
        std::vector<engine::Rect> shown;
        // A button at scale 0 has a box of no width and is left out. Otherwise start and the
        // modes, which never show together, would be compared with each other.
        for (const engine::Sprite* b : buttonsOf(panel))
            if (b->getBoundingBox().size.width > 0) shown.push_back(b->getBoundingBox());
        // Before the swap there are start and five small buttons, 6 in all. After it there are the
        // five small ones and three modes, 8 in all.
        EXPECT_EQ(shown.size(), 6u + (state == 1 ? 2u : 0u)) << "start gives way to three modes";
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GE(shown[i].minX(), 0);
            EXPECT_GE(shown[i].minY(), 0);
            EXPECT_LE(shown[i].maxX(), W);
            EXPECT_LE(shown[i].maxY(), H);
            // Starting at i + 1 checks each pair once and never a button against itself: 15 pairs
            // in the first state, 28 in the second.
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].intersectsRect(shown[j])) << "buttons " << i << " and " << j;
        }
    }
}

TEST_F(MenuTest, ThePanelAppearsStartFirstThenThePopsTwoTenthsApart) {
    openMenu();
    // The menu is opened without openShownMenu() so that the appearance can be watched from its
    // first frame. The sum of the two delays holds only for a menu without a splash.
    stepSeconds(GameMenuScene::kLaterDelay + GameMenuScene::kShowDelay);
    MenuButton* panel = panelNow();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getOpacity(), 255);
    // The tolerance of 0.07 leaves room for one frame of growth: at an even pace from 0 to 1 in
    // 0.3 s, a frame adds 1/18, about 0.056.
    for (engine::Sprite* b :
         {panel->getStartButton(), panel->getMusicButton(), panel->getAchievementsButton()})
        EXPECT_NEAR(b->getScaleX(), 0, 0.07) << "all start from nothing";
    stepSeconds(0.3);
    expectScale(panel->getStartButton(), 1, 1, "start grown at 0.3 s");
    // Each pop takes 0.3 s (up to 1.5 and back) and starts 0.3, 0.5, 0.7 and 0.9 s after show().
    stepSeconds(0.15);
    EXPECT_NEAR(panel->getMusicButton()->getScaleX(), 1.5f, 1e-3) << "music at its peak at 0.45 s";
    EXPECT_NEAR(panel->getInfoButton()->getScaleX(), 0, 1e-3) << "info not yet started";
    stepSeconds(0.2);
    EXPECT_NEAR(panel->getInfoButton()->getScaleX(), 1.5f, 1e-3);
    stepSeconds(0.2);
    EXPECT_NEAR(panel->getHelpButton()->getScaleX(), 1.5f, 1e-3);
    EXPECT_NEAR(panel->getLeaderboardButton()->getScaleX(), 0, 1e-3);
    stepSeconds(0.35);
    expectScale(panel->getLeaderboardButton(), 1.2f, 1.1f, "leaderboard done at 1.2 s");
    expectScale(panel->getAchievementsButton(), 1.2f, 1.1f, "achievements done with it");
}

TEST_F(MenuTest, StartSwapsForTheModesAndEachModeStartsLevelOneInIt) {
    const struct {
        int mode;
        // Pointers to the getters rather than to buttons, because every pass opens a new menu and
        // needs the button of that panel.
        engine::Sprite* (MenuButton::*button)() const;
    } modes[] = {
        {0, &MenuButton::getEasyButton}, {1, &MenuButton::getMediumButton}, {2, &MenuButton::getHardButton}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        // No button writes -1, so a mode written by the early tap would be noticed even if it were
        // 0, the easy one.
        GameData::Mode = -1;
        MenuButton* panel = openShownMenu();
        // Before start, the mode buttons are at scale 0 and cannot be hit.
        tap(onScreen((panel->*m.button)()));
        EXPECT_EQ(GameData::Mode, -1);
        // Reading the effects also empties the list, so what follows sees only the sound of the
        // press on start.
        playedEffects();

        tap(onScreen(panel->getStartButton()));
        EXPECT_EQ(playedEffects(), std::vector<std::string>{"sound/sound_button.mp3"});
        step(14);  // 16 frames after the press: start nearly gone, the modes not begun
        EXPECT_GT(panel->getStartButton()->getScaleX(), 0);
        EXPECT_EQ(panel->getMediumButton()->getScaleX(), 0) << "the modes wait for start to shrink";
        // These four frames bring the count to 20 after the press, past the 18 frames that 0.3 s
        // takes. Start is then at exactly 0, and the modes may grow.
        step(4);
        EXPECT_EQ(panel->getStartButton()->getScaleX(), 0);
        stepSeconds(0.3);
        EXPECT_NEAR(panel->getMediumButton()->getScaleX(), 1, 1e-3);
        EXPECT_EQ(panel->getEasyButton()->getOpacity(), 255);
        // The point lies half a slot plus 100 above the medium button, higher than the centre of
        // the easy one at 96. A start button that still took taps would play its sound here.
        tap(onScreen(panel->getStartButton()) + engine::Vec2(0, 30));  // where start was: nothing
        EXPECT_TRUE(playedEffects().empty());

        tap(onScreen((panel->*m.button)()));
        EXPECT_EQ(GameData::Mode, m.mode) << "written before the level is built";
        EXPECT_EQ(playedEffects(), std::vector<std::string>{"sound/sound_button.mp3"});
        EXPECT_EQ(hudNow(), nullptr);
        // The mode is written on the tap, but the fade begins only 0.3 s later. The level has to
        // be looked for after that delay, the length of the fade and one more frame.
        stepSeconds(0.3);
        EXPECT_TRUE(engine::Runtime::instance().isTransitioning()) << "0.3 s later the fade to level 1";
        stepSeconds(HUD::kFade);
        step(1);
        ASSERT_NE(levelNow(), nullptr);
        EXPECT_NE(hudNow(), nullptr);
        EXPECT_EQ(GameData::Level, 1);
    }
}

TEST_F(MenuTest, ASecondTapOnAModeBeforeTheLevelComesStartsItOnlyOnce) {
    MenuButton* panel = modesShown();
    tap(onScreen(panel->getHardButton()));
    // Both further taps fall within the 0.3 s before the fade. The one on easy would turn the mode
    // from 2 to 0 if the first choice did not close the matter.
    tap(onScreen(panel->getHardButton()));
    tap(onScreen(panel->getEasyButton()));
    EXPECT_EQ(GameData::Mode, 2);
    stepSeconds(0.3 + HUD::kFade);
    step(1);
    HUD* first = hudNow();
    ASSERT_NE(first, nullptr);
    // A fade started by one of the later taps would be due only a few frames after the first, so
    // this extra second gives it time to show up as another HUD.
    stepSeconds(1.0);
    EXPECT_EQ(hudNow(), first) << "no second fade to another level";
    EXPECT_FALSE(engine::Runtime::instance().isTransitioning());
}

TEST_F(MenuTest, TheMusicToggleSavesAtOnceAndTheButtonSoundFollowsTheOldSetting) {
    // The flag is inverted: true means that the music is off. The picture follows it, so the panel
    // opens with the "off" texture.
    GameData::turnOffMusic = true;
    MenuButton* panel = openShownMenu();
    auto& store = engine::Settings::instance();
    engine::Texture* off = panel->getMusicButton()->getTexture();
    ASSERT_NE(off, nullptr);
    EXPECT_NE(off->path().find("musicoff_btn.png"), std::string::npos);

    engine::Log::clear();
    tap(onScreen(panel->getMusicButton()));
    EXPECT_FALSE(GameData::turnOffMusic);
    EXPECT_TRUE(store.hasKey("TURN OFF MUSIC"));
    // The second argument is the opposite of the value expected, so the false must have come from
    // the store.
    EXPECT_FALSE(store.getBool("TURN OFF MUSIC", true));
    EXPECT_NE(panel->getMusicButton()->getTexture()->path().find("musicon_btn.png"), std::string::npos);
    // The button sound is decided before the flag is flipped. Switching on is therefore silent,
    // and switching off, further down, is heard.
    EXPECT_TRUE(playedEffects().empty()) << "the sound came while music was still off";
    bool logged = false;
    for (const auto& line : engine::Log::since(0)) logged |= line.text == "tap music";
    EXPECT_TRUE(logged);

    // The tap makes the button pop, so its scale is compared only once the pop has ended.
    stepSeconds(0.3);
    expectScale(panel->getMusicButton(), 1.2f, 1.1f, "popped back to rest");
    tap(onScreen(panel->getMusicButton()));
    EXPECT_TRUE(GameData::turnOffMusic);
    EXPECT_TRUE(store.getBool("TURN OFF MUSIC"));
    // The very same texture object is expected back, not just one with the same path.
    EXPECT_EQ(panel->getMusicButton()->getTexture(), off);
    EXPECT_EQ(playedEffects(), std::vector<std::string>{"sound/sound_button.mp3"});
}

TEST_F(MenuTest, TheServicesButtonsOpenTheirViews) {
    MenuButton* panel = openShownMenu();
    tap(onScreen(panel->getLeaderboardButton()));
    tap(onScreen(panel->getAchievementsButton()));
    const std::vector<std::string> expected = {"show leaderboards", "show achievements"};
    // The fake services write one line for each request in order of arrival, so this also shows
    // that neither tap reached the other button.
    EXPECT_EQ(services->calls, expected);
}

TEST_F(MenuTest, ReturnPressesStartAndTheNumberKeysChooseTheMode) {
    MenuButton* panel = openShownMenu();
    // Pressed before start on purpose: the mode stays at 0, while the same key after the swap
    // writes 1. The keys count from one and the modes from zero.
    pressKey(engine::Key::Num2);
    EXPECT_EQ(GameData::Mode, 0) << "no mode key before start";
    pressKey(engine::Key::Return);
    stepSeconds(0.6);
    EXPECT_NEAR(panel->getMediumButton()->getScaleX(), 1, 1e-3);
    pressKey(engine::Key::Num2);
    EXPECT_EQ(GameData::Mode, 1);
    stepSeconds(0.3 + HUD::kFade);
    step(1);
    EXPECT_NE(hudNow(), nullptr);
}

TEST_F(MenuTest, AMenuReachedAfterAGameIsNamedAndHasNoSplash) {
    // Any level but the first would do. Leaving for the menu must put it back to 1, which is
    // checked below.
    GameData::Level = 3;
    HUD::goToMenu();
    stepSeconds(HUD::kFade);
    step(1);
    GameMenuScene* menu = menuNow();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildByName("slashscreen"), nullptr);
    EXPECT_EQ(GameData::Level, 1);
    stepSeconds(GameMenuScene::kLaterDelay);
    EXPECT_NE(menu->getMenuButton(), nullptr);
}

}  // namespace
