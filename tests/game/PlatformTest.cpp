// The desktop bindings: the local game-services store, the host activity's method table and
// the native callbacks that post their work to the engine's thread.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <engine/Engine.h>

#include "GameTest.h"
#include "RecordingGameServices.h"
#include "app/GameData.h"
#include "platform/HostActivity.h"
#include "platform/LocalGameServices.h"
#include "platform/NativeCallbacks.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, emptied first because the files of the last run stay on
// disk. Two tests must not share a name, or one would wipe or read the other's store.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "platform" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The place in each array is the number the game uses, so board 3 gets LB3 and achievement 4 gets
// A4. The stream is a temporary and closes at the end of the statement, so the file is complete
// when this returns.
void writeIds(const fs::path& file) {
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Leaderboards</key><array><string>LB0</string><string>LB1</string><string>LB2</string><string>LB3</string></array>
  <key>Achievements</key><array><string>A0</string><string>A1</string><string>A2</string>
                                <string>A3</string><string>A4</string><string>A5</string></array>
</dict></plist>)";
}

TEST(LocalGameServicesTest, KeepsEverySubmissionWithItsTimeAcrossRuns) {
    const fs::path dir = scratch("submissions");
    writeIds(dir / "ids.plist");
    // The clock passed to the store reads this variable by reference, so a later assignment
    // changes the time of the submissions after it.
    std::int64_t now = 1000;
    {
        // The inner block ends the first run: this object is destroyed before the same file is
        // opened again.
        LocalGameServices services((dir / "services.db").string(), [&] { return now; });
        services.loadIdentifiers((dir / "ids.plist").string());
        services.submitScore(0, 120);
        now = 2000;
        services.submitScore(3, 7);
        services.submitScore(0, 90);
    }
    // This run loads no identifiers. Its own submission therefore has an empty one, while the
    // earlier records keep LB0 and LB3, which were stored with them.
    LocalGameServices reopened((dir / "services.db").string(), [] { return 5000; });
    reopened.submitScore(1, 4);  // numbering goes on after the stored ones
    const auto all = reopened.submissions();
    // Must stop the test on failure, as the loop below uses the same index for the table of four
    // expected rows.
    ASSERT_EQ(all.size(), 4u);
    const struct {
        int board, score;
        std::int64_t time;
        const char* id;
    } expected[] = {{0, 120, 1000, "LB0"}, {3, 7, 2000, "LB3"}, {0, 90, 2000, "LB0"}, {1, 4, 5000, ""}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].leaderboard, expected[i].board) << i;
        EXPECT_EQ(all[i].score, expected[i].score) << i;
        EXPECT_EQ(all[i].time, expected[i].time) << i;
        EXPECT_EQ(all[i].identifier, expected[i].id) << i;
    }
    EXPECT_EQ(reopened.bestScore(0), 120);
    // A board without submissions gives no value, which differs from a best score of 0.
    EXPECT_EQ(reopened.bestScore(2), std::nullopt);
}

// Two copies of the game on one data folder: each submission gets its own record, whichever
// copy made it, where both used to number theirs from what they read at start-up and wrote
// over each other's.
TEST(LocalGameServicesTest, TwoCopiesSharingTheStoreLoseNoSubmission) {
    const fs::path dir = scratch("two-copies");
    // Both copies are opened before either submits, so each starts from the same empty store. A
    // number remembered from start-up would make them collide at the first record.
    LocalGameServices first((dir / "services.db").string(), [] { return 1; });
    LocalGameServices second((dir / "services.db").string(), [] { return 2; });
    for (int i = 0; i < 5; ++i) {
        first.submitScore(0, 100 + i);
        second.submitScore(0, 200 + i);
    }
    LocalGameServices reopened((dir / "services.db").string());
    std::vector<int> scores;
    for (const auto& s : reopened.submissions()) scores.push_back(s.score);
    // The scores alternate just as they were submitted. Ordering by time would put all five of the
    // first copy ahead, since its clock says 1 and the other's says 2.
    EXPECT_EQ(scores, (std::vector<int>{100, 200, 101, 201, 102, 202, 103, 203, 104, 204}));
    EXPECT_EQ(reopened.bestScore(0), 204);
}

