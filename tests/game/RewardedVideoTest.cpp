// The rewarded-video offer: Helper's two operations, the desktop's simulated ad library (a
// preload ready about a second later through the native callback; the sponsor card with its
// countdown and close button), the popup after a loss with no heart, the watched, closed and
// declined endings, stray callbacks, and the native callbacks entered from another thread
// while the engine runs, their effects in order on the engine's thread.

#include <atomic>
#include <thread>

#include "ScreensTestWorld.h"
#include "characters/Helper.h"
#include "platform/LocalRewardedVideo.h"
#include "platform/SponsorCard.h"
#include "screens/GameOverScene.h"
#include "services/PopupNotification.h"
#include "services/RewardedVideoCallbacks.h"

namespace {

// Puts the simulated ad library behind Platform and lets the tests drive it by stepping frames.
// Heart starts at 0, the condition under which a loss can lead to the offer.
class RewardedVideoTest : public ScreensTestWorld {
protected:
    void SetUp() override {
        ScreensTestWorld::SetUp();
        auto video = std::make_unique<LocalRewardedVideo>();
        // The pointer is taken before the move, which leaves the unique_ptr empty and hands the
        // video to Platform.
        ads = video.get();
        Platform::install(std::move(video));
        RewardedVideoCallbacks::install();
        GameData::Heart = 0;
    }

    /// Started, through the countdown, and lost: 1.3 s later the offer is decided.
    void loseWithNoHeart() {
        // Heart is not touched here: the loss is decided with whatever the caller left in it, so a
        // test that loses several times sets it back to 0 first.
        start();
        tapScreen();
        stepSeconds(HUD::kStartDelay);
        // Values other than zero let the replay test tell what a new try resets (score, combo,
        // fever) from what it keeps (Perfect).
        GameData::totalScore = 70;
        GameData::totalCombo = 4;
        GameData::Fever = 20;
        GameData::Perfect = 6;
        GameData::Life = 0;
        stepSeconds(HUD::kLostDelay);
        step(2);
    }
    /// A video made ready by the simulation, as after an earlier loss asked for one.
    void videoReady() {
        ads->preload();
        stepSeconds(LocalRewardedVideo::kPrepareSeconds);
        // The ready callback goes through the engine's queue, so the flag needs a frame after the
        // preparation ends.
        step(2);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(GameData::isCacheRewardVideo);
    }
    // Looks among the running scene's children afresh at each call, because the popup comes and
    // goes. Null means no scene, no child of that name, or one of another type.
    static PopupNotification* popupNow() {
        return running()
                   ? dynamic_cast<PopupNotification*>(running()->getChildByName(PopupNotification::kName))
                   : nullptr;
    }
    static SponsorCard* cardNow() {
        return running() ? dynamic_cast<SponsorCard*>(running()->getChildByName(SponsorCard::kName))
                         : nullptr;
    }
    static bool onGameOver() { return sceneHas(GameOverScene::kName); }
    /// Lets the watched or closed video's callbacks and the fade that may follow run out.
    static void settle() {
        stepSeconds(HUD::kFade);
        step(2);
    }
    // Searches the log from its start for an exact match, so a test clears the log before the
    // action whose line it expects.
    static bool logged(const std::string& text) {
        for (const auto& line : engine::Log::since(0))
            if (line.text == text) return true;
        return false;
    }

    // Owned by Platform, not by the fixture; a test that installs another video must not use it
    // afterwards.
    LocalRewardedVideo* ads = nullptr;
};

TEST_F(RewardedVideoTest, HelperAsksForAVideoWhenNoneIsReadyAndShowsOnlyAReadyOne) {
    // The question has a side effect: when nothing is ready it also starts the preparation, which
    // the next line sees.
    EXPECT_FALSE(Helper::getInstance()->isAvailableRewardAds()) << "it asked, but none is ready yet";
    EXPECT_TRUE(ads->isPreparing());
    EXPECT_FALSE(Helper::getInstance()->showRewardAds());
    EXPECT_EQ(cardNow(), nullptr);

    // Frames are counted at 60 a second. For a preparation of one second, 58 frames must pass
    // without a video, and 3 more make 61, just past the end.
    step(static_cast<int>(LocalRewardedVideo::kPrepareSeconds * 60) - 2);
    EXPECT_FALSE(GameData::isCacheRewardVideo) << "not before about a second";
    step(3);
    EXPECT_TRUE(GameData::isCacheRewardVideo) << "the ready callback came through the engine's queue";
    EXPECT_TRUE(Helper::getInstance()->isAvailableRewardAds());

    EXPECT_TRUE(Helper::getInstance()->showRewardAds());
    // Showing uses up the ready flag, which is why the second showRewardAds below is refused.
    EXPECT_FALSE(GameData::isCacheRewardVideo);
    EXPECT_NE(cardNow(), nullptr);
    EXPECT_FALSE(Helper::getInstance()->showRewardAds()) << "one video shows once";
    EXPECT_TRUE(ads->isPreparing()) << "and the next one is asked for";
}

TEST_F(RewardedVideoTest, TheSponsorCardCountsDownFiveSecondsThenReportsViewedAndThenClosed) {
    std::vector<std::string> order;
    // These handlers only record, in place of the game's own, so the order of the events is seen
    // without their effects on the game.
    NativeCallbacks::setHandlers({[&] { order.emplace_back("ready"); }, [&] { order.emplace_back("viewed"); },
                                  [&] { order.emplace_back("closed"); }, [] {}});
    ads->preload();
    stepSeconds(1.1);
    ads->show();
    SponsorCard* card = cardNow();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLocalZOrder(), 1000) << "over everything";
    bool countdownShown = false;
    for (const engine::Node* child : card->getChildren())
        if (const auto* label = dynamic_cast<const engine::Label*>(child))
            countdownShown |= label->getString() == "Reward in 5";
    EXPECT_TRUE(countdownShown);

