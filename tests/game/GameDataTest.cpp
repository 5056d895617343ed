// GameData: the life rule, saving and loading the three settings, and what reset submits,
// clears and keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <engine/Engine.h>

#include "GameTest.h"
#include "RecordingGameServices.h"
#include "app/GameData.h"
#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/Hunter.h"
#include "characters/Wolf.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;

class GameDataTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        dir_ = fs::path(REDHOOD_TEST_TMP) / "gamedata" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        launch();
        auto fake = std::make_unique<RecordingGameServices>();
        services_ = fake.get();
        Platform::install(std::move(fake));
    }

    // The fields as they are when the program starts.
    static void freshProcess() { resetGameDataToStartUp(); }
    // Opens the settings store as a new launch of the game would.
    void launch() { engine::Settings::instance().open((dir_ / "settings.db").string()); }
    void relaunch() {
        engine::Settings::instance().close();
        freshProcess();
        launch();
    }

    fs::path dir_;
    RecordingGameServices* services_ = nullptr;
};

TEST_F(GameDataTest, RuinLifeTakesAndHealsUpToFiveAndNothingDuringTheUltimate) {
    struct Case {
        int life;
        int amount;
        bool ultimate;
        int expected;
    };
    const Case cases[] = {
        {2, 3, false, -1},  // no lower clamp: the HUD reads anything below 1 as a loss
        {4, -2, false, 5},  // healing stops at five
        {5, -1, false, 5}, {3, 1, false, 2}, {2, 3, true, 2}, {4, -2, true, 4},
    };
    for (const Case& c : cases) {
        GameData::Life = c.life;
        GameData::ultimateEnable = c.ultimate;
        GameData::ruinLife(c.amount);
        EXPECT_EQ(GameData::Life, c.expected)
            << "life " << c.life << " amount " << c.amount << " ultimate " << c.ultimate;
    }
}

TEST_F(GameDataTest, FirstRunWithAnEmptyStoreKeepsTheInitialValues) {
    GameData::loadData();
    EXPECT_FALSE(GameData::turnOffMusic);
    EXPECT_EQ(GameData::bestScore, 0);
    EXPECT_EQ(GameData::Heart, 1);
    EXPECT_EQ(services_->calls, std::vector<std::string>{"load android_ids.plist"});
}

TEST_F(GameDataTest, SavedValuesComeBackExactlyAtTheNextLaunch) {
    struct Case {
        int heart;
        int best;
        bool musicOff;
    };
    // Zero hearts must stay zero: a stored 0 is a value, not an absent key. Each case is a
    // player's first save on a fresh store (a best score never goes down through a save).
    for (const Case& c : {Case{3, 4321, true}, Case{0, 0, false}, Case{0, 77, true}}) {
        engine::Settings::instance().close();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        launch();
        GameData::Heart = c.heart;
        GameData::bestScore = c.best;
        GameData::turnOffMusic = c.musicOff;
        GameData::saveData();
        relaunch();
        GameData::loadData();
        EXPECT_EQ(GameData::Heart, c.heart);
        EXPECT_EQ(GameData::bestScore, c.best);
        EXPECT_EQ(GameData::turnOffMusic, c.musicOff);
    }
}

// Another copy of the game on the same data folder saves while this one waits on the menu:
// this copy's next save (the music switched) writes only what it changed, and its stale best
// score never replaces the other copy's better one.
TEST_F(GameDataTest, ASaveWritesOnlyWhatChangedAndNeverLowersTheBestScore) {
    GameData::loadData();
    {
        engine::Settings other;
        ASSERT_TRUE(other.open((dir_ / "settings.db").string()));
        ASSERT_TRUE(other.setInt("HIGHSCORE", 10335));
        ASSERT_TRUE(other.setInt("HEART", 0));
    }
    GameData::turnOffMusic = true;
    GameData::saveData();
    relaunch();
    GameData::loadData();
    EXPECT_TRUE(GameData::turnOffMusic);
    EXPECT_EQ(GameData::bestScore, 10335);
    EXPECT_EQ(GameData::Heart, 0) << "an unchanged heart count was written over the other copy's";

    // A lower score saved later leaves the best alone; a higher one raises it.
    struct Case {
        int best;
        int expected;
    };
    for (const Case c : {Case{500, 10335}, Case{10336, 10336}}) {
        GameData::bestScore = c.best;
        GameData::saveData();
        relaunch();
        GameData::loadData();
        EXPECT_EQ(GameData::bestScore, c.expected) << c.best;
    }
}

