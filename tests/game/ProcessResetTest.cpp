// The game's process reset: a whole session's worth of changed state, the game's and the
// engine's, comes back as a new process has it.

#include "automation/ProcessReset.h"

#include <gtest/gtest.h>

#include <memory>

#include <engine/Engine.h>

#include "GameTest.h"
#include "RecordingGameServices.h"
#include "app/GameApplication.h"
#include "app/GameData.h"
#include "app/GameParts.h"
#include "app/SavedDataNotice.h"
#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/Helper.h"
#include "characters/Hunter.h"
#include "characters/Wolf.h"
#include "hud/UltimateView.h"
#include "platform/HostActivity.h"
#include "platform/NativeCallbacks.h"
#include "platform/Platform.h"
#include "services/GameSharing.h"
#include "services/LanterraAudioPlayer.h"

namespace {

using ProcessResetTest = GameTest;

TEST_F(ProcessResetTest, ASessionsStateComesBackAsANewProcessHasIt) {
    // A session in the middle of a hard level 4 with an ultimate running ...
    GameData::Level = 4;
    GameData::Life = 2;
    GameData::Heart = 3;
    GameData::timeLimit = 55;
    GameData::delayWave1 = 0.5f;
    GameData::delayWave2 = 0.4f;
    GameData::Fever = 30;
    GameData::totalCombo = 12;
    GameData::totalScore = 900;
    GameData::bestScore = 1200;
    GameData::isStartGame = GameData::isWin = GameData::turnOffMusic = true;
    GameData::Mode = 2;
    GameData::Perfect = GameData::Good = GameData::Miss = 5;
    GameData::isFirstTimeOpen = GameData::isCacheRewardVideo = GameData::didCompleteReward = true;
    Wolf::speed = Fox::speed = Bat::speed = Bird::speed = Hunter::speed = 999;
    engine::Scene* scene = engine::Scene::create();
    engine::Runtime::instance().runWithScene(scene);
    ASSERT_NE(UltimateView::create(scene), nullptr);
    ASSERT_TRUE(GameData::ultimateEnable);
    // ... with its services, host methods, callbacks and sounds in use.
    Platform::install(std::make_unique<RecordingGameServices>());
    HostActivity::instance().define("isGPGSupported", "()Z", [](std::int32_t) { return 1; });
    int callbacks = 0;
    NativeCallbacks::setHandlers(
        {[&] { ++callbacks; }, [&] { ++callbacks; }, [&] { ++callbacks; }, [&] { ++callbacks; }});
    GameSharing::SetErrorHandler([] {});
    GameSharing::RequestCurrentScoreFromLeaderboard(0, [] {});
    GameSharing::localPlayerScore = 77;
    Helper::getInstance();  // listening to the session's rewarded video
    LanterraAudioPlayer* player = LanterraAudioPlayer::getInstance();
    player->playButton();
    player->isMusicPlaying = true;
    player->isMusicPaused = true;
    GameParts::install({});  // a tool that took the game's parts out

    resetProcessState();

    EXPECT_EQ(GameData::Level, 1);
    EXPECT_EQ(GameData::Life, 5);
    EXPECT_EQ(GameData::Heart, 1);
    EXPECT_EQ(GameData::timeLimit, 25.0f);
    EXPECT_EQ(GameData::delayWave1, 1.0f);
    EXPECT_EQ(GameData::delayWave2, 0.7f);
    for (int value : {GameData::Fever, GameData::totalCombo, GameData::totalScore, GameData::bestScore,
                      GameData::Mode, GameData::Perfect, GameData::Good, GameData::Miss})
        EXPECT_EQ(value, 0);
    for (bool flag :
         {GameData::isStartGame, GameData::isWin, GameData::turnOffMusic, GameData::ultimateEnable,
          GameData::isFirstTimeOpen, GameData::isCacheRewardVideo, GameData::didCompleteReward})
        EXPECT_FALSE(flag);
    EXPECT_EQ(Wolf::speed, 300);
    EXPECT_EQ(Fox::speed, 300);
    EXPECT_EQ(Bat::speed, 500);
    EXPECT_EQ(Bird::speed, 400);
    EXPECT_EQ(Hunter::speed, 400);
    EXPECT_EQ(UltimateView::runningCount(), 0);

    EXPECT_EQ(engine::Runtime::instance().runningScene(), nullptr);
    EXPECT_EQ(HostActivity::instance().find("isGPGSupported", "()Z"), nullptr);
    EXPECT_FALSE(GameSharing::errorHandler);
    EXPECT_FALSE(GameSharing::requestCallback);
    EXPECT_FALSE(GameSharing::requestIsBeingProcessed);
    EXPECT_EQ(GameSharing::localPlayerScore, -1);
    EXPECT_FALSE(player->isMusicPlaying);
    EXPECT_FALSE(player->isMusicPaused);
    EXPECT_TRUE(player->takePlayedEffects().empty());
    EXPECT_FALSE(SavedDataNotice::told());
    EXPECT_NE(GameApplication::createFirstScene(), nullptr) << "the game's parts are installed again";

    // The helper is made again at its next use and listens to the new session's video.
    EXPECT_EQ(Platform::rewardedVideo().listener(), nullptr);
    EXPECT_EQ(Platform::rewardedVideo().listener(), static_cast<AdEventListener*>(Helper::getInstance()))
        << "made again at its first use, it listens";

    // The ad events set the GameData flags again instead of calling the session's handlers.
    NativeCallbacks::didCacheRewardVideo(true);
    engine::Runtime::instance().stepFrame();
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(GameData::isCacheRewardVideo);
}

}  // namespace