    // Stops 0.1 s before the end, when the view must not have been reported. The tolerance of 0.02
    // s below is a little more than one frame at 60 a second.
    stepSeconds(LocalRewardedVideo::kVideoSeconds - 0.1);
    EXPECT_NE(cardNow(), nullptr);
    EXPECT_NEAR(card->remaining(), 0.1f, 0.02f);
    EXPECT_EQ(order, std::vector<std::string>{"ready"});
    // Crosses the end by about 0.1 s. The card is gone after this, so the card pointer must not be
    // followed any more.
    stepSeconds(0.2);
    EXPECT_EQ(cardNow(), nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"ready", "viewed", "closed"}));
    EXPECT_FALSE(ads->isShowing());
}

TEST_F(RewardedVideoTest, ClosingTheCardEarlyReportsOnlyTheClose) {
    std::vector<std::string> order;
    NativeCallbacks::setHandlers(
        {[] {}, [&] { order.emplace_back("viewed"); }, [&] { order.emplace_back("closed"); }, [] {}});
    // The first round closes the card with its button, the second with Escape; both must give the
    // same single report.
    for (int way = 0; way < 2; ++way) {
        order.clear();
        ads->preload();
        stepSeconds(1.1);
        ads->show();
        stepSeconds(2.0);
        ASSERT_NE(cardNow(), nullptr);
        if (way == 0)
            tap(onScreen(cardNow()->getCloseButton()));
        else
            pressKey(engine::Key::Escape);
        step(1);
        EXPECT_EQ(cardNow(), nullptr);
        EXPECT_EQ(order, std::vector<std::string>{"closed"});
        // 2 s were watched before the close, so 4 more reach 6 s, past the five-second countdown:
        // a timer that outlived the card would report a view here.
        stepSeconds(4.0);
        EXPECT_EQ(order, std::vector<std::string>{"closed"}) << "and nothing later";
    }
}

TEST_F(RewardedVideoTest, SwitchedOffTheSimulationNeverHasAVideo) {
    auto off = std::make_unique<LocalRewardedVideo>(false);
    LocalRewardedVideo* video = off.get();
    // Takes the place of the fixture's video, so this test uses its own pointer and leaves ads
    // alone.
    Platform::install(std::move(off));
    EXPECT_FALSE(Helper::getInstance()->isAvailableRewardAds());
    stepSeconds(5.0);
    EXPECT_FALSE(GameData::isCacheRewardVideo);
    EXPECT_FALSE(video->isPreparing());
    GameData::isCacheRewardVideo = true;  // even if the game believed one was ready
    // The result follows the game's flag, not the library: it is true here although no card
    // appears.
    EXPECT_TRUE(Helper::getInstance()->showRewardAds());
    EXPECT_EQ(cardNow(), nullptr);
}

TEST_F(RewardedVideoTest, WithNoHeartAndNoVideoTheGameEndsAndAVideoIsAskedForTheNextLoss) {
    loseWithNoHeart();
    EXPECT_TRUE(onGameOver());
    EXPECT_TRUE(ads->isPreparing());
    // The preparation began when the loss was decided, a few frames back, so one more second
    // completes it, even with the game over.
    stepSeconds(1.0);
    EXPECT_TRUE(GameData::isCacheRewardVideo) << "ready for the next loss";
}