// Only the newest submissions are kept, but what the game shows of them (each board's best,
// the lowest where lower is better, the score request's best) still counts every submission.
TEST(LocalGameServicesTest, KeepsTheNewestSubmissionsAndEveryBoardsBestEver) {
    const fs::path dir = scratch("kept");
    // With the two submissions before the loop, this is 27 more than the store keeps, so those two
    // and i = 0 to 24 are dropped.
    constexpr int kMore = static_cast<int>(LocalGameServices::kKeptSubmissions) + 25;
    const auto boardAt = [](int i) { return i % 2 == 0 ? 0 : 3; };
    // Even turns give board 0 the score i, odd turns give board 3 a score from 50 to 56. The
    // extremes sent before the loop, 9000 and 1, are therefore never reached again.
    const auto scoreAt = [](int i) { return i % 2 == 0 ? i : 50 + i % 7; };
    {
        LocalGameServices services((dir / "services.db").string());
        services.submitScore(0, 9000);  // the best ever, soon among the oldest let go
        services.submitScore(3, 1);     // fewest misses ever
        for (int i = 0; i < kMore; ++i) services.submitScore(boardAt(i), scoreAt(i));
    }
    LocalGameServices reopened((dir / "services.db").string());
    const auto kept = reopened.submissions();
    ASSERT_EQ(kept.size(), LocalGameServices::kKeptSubmissions);
    // The two before the loop and its first 25 are let go.
    for (const int i : {25, kMore - 1}) {
        const auto& s = i == 25 ? kept.front() : kept.back();
        EXPECT_EQ(s.leaderboard, boardAt(i)) << i;
        EXPECT_EQ(s.score, scoreAt(i)) << i;
    }
    EXPECT_EQ(reopened.bestScore(0), 9000);
    // The 0 came from i = 0, which is among the records dropped, so the lowest value outlives its
    // record just as the best one does.
    EXPECT_EQ(reopened.lowestScore(0), 0);
    EXPECT_EQ(reopened.lowestScore(3), 1);
    EXPECT_EQ(reopened.bestScore(3), 56);
    const ServicesPanel::Content content = reopened.panelContent();
    EXPECT_EQ(content.boards[0], 9000);
    // The panel shows one value for each board, and the board decides which: the lowest where
    // fewer is better, otherwise the highest.
    EXPECT_EQ(content.boards[3], ServicesPanel::lowerIsBetter(3) ? 1 : 56);
    EXPECT_EQ(content.boards[1], std::nullopt);
}

// A store written before the boards' extremes were kept holds only submissions: their best
// and lowest are kept as soon as it opens, before any of them is let go.
TEST(LocalGameServicesTest, AnOlderStoreKeepsTheBestOfItsSubmissions) {
    const fs::path dir = scratch("older");
    {
        // Writes the records straight into the settings file, so the store holds submissions and
        // nothing else. The block closes the file before the service opens it.
        engine::Settings old;
        ASSERT_TRUE(old.open((dir / "services.db").string()));
        for (int n = 0; n < static_cast<int>(LocalGameServices::kKeptSubmissions) + 3; ++n) {
            char key[32];
            // The number is padded with zeros to twelve places so that the order of the keys as
            // text is also their order in time. Unpadded, 10 would sort before 2.
            std::snprintf(key, sizeof key, "submission.%012d", n);
            // A record is the board, the score, the time and the identifier, separated by spaces.
            // The best, 7777, is put in record 1 so that it is among the first to be dropped.
            old.setString(key, "0 " + std::to_string(n == 1 ? 7777 : n % 100) + " 10 LB0");
        }
    }
    LocalGameServices services((dir / "services.db").string());
    // This makes four more than are kept, so records 0 to 3 go, the one with 7777 among them. Its
    // score can be found afterwards only if it was noted when the store was opened.
    services.submitScore(0, 5);
    EXPECT_EQ(services.submissions().size(), LocalGameServices::kKeptSubmissions);
    EXPECT_EQ(services.bestScore(0), 7777);
    EXPECT_EQ(services.lowestScore(0), 0);
}

TEST(LocalGameServicesTest, UnlocksAnAchievementOnceAtItsFirstTime) {
    const fs::path dir = scratch("unlocks");
    writeIds(dir / "ids.plist");
    std::int64_t now = 100;
    LocalGameServices services((dir / "services.db").string(), [&] { return now; });
    services.loadIdentifiers((dir / "ids.plist").string());
    services.unlockAchievement(4);
    now = 200;
    // A repeated unlock must neither add an entry nor move the time: achievement 4 keeps 100.
    services.unlockAchievement(4);
    services.unlockAchievement(0);
    const auto unlocks = services.unlocks();
    ASSERT_EQ(unlocks.size(), 2u);
    // The list is ordered by achievement and not by time, so 0, unlocked at 200, comes before 4,
    // unlocked at 100.
    EXPECT_EQ(unlocks[0].achievement, 0);
    EXPECT_EQ(unlocks[0].time, 200);
    EXPECT_EQ(unlocks[0].identifier, "A0");
    EXPECT_EQ(unlocks[1].achievement, 4);
    EXPECT_EQ(unlocks[1].time, 100);
    EXPECT_EQ(unlocks[1].identifier, "A4");
}