TEST_F(GameDataTest, LoadTakesPresentKeysAsStoredAndLeavesAbsentOnes) {
    auto& store = engine::Settings::instance();
    store.setInt("HIGHSCORE", 900);
    store.setBool("TURN OFF MUSIC", false);
    GameData::turnOffMusic = true;
    GameData::Heart = 4;
    GameData::loadData();
    EXPECT_EQ(GameData::bestScore, 900);
    EXPECT_FALSE(GameData::turnOffMusic);
    EXPECT_EQ(GameData::Heart, 4);  // no "HEART" stored

    store.setInt("HEART", 0);
    GameData::loadData();
    EXPECT_EQ(GameData::Heart, 0);
}

TEST_F(GameDataTest, ResetSubmitsTheFinishedGameThenClearsItAndKeepsTheRest) {
    GameData::Level = 4;
    GameData::Life = -1;
    GameData::Fever = 30;
    GameData::totalScore = 800;
    GameData::bestScore = 1200;
    GameData::Perfect = 11;
    GameData::Good = 7;
    GameData::Miss = 3;
    GameData::totalCombo = 9;
    GameData::Heart = 2;
    GameData::Mode = 2;
    GameData::isStartGame = true;
    GameData::isWin = true;
    GameData::ultimateEnable = true;
    GameData::timeLimit = 70;
    GameData::delayWave1 = 0.5f;
    GameData::delayWave2 = 0.4f;
    Wolf::speed = 550;
    Fox::speed = 450;
    Bat::speed = 650;
    Hunter::speed = 500;
    Bird::speed = 420;

    GameData::reset();

    const std::vector<std::string> submitted = {"submit 0 1200", "submit 1 11", "submit 2 7", "submit 3 3"};
    EXPECT_EQ(services_->calls, submitted);
    EXPECT_EQ(GameData::Level, 1);
    EXPECT_EQ(GameData::Life, 5);
    EXPECT_EQ(GameData::Fever, 0);
    EXPECT_EQ(GameData::totalScore, 0);
    EXPECT_EQ(GameData::Perfect, 0);
    EXPECT_EQ(GameData::Good, 0);
    EXPECT_EQ(GameData::Miss, 0);
    EXPECT_FALSE(GameData::isStartGame);
    EXPECT_FALSE(GameData::isWin);
    EXPECT_FLOAT_EQ(GameData::timeLimit, 25.0f);
    EXPECT_FLOAT_EQ(GameData::delayWave1, 1.0f);
    EXPECT_FLOAT_EQ(GameData::delayWave2, 0.7f);
    EXPECT_FLOAT_EQ(Wolf::speed, 300);
    EXPECT_FLOAT_EQ(Fox::speed, 300);
    EXPECT_FLOAT_EQ(Bat::speed, 500);
    EXPECT_FLOAT_EQ(Hunter::speed, 400);
    // Kept across a new game.
    EXPECT_EQ(GameData::totalCombo, 9);
    EXPECT_EQ(GameData::Heart, 2);
    EXPECT_EQ(GameData::bestScore, 1200);
    EXPECT_EQ(GameData::Mode, 2);
    EXPECT_TRUE(GameData::ultimateEnable);
    EXPECT_FLOAT_EQ(Bird::speed, 420);
}

TEST_F(GameDataTest, ServiceEntryPointsReachTheBindingInOrder) {
    GameData::bestScore = 0;
    GameData::Perfect = GameData::Good = GameData::Miss = 0;
    GameData::submitScore();
    GameData::unlockAchievement(4);
    GameData::unlockAchievement(4);
    GameData::showLeaderboard();
    GameData::showAchievementBoard();
    const std::vector<std::string> expected = {"submit 0 0",        "submit 1 0",       "submit 2 0",
                                               "submit 3 0",        "unlock 4",         "unlock 4",
                                               "show leaderboards", "show achievements"};
    EXPECT_EQ(services_->calls, expected);
}

}  // namespace