TEST_F(RewardedVideoTest, WithNoHeartAndAReadyVideoThePopupOffersItOverThePausedLevel) {
    // The video has to be ready before the loss, since the choice between popup and game over is
    // made when the loss is decided.
    videoReady();
    loseWithNoHeart();
    PopupNotification* popup = popupNow();
    ASSERT_NE(popup, nullptr);
    // Above the level but far below the sponsor card's 1000, so the video covers the popup.
    EXPECT_EQ(popup->getLocalZOrder(), 20);
    EXPECT_EQ(Platform::rewardedVideo().listener(), popup) << "the popup is the library's listener";
    EXPECT_TRUE(hudNow()->isPaused());
    EXPECT_EQ(LanterraAudioPlayer::getInstance()->musicStateName(), "stopped");
    const engine::Sprite* yes = popup->getYesButton();
    const engine::Sprite* no = popup->getNoButton();
    EXPECT_NEAR(yes->getPositionX(), 0.6f * W, 1e-3);
    EXPECT_NEAR(no->getPositionX(), 0.4f * W, 1e-3);
    EXPECT_NEAR(yes->getPositionY(), 0.35f * H, 0.5f);
    EXPECT_EQ(yes->getPositionY(), no->getPositionY());
    EXPECT_FALSE(yes->getBoundingBox().intersectsRect(no->getBoundingBox()));

    tap({100, 900});
    EXPECT_NE(popupNow(), nullptr) << "a tap on the mask does nothing";
    EXPECT_EQ(cardNow(), nullptr);
    EXPECT_FALSE(onGameOver());
}

TEST_F(RewardedVideoTest, AVideoWatchedToTheEndGivesTwoHeartsSpendsOneAndReplaysTheLevel) {
    videoReady();
    GameData::Level = 2;
    loseWithNoHeart();
    // Kept only to compare addresses with the HUD of the replay; it is never followed after the
    // scene changes.
    HUD* lost = hudNow();
    engine::Log::clear();
    tap(popupNow()->getYesButton()->getPosition());
    EXPECT_TRUE(logged("touch yes"));
    ASSERT_NE(cardNow(), nullptr);
    EXPECT_NE(popupNow(), nullptr) << "the popup stays under the video";
    // Emptied here so that the comparison below sees just the calls made from the video onwards.
    services->calls.clear();

    stepSeconds(LocalRewardedVideo::kVideoSeconds + 0.1);
    settle();
    EXPECT_EQ(GameData::Heart, 1) << "0 + 2 - 1, and saved";
    EXPECT_EQ(engine::Settings::instance().getInt("HEART"), 1);
    EXPECT_FALSE(GameData::didCompleteReward) << "cleared by the close that followed";
    EXPECT_EQ(services->calls, std::vector<std::string>{"unlock 3"});
    ASSERT_NE(hudNow(), nullptr);
    EXPECT_NE(hudNow(), lost);
    EXPECT_EQ(hudNow()->stateName(), "waiting");
    EXPECT_EQ(GameData::Level, 2) << "the same level again";
    EXPECT_EQ(GameData::Life, 5);
    EXPECT_EQ(GameData::totalScore, 0);
    EXPECT_EQ(GameData::totalCombo, 0);
    EXPECT_EQ(GameData::Fever, 0);
    EXPECT_EQ(GameData::Perfect, 6) << "the judgement counts are kept";
    EXPECT_FALSE(onGameOver());
}

TEST_F(RewardedVideoTest, AVideoClosedEarlyAndANoBothEndTheGameWithTheHeartsUnchanged) {
    // Round 0 accepts and closes the video after 1 s, round 1 taps no, and round 2 presses Escape
    // on the popup itself.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        GameData::Heart = 0;
        videoReady();
        loseWithNoHeart();
        ASSERT_NE(popupNow(), nullptr);
        engine::Log::clear();
        if (way == 0) {
            tap(popupNow()->getYesButton()->getPosition());
            stepSeconds(1.0);
            tap(onScreen(cardNow()->getCloseButton()));
        } else if (way == 1) {
            tap(popupNow()->getNoButton()->getPosition());
            EXPECT_TRUE(logged("touch no"));
        } else {
            pressKey(engine::Key::Escape);
        }
        step(2);
        EXPECT_TRUE(onGameOver());
        EXPECT_EQ(GameData::Heart, 0);
        // The list is not emptied between rounds and may hold other calls, so only the reward's
        // unlock is counted, over all rounds so far.
        EXPECT_EQ(std::count(services->calls.begin(), services->calls.end(), "unlock 3"), 0);
    }
}