TEST(LocalGameServicesTest, ActivityListsEveryRequestSinceTheLastTake) {
    const fs::path dir = scratch("activity");
    LocalGameServices services((dir / "services.db").string());
    services.submitScore(2, 5);
    services.unlockAchievement(4);
    services.unlockAchievement(4);
    services.showLeaderboards();
    services.showAchievements();
    auto activity = services.takeActivity();
    EXPECT_EQ(activity.submitted, (std::vector<std::pair<int, int>>{{2, 5}}));
    // The activity records requests, not their effect, so the second unlock of 4 is listed
    // although it changes nothing in the store.
    EXPECT_EQ(activity.unlocked, (std::vector<int>{4, 4}));
    EXPECT_EQ(activity.opened, (std::vector<std::string>{"leaderboards", "achievements"}));
    // Taking hands over the lists and empties them, so each request is reported once.
    activity = services.takeActivity();
    EXPECT_TRUE(activity.submitted.empty() && activity.unlocked.empty() && activity.opened.empty());
}

// A run that never takes its activity (no dumps) keeps only the latest requests.
TEST(LocalGameServicesTest, ActivityNobodyTakesKeepsARecentWindow) {
    const fs::path dir = scratch("activity-window");
    LocalGameServices services((dir / "services.db").string());
    // Five windows and one more, enough for the list to be trimmed several times.
    constexpr std::size_t kMany = LocalGameServices::kKeptActivity * 5 + 1;
    for (std::size_t i = 0; i < kMany; ++i) services.noteOpened("view " + std::to_string(i));
    const auto activity = services.takeActivity();
    // Anything from one to two windows is accepted, so the list need not be cut at every request.
    // The newest entry must be there in any case.
    EXPECT_LE(activity.opened.size(), 2 * LocalGameServices::kKeptActivity);
    ASSERT_GE(activity.opened.size(), LocalGameServices::kKeptActivity);
    EXPECT_EQ(activity.opened.back(), "view " + std::to_string(kMany - 1));
}

TEST(LocalGameServicesTest, AMissingOrBrokenIdentifiersFileLeavesNoIdentifiers) {
    const fs::path dir = scratch("ids");
    LocalGameServices services((dir / "services.db").string());
    services.loadIdentifiers((dir / "absent.plist").string());
    // The file ends inside the array, so it can be opened but not parsed. Neither this nor the
    // absent file may throw or leave part of a list behind.
    std::ofstream(dir / "broken.plist") << "<plist><dict><key>Leaderboards</key><array>";
    services.loadIdentifiers((dir / "broken.plist").string());
    EXPECT_TRUE(services.leaderboardIds().empty());
    // Submissions don't depend on identifiers: the record is still written, with an empty one.
    services.submitScore(0, 3);
    ASSERT_EQ(services.submissions().size(), 1u);
    EXPECT_EQ(services.submissions()[0].identifier, "");
}

// Fixture with a recording fake as the game services and a freshly filled method table. The host
// is a single shared instance, so it is cleared both before and after each test, or entries would
// carry over.
class HostActivityTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto fake = std::make_unique<RecordingGameServices>();
        // The plain pointer is taken before ownership moves to the platform. It serves only to
        // read the recorded calls and is valid until the reset in TearDown().
        services_ = fake.get();
        Platform::install(std::move(fake));
        HostActivity::instance().clear();
        HostActivity::instance().defineDesktopMethods();
    }
    void TearDown() override {
        HostActivity::instance().clear();
        Platform::reset();
        GameTest::TearDown();
    }
    RecordingGameServices* services_ = nullptr;
};

TEST_F(HostActivityTest, ALookupFailsForAnUnknownNameOrAnotherSignature) {
    auto& host = HostActivity::instance();
    // Methods are found by name and JNI signature together: "()Z" takes nothing and returns a
    // boolean, "(I)V" takes an int and returns nothing. The right name with "()I" is therefore a
    // miss.
    EXPECT_NE(host.find("isGPGSupported", "()Z"), nullptr);
    EXPECT_EQ(host.find("isGPGSupported", "()I"), nullptr);
    EXPECT_EQ(host.find("noSuchMethod", "()V"), nullptr);

    // Noted first so that only lines logged by the failing call are counted, whatever was logged
    // before.
    const std::uint64_t from = engine::Log::nextIndex();
    // openLeaderboard is defined, but as "(I)V". A miss gives no value, logs one line with the
    // name, and reaches no service.
    EXPECT_EQ(host.call("openLeaderboard", "()V"), std::nullopt);
    const auto lines = engine::Log::since(from);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("openLeaderboard"), std::string::npos);
    EXPECT_TRUE(services_->calls.empty());

    host.clear();
    EXPECT_EQ(host.call("isGPGSupported", "()Z"), std::nullopt);
}