TEST_F(RewardedVideoTest, YesWithNoVideoReadyAsksForOneAndKeepsThePopup) {
    // Set by hand with no preload behind it, so the popup opens although the library has nothing
    // to show.
    GameData::isCacheRewardVideo = true;  // the library said so, but has since lost it
    loseWithNoHeart();
    ASSERT_NE(popupNow(), nullptr);
    // Cleared before the tap, so yes finds no video and has to ask for one.
    GameData::isCacheRewardVideo = false;
    tap(popupNow()->getYesButton()->getPosition());
    EXPECT_EQ(cardNow(), nullptr);
    EXPECT_TRUE(ads->isPreparing());
    EXPECT_NE(popupNow(), nullptr);
    stepSeconds(1.1);
    tap(popupNow()->getYesButton()->getPosition());
    EXPECT_NE(cardNow(), nullptr) << "yes can be tapped again once one is ready";
}

TEST_F(RewardedVideoTest, StrayVideoCallbacksWithNoOfferOpenChangeNothing) {
    openShownMenu();
    NativeCallbacks::rewardVideowasViewedChartboost(true);
    NativeCallbacks::didDismissRewardVideo(true);
    // The two callbacks above are only queued when called; these frames run them.
    step(2);
    EXPECT_EQ(GameData::Heart, 0);
    EXPECT_FALSE(GameData::didCompleteReward);
    EXPECT_NE(menuNow(), nullptr);
    EXPECT_FALSE(engine::Runtime::instance().isTransitioning());
    EXPECT_TRUE(services->calls.empty());
}

TEST_F(RewardedVideoTest, TheListenerRegistrationLastsAsLongAsThePopup) {
    engine::Ptr<PopupNotification> popup = PopupNotification::create(running());
    EXPECT_EQ(Platform::rewardedVideo().listener(), popup.get());
    // Leaving the scene is not enough to destroy the popup, because the local Ptr still holds it;
    // the reset below lets go of that reference too.
    popup->removeFromParent();
    popup.reset();
    step(1);
    EXPECT_EQ(Platform::rewardedVideo().listener(), nullptr) << "the registration goes with the popup";
}

// Each round the host enters the callbacks from its own thread while the engine thread keeps
// stepping frames; the handlers record the thread they run on. The viewed callback must run
// before the close (else the game would end), every score answer must run, all on this thread.
TEST_F(RewardedVideoTest, CallbacksFromAnotherThreadRunInOrderOnTheEngineThread) {
    // Neither vector has a lock: the handlers are expected to run on this thread, which also reads
    // them. The ids are kept over all rounds, while order is cleared for each.
    std::vector<std::thread::id> ranOn;
    std::vector<std::string> order;
    const auto on = [&](const char* what, void (*effect)()) {
        // The name and the effect are captured by value, because they are parameters of the outer
        // lambda and are gone by the time a handler runs.
        return [&, what, effect] {
            ranOn.push_back(std::this_thread::get_id());
            order.emplace_back(what);
            effect();
        };
    };
    NativeCallbacks::setHandlers({on("ready", RewardedVideoCallbacks::videoCached),
                                  on("viewed", RewardedVideoCallbacks::videoViewed),
                                  on("closed", RewardedVideoCallbacks::videoDismissed), on("score", [] {})});
    constexpr int kRounds = 12;
    constexpr int kScoreAnswers = 150;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        GameData::Heart = 0;
        order.clear();
        std::thread ready([] { NativeCallbacks::didCacheRewardVideo(true); });
        // Joined before the loss, so the ready callback is already queued and the frames stepped
        // on the way to the loss run it in time for the popup to open.
        ready.join();
        loseWithNoHeart();
        ASSERT_NE(popupNow(), nullptr);

        std::atomic<bool> done{false};
        // No card is opened in this test: the callbacks arrive while the popup waits, as if a
        // video had run. The 150 score answers between viewed and closed would expose any
        // reordering in the queue.
        std::thread bridge([&done] {
            NativeCallbacks::rewardVideowasViewedChartboost(true);
            for (int i = 0; i < kScoreAnswers; ++i) NativeCallbacks::callCppCallback();
            NativeCallbacks::didDismissRewardVideo(true);
            done = true;
        });
        while (!done) step(1);
        // The flag is set after the last callback was entered, but that callback may still be
        // queued when the loop ends; settle runs what is left.
        bridge.join();
        settle();

        // One ready, one viewed, 150 score answers and one closed make 153. An ASSERT, because the
        // lines below index into the vector.
        ASSERT_EQ(order.size(), 3u + kScoreAnswers);
        EXPECT_EQ(order[0], "ready");
        EXPECT_EQ(order[1], "viewed");
        EXPECT_EQ(order.back(), "closed");
        EXPECT_FALSE(onGameOver());
        EXPECT_EQ(GameData::Heart, 1);
        EXPECT_FALSE(GameData::didCompleteReward);
        ASSERT_NE(hudNow(), nullptr);
    }
    // Covers the handlers of all the rounds, 12 times 153 or 1836 entries.
    for (const auto& id : ranOn) ASSERT_EQ(id, std::this_thread::get_id());
}

}  // namespace