TEST_F(HostActivityTest, DesktopMethodsReachTheGameServices) {
    auto& host = HostActivity::instance();
    EXPECT_EQ(host.call("isGPGSupported", "()Z"), 1);
    // Opening a board makes no request by itself. It sets the board for the submission that
    // follows, which carries only a score: 2 and then 77 are recorded as "submit 2 77".
    host.call("openLeaderboard", "(I)V", 2);
    host.call("submitScoreToLeaderboard", "(I)V", 77);
    host.call("openLeaderboardUI", "()V");
    host.call("openAchievement", "(I)V", 5);
    // The achievement calls, with progress at 50 and then at 100, lead to a single unlock in the
    // record, not to one for each step.
    host.call("updateAchievement", "(I)V", 50);
    host.call("updateAchievement", "(I)V", 100);
    host.call("showAchievements", "()V");
    const std::vector<std::string> expected = {"submit 2 77", "show leaderboards", "unlock 5",
                                               "show achievements"};
    EXPECT_EQ(services_->calls, expected);

    bool exited = false;
    host.exitHandler = [&] { exited = true; };
    host.call("exitGame", "()V");
    EXPECT_TRUE(exited);
    // The handler refers to a local variable and the host outlives the test, so it has to be taken
    // off again.
    host.exitHandler = nullptr;
}

// Fixture for the callbacks that arrive from the host. They end in static game data, so the fields
// they touch are reset first and each test starts from known values.
class NativeCallbacksTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        GameData::isCacheRewardVideo = false;
        GameData::didCompleteReward = false;
        GameData::Heart = 0;
        auto fake = std::make_unique<RecordingGameServices>();
        services_ = fake.get();
        Platform::install(std::move(fake));
    }
    void TearDown() override {
        // A test may install handlers that refer to its own locals. The defaults are put back
        // before a later test can reach those through a callback.
        NativeCallbacks::setHandlers(NativeCallbacks::defaultHandlers());
        Platform::reset();
        GameTest::TearDown();
    }
    RecordingGameServices* services_ = nullptr;
};

TEST_F(NativeCallbacksTest, CallbacksFromAnotherThreadRunOnTheEngineThreadInOrderAtTheNextFrame) {
    // Both lists are filled without a lock. That works because the handlers run on this thread,
    // during stepFrame(), and not on the one that makes the callbacks.
    std::vector<std::string> ran;
    std::vector<std::thread::id> threads;
    const auto record = [&](const char* what) {
        // The label is copied into the inner function because the parameter is gone once record()
        // returns, while the two lists are taken by reference and outlive the frame.
        return [&, what] {
            ran.emplace_back(what);
            threads.push_back(std::this_thread::get_id());
        };
    };
    NativeCallbacks::setHandlers({record("cached"), record("viewed"), record("dismissed"), record("score")});
    std::thread host([] {
        for (int i = 0; i < 50; ++i) {
            NativeCallbacks::didCacheRewardVideo(true);
            NativeCallbacks::rewardVideowasViewedChartboost(true);
            NativeCallbacks::didDismissRewardVideo(false);
            NativeCallbacks::callCppCallback();
        }
    });
    // Joining first means that all 50 * 4 = 200 callbacks are posted before the frame runs, so a
    // single frame must handle the whole queue.
    host.join();
    EXPECT_TRUE(ran.empty());  // nothing runs before the engine's next frame

    engine::Runtime::instance().stepFrame();
    ASSERT_EQ(ran.size(), 200u);
    // Reads the queue in groups of four. The four kinds must stay interleaved as they were sent,
    // so they share one order and are not run kind by kind.
    for (std::size_t i = 0; i < ran.size(); i += 4) {
        EXPECT_EQ(ran[i], "cached");
        EXPECT_EQ(ran[i + 1], "viewed");
        EXPECT_EQ(ran[i + 2], "dismissed");
        EXPECT_EQ(ran[i + 3], "score");
    }
    // The test's own thread plays the engine thread here, as it is the one that steps the frame.
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(NativeCallbacksTest, DefaultHandlersCarryTheAdEventsIntoGameData) {
    NativeCallbacks::didCacheRewardVideo(true);
    // Every callback only posts its work, so a frame has to run before the game data can be
    // checked.
    engine::Runtime::instance().stepFrame();
    EXPECT_TRUE(GameData::isCacheRewardVideo);

    NativeCallbacks::rewardVideowasViewedChartboost(true);
    engine::Runtime::instance().stepFrame();
    EXPECT_TRUE(GameData::didCompleteReward);
    // Set-up put the hearts at 0, so the 2 comes from the reward alone.
    EXPECT_EQ(GameData::Heart, 2);
    EXPECT_EQ(services_->calls, std::vector<std::string>{"unlock 3"});

    NativeCallbacks::didDismissRewardVideo(true);
    engine::Runtime::instance().stepFrame();
    // Dismissing the video clears the mark left by the viewed event, so a reward is not seen as
    // complete once the video is gone.
    EXPECT_FALSE(GameData::didCompleteReward);
}

}  // namespace
