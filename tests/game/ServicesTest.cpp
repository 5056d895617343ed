// Game services: GameSharing over the host's methods (availability asked every time, the
// error handlers, the score request answered through the native callback on the engine's
// thread), the desktop's leaderboards and achievements panel over the local records, the
// settings of the stand-ins and the store link.

#include <httplib.h>

#include <chrono>
#include <thread>

#include "ScreensTestWorld.h"
#include "platform/ConnectedGameServices.h"
#include "platform/HostActivity.h"
#include "platform/LocalGameServices.h"
#include "platform/Platform.h"
#include "platform/ServiceSettings.h"
#include "platform/ServicesPanel.h"
#include "platform/StoreLink.h"
#include "services/GameSharing.h"
#include "services/RewardedVideoCallbacks.h"

namespace {

// Drives the game services from two sides: the static GameSharing calls against host methods
// registered by name and signature, and the desktop's own services through taps, keys and the
// store link. Apart from the settings table, a test sets up its host or its installed services
// before it calls the code under test. What a recording host is asked gathers in calls, in order,
// while the local store reports its submissions and opened views itself. HostActivity, Platform,
// Settings and the members of GameSharing are reached statically, so a test changes them
// explicitly when it needs a method missing or a handler empty. Answers arriving through the
// native callback take effect only once a frame is stepped.
class ServicesTest : public ScreensTestWorld {
protected:
    void SetUp() override {
        ScreensTestWorld::SetUp();
        RewardedVideoCallbacks::install();
    }

    /// Host methods that record each call as "name arg"; "isGPGSupported" answers available.
    void defineRecordingHost() {
        // The lambdas below hold a pointer to this fixture while the registry is a singleton, so
        // these definitions are good only as long as the running test.
        auto& activity = HostActivity::instance();
        activity.define("isGPGSupported", "()Z", [this](std::int32_t) {
            calls.emplace_back("isGPGSupported");
            // Reads the flag at call time, so a test may change available after the host has been
            // defined.
            return available ? 1 : 0;
        });
        // The name is captured as a pointer, which stays valid after the loop because it points to
        // a string literal.
        for (const char* name :
             {"openLeaderboard", "submitScoreToLeaderboard", "openAchievement", "updateAchievement"})
            activity.define(name, "(I)V", [this, name](std::int32_t a) {
                // Joins method and argument with one space: openLeaderboard called with 2 is
                // recorded as "openLeaderboard 2".
                calls.push_back(std::string(name) + " " + std::to_string(a));
                return 0;
            });
        for (const char* name :
             {"openLeaderboardUI", "showAchievements", "exitGame", "requestScoreFromLeaderboard"})
            activity.define(name, "()V", [this, name](std::int32_t) {
                // These methods take no argument, so the integer handed to the lambda is ignored
                // and the name alone is recorded.
                calls.emplace_back(name);
                return 0;
            });
        // Not recorded, so reading the score never shows up in an expected call list.
        activity.define("collectScore", "()I", [](std::int32_t) { return 4321; });
    }

    /// A local services store in the test's folder, its clock fixed.
    LocalGameServices* installLocalServices() {
        // The fixed clock makes dates predictable: 1700000000 seconds after the Unix epoch falls
        // on 2023-11-14 in UTC, the day the achievements test looks for.
        auto local = std::make_unique<LocalGameServices>((assets / "services.db").string(),
                                                         [] { return std::int64_t{1700000000}; });
        // The plain pointer has to be taken before the move; Platform then owns the store, and the
        // caller only borrows it.
        LocalGameServices* raw = local.get();
        Platform::install(std::move(local));
        return raw;
    }
    static ServicesPanel* panelOpen() {
        // Gives null both when no child has the panel's name and when the child found is of
        // another type, so tests use it for "closed" as well as "open".
        return dynamic_cast<ServicesPanel*>(running()->getChildByName(ServicesPanel::kName));
    }
    static std::vector<std::string> textsOf(const engine::Node* node) {
        std::vector<std::string> out;
        // Looks at direct children only; labels nested deeper in the panel would not be found.
        for (const engine::Node* child : node->getChildren())
            if (const auto* label = dynamic_cast<const engine::Label*>(child))
                out.push_back(label->getString());
        return out;
    }
    static int count(const std::vector<std::string>& texts, const std::string& what) {
        // Compares whole strings, so "LOCKED" does not count "UNLOCKED" and "2" does not count
        // "250".
        return static_cast<int>(std::count(texts.begin(), texts.end(), what));
    }

    // Grows over the whole test; a test with several phases clears it between them.
    std::vector<std::string> calls;
    bool available = true;
};

TEST_F(ServicesTest, GameSharingAsksForTheServicesEveryTimeAndCallsTheHostInOrder) {
    defineRecordingHost();
    // The score comes first here and the board second, yet the host is told the board first: 77 on
    // board 2 becomes "openLeaderboard 2", then "submitScoreToLeaderboard 77".
    GameSharing::SubmitScore(77, 2);
    GameSharing::ShowLeaderboards(1);
    // An unlock takes two host calls: the achievement is chosen by number, then its progress is
    // set to 100.
    GameSharing::UnlockAchivement(5);
    GameSharing::ShowAchievementsUI();
    // Leaving the game does not depend on the services, so "exitGame" is the one entry below
    // without an "isGPGSupported" of its own.
    GameSharing::ExitGame();
    const std::vector<std::string> expected = {
        "isGPGSupported", "openLeaderboard 2", "submitScoreToLeaderboard 77",
        "isGPGSupported", "openLeaderboard 1", "openLeaderboardUI",
        "isGPGSupported", "openAchievement 5", "updateAchievement 100",
        "isGPGSupported", "showAchievements",  "exitGame",
    };
    EXPECT_EQ(calls, expected);

    // A method the host lacks is skipped; the operation goes on with its next step.
    HostActivity::instance().define("openLeaderboard", "(I)V", nullptr);
    // Starts the record afresh, so the list below holds the second submission alone.
    calls.clear();
    GameSharing::SubmitScore(5, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"isGPGSupported", "submitScoreToLeaderboard 5"}));
    // Removes the whole registry, including the availability method itself, which the next check
    // relies on.
    HostActivity::instance().clear();
    EXPECT_FALSE(GameSharing::IsGPGAvailable()) << "no such method: not available";
}

TEST_F(ServicesTest, WithoutTheServicesSubmissionsAreDroppedAndTheViewsCallTheErrorHandler) {
    defineRecordingHost();
    available = false;
    int errors = 0;
    // The handler refers to a local counter, so it must be replaced before this test ends; the
    // standard handler set further down does that.
    GameSharing::SetErrorHandler([&errors] { ++errors; });
    GameSharing::SubmitScore(10, 0);
    EXPECT_EQ(errors, 0) << "a dropped submission is silent";
    GameSharing::ShowLeaderboards(0);
    GameSharing::UnlockAchivement(1);
    GameSharing::ShowAchievementsUI();
    EXPECT_EQ(errors, 3);
    // One question for the silent submission and one for each of the three calls that reported an
    // error; no other host method was reached.
    EXPECT_EQ(calls, std::vector<std::string>(4, "isGPGSupported"));

    calls.clear();
    // Replaces the counting handler with the one that shows a message box, which the recording
    // host collects in boxes.
    GameSharing::ActivateStdErrorHandler();
    GameSharing::ShowLeaderboards(2);
    EXPECT_EQ(recordingHost.boxes,
              std::vector<std::string>{"Error: A problem with Google Play Games was encountered."});
    EXPECT_EQ(calls, std::vector<std::string>{"isGPGSupported"}) << "no host call besides the question";

    GameSharing::errorHandler = nullptr;
    GameSharing::ShowAchievementsUI();  // no handler: a log line, nothing else
    // The one box is still the one from the standard handler above.
    EXPECT_EQ(recordingHost.boxes.size(), 1u);
}

TEST_F(ServicesTest, TheScoreRequestIsAnsweredOnTheEngineThreadAtTheNextFrame) {
    defineRecordingHost();
    // This host answers from a thread of its own, as a phone's may.
    HostActivity::instance().define("requestScoreFromLeaderboard", "()V", [](std::int32_t) {
        // Joining here means the native callback has already returned before the request does. If
        // the answer were handled directly on that thread, seen would already hold a value at the
        // check below.
        std::thread([] { NativeCallbacks::callCppCallback(); }).join();
        return 0;
    });
    std::vector<std::thread::id> ranOn;
    std::vector<int> seen;
    // The lambda refers to ranOn and seen and is kept by GameSharing after it has run, so it has
    // to be dropped before those locals go away; clearing requestCallback further down does so.
    GameSharing::RequestCurrentScoreFromLeaderboard(3, [&] {
        ranOn.push_back(std::this_thread::get_id());
        seen.push_back(GameSharing::localPlayerScore);
    });
    EXPECT_TRUE(GameSharing::requestIsBeingProcessed);
    EXPECT_TRUE(seen.empty()) << "nothing before the next frame";
    // While the answer is pending the score reads -1, which keeps it apart from a real score of 0.
    EXPECT_EQ(GameSharing::localPlayerScore, -1);
    step(1);
    EXPECT_EQ(seen, std::vector<int>{4321});
    // step runs frames on the test's own thread, so a matching id shows the callback was moved off
    // the host's thread.
    EXPECT_EQ(ranOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_FALSE(GameSharing::requestIsBeingProcessed);

    // The callback stays kept: the next answer runs it again.
    NativeCallbacks::callCppCallback();
    step(1);
    EXPECT_EQ(seen.size(), 2u);

    // With none kept, the answer only reads the score and clears the flag; no method reads 0.
    GameSharing::requestCallback = nullptr;
    // Defining a method as null takes it away, so the score falls back to 0 instead of the 4321
    // read before.
    HostActivity::instance().define("collectScore", "()I", nullptr);
    GameSharing::RequestCurrentScoreFromLeaderboard(0, nullptr);
    step(1);
    EXPECT_EQ(GameSharing::localPlayerScore, 0);
    EXPECT_FALSE(GameSharing::requestIsBeingProcessed);
    // The count stays at 2 because the earlier callback was dropped and null was passed in its
    // place.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ServicesTest, WithAServerTheScoreRequestIsAnsweredWithThePlayersValueThere) {
    // A server on loopback that knows this player: on board B their value is 1000 + B.
    httplib::Server server;
    // The route accepts a single digit as the board and hands it over as the first match: a
    // request for board 2 is answered with the value 1002.
    server.Get(R"(/v1/leaderboards/(\d))", [](const httplib::Request& req, httplib::Response& res) {
        const int board = std::stoi(req.matches[1]);
        const std::string entry = R"({"rank": 1, "player": "me", "name": "Player 0001", "value": )" +
                                  std::to_string(1000 + board) + "}";
        res.set_content(R"({"board": )" + std::to_string(board) + R"(, "entries": [)" + entry + "]}",
                        "application/json");
    });
    // Binding comes before the listening thread starts, so the port is known when the services'
    // address is put together.
    const int port = server.bind_to_any_port("127.0.0.1");
    // Checked before the thread exists: a failed assertion returns at once, and destroying a
    // std::thread that is still joinable would end the process.
    ASSERT_GT(port, 0);
    // The thread uses the server by reference, so it must be stopped and joined before the server
    // goes out of scope.
    std::thread listening([&server] { server.listen_after_bind(); });
    // Player and token are set before the services are built, since the constructor is given these
    // settings; "me" is also the player named in the server's entry.
    engine::Settings::instance().setString("SERVICES PLAYER", "me");
    engine::Settings::instance().setString("SERVICES TOKEN", "secret");
    auto connected = std::make_unique<ConnectedGameServices>((assets / "connected.db").string(),
                                                             "http://127.0.0.1:" + std::to_string(port),
                                                             engine::Settings::instance());
    // Kept because ownership moves to Platform on the next line while the client still has to be
    // started.
    ConnectedGameServices* sender = connected.get();
    Platform::install(std::move(connected));
    sender->client().start();
    HostActivity::instance().defineDesktopMethods();

    // The request names its board as the host's leaderboard methods do; the local records
    // know nothing of this player, so only the server's answer gives 1002.
    HostActivity::instance().call("openLeaderboard", "(I)V", 2);
    std::vector<int> seen;
    GameSharing::RequestCurrentScoreFromLeaderboard(
        2, [&seen] { seen.push_back(GameSharing::localPlayerScore); });
    EXPECT_TRUE(GameSharing::requestIsBeingProcessed);
    // The answer comes over the network, then through the engine's queue at a frame.
    for (int i = 0; i < 500 && seen.empty(); ++i) {
        step(1);
        if (seen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(seen, std::vector<int>{1002});
    EXPECT_FALSE(GameSharing::requestIsBeingProcessed);

    // The server gone, the request is still answered: from what the server last gave.
    server.stop();
    listening.join();
    GameSharing::RequestCurrentScoreFromLeaderboard(
        2, [&seen] { seen.push_back(GameSharing::localPlayerScore); });
    // Allows twice as many rounds as before, since this request has to find the server unreachable
    // before it falls back on the stored value.
    for (int i = 0; i < 1000 && seen.size() < 2; ++i) {
        step(1);
        if (seen.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(seen, (std::vector<int>{1002, 1002}));
    Platform::reset();
}

TEST_F(ServicesTest, TheLeaderboardsPanelListsEachBoardsBestAndClosesOnATapThatGoesNoFurther) {
    LocalGameServices* local = installLocalServices();
    // Board 0 keeps the highest value and board 3 the lowest: 120, 300, 250 gives 300, and 5, 2, 7
    // gives 2. Board 1 has a single value, and the board left out shows a dash.
    for (int score : {120, 300, 250}) local->submitScore(0, score);
    for (int misses : {5, 2, 7}) local->submitScore(3, misses);
    local->submitScore(1, 40);
    MenuButton* menu = openShownMenu();
    // Discards what was recorded up to here, so the later check sees only what the tap opened.
    local->takeActivity();

    tap(onScreen(menu->getLeaderboardButton()));
    ServicesPanel* panel = panelOpen();
    // An assertion rather than an expectation, because the lines below dereference the panel.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPage(), ServicesPanel::Page::Leaderboards);
    const auto texts = textsOf(panel);
    EXPECT_EQ(count(texts, "300"), 1) << "the highest score";
    EXPECT_EQ(count(texts, "2"), 1) << "the fewest misses";
    EXPECT_EQ(count(texts, "40"), 1);
    EXPECT_EQ(count(texts, "-"), 1) << "a board with nothing submitted";
    for (int i = 0; i < ServicesPanel::kBoards; ++i) EXPECT_EQ(count(texts, ServicesPanel::boardName(i)), 1);
    EXPECT_EQ(local->takeActivity().opened, std::vector<std::string>{"leaderboards"});

    // The closing tap lands where start is: the menu below does not take it.
    tap(onScreen(menu->getStartButton()));
    EXPECT_EQ(panelOpen(), nullptr);
    // Gives a press time to show: the button's scale would differ from 1 if the tap had reached
    // it.
    stepSeconds(0.7);
    EXPECT_NEAR(menu->getStartButton()->getScaleX(), 1, 1e-6) << "start was not pressed";
    // Three scores on board 0, three on board 3 and one on board 1 make seven.
    EXPECT_EQ(local->submissions().size(), 7u) << "looking submits nothing";
}

TEST_F(ServicesTest, TheAchievementsPanelShowsEachLockedOrUnlockedAndEscapeClosesIt) {
    LocalGameServices* local = installLocalServices();
    local->unlockAchievement(3);
    // Unlocking a second time must change nothing: the panel still shows one unlocked entry and
    // one date.
    local->unlockAchievement(3);
    MenuButton* menu = openShownMenu();
    tap(onScreen(menu->getAchievementsButton()));
    ServicesPanel* panel = panelOpen();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPage(), ServicesPanel::Page::Achievements);
    const auto texts = textsOf(panel);
    EXPECT_EQ(count(texts, "UNLOCKED"), 1);
    // With one of the six achievements unlocked, five remain locked.
    EXPECT_EQ(count(texts, "LOCKED"), 5);
    EXPECT_EQ(count(texts, "2023-11-14"), 1) << "the day it was unlocked";
    for (int i = 0; i < ServicesPanel::kAchievements; ++i) {
        EXPECT_EQ(count(texts, ServicesPanel::achievementName(i)), 1);
        EXPECT_EQ(count(texts, ServicesPanel::achievementLine(i)), 1);
    }

    pressKey(engine::Key::Return);
    EXPECT_NE(panelOpen(), nullptr) << "other keys stay with the panel";
    pressKey(engine::Key::Escape);
    EXPECT_EQ(panelOpen(), nullptr);
    stepSeconds(0.7);
    EXPECT_NEAR(menu->getStartButton()->getScaleX(), 1, 1e-6) << "Return did not reach the menu";
}

TEST_F(ServicesTest, TheStandInsSettingsComeFromTheEnvironmentAndOnlyUsableAddressesAreTaken) {
    const struct {
        const char* ads;
        const char* url;
        bool videoAds;
        std::string storeUrl;
    } cases[] = {
        {nullptr, nullptr, true, ServiceSettings::kDefaultStoreUrl},
        {"off", "https://example.org/redhood", false, "https://example.org/redhood"},
        {"0", "HTTP://shop.example/x?id=1", false, "HTTP://shop.example/x?id=1"},
        {"FALSE", "file:///etc/passwd", false, ServiceSettings::kDefaultStoreUrl},
        {"no", "javascript:alert(1)", false, ServiceSettings::kDefaultStoreUrl},
        {"on", "https://", true, ServiceSettings::kDefaultStoreUrl},
        {"", "https://a b.example/", true, ServiceSettings::kDefaultStoreUrl},
        {"yes", "https:///path", true, ServiceSettings::kDefaultStoreUrl},
        {nullptr, "", true, ServiceSettings::kDefaultStoreUrl},
    };
    for (const auto& c : cases) {
        // Names the row's address in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(c.url ? c.url : "(unset)");
        const ServiceSettings s =
            ServiceSettings::fromEnvironment([&c](const char* name) -> std::optional<std::string> {
                // A name other than the video ads variable is answered from the url column.
                const char* v = std::string(name) == "REDHOOD_VIDEO_ADS" ? c.ads : c.url;
                return v ? std::optional<std::string>(v) : std::nullopt;
            });
        EXPECT_EQ(s.videoAds, c.videoAds);
        EXPECT_EQ(s.storeUrl, c.storeUrl);
    }
}

TEST_F(ServicesTest, TheStoreLinkOpensTheConfiguredAddressAndIsRecorded) {
    LocalGameServices* local = installLocalServices();
    // Checked before settings are installed, so the default address is what the link starts from.
    EXPECT_EQ(StoreLink::address(), ServiceSettings::kDefaultStoreUrl);
    ServiceSettings settings;
    settings.storeUrl = "https://store.example/apps/details?id=com.lanterra.redhood";
    // Installing settings leaves the services installed above in place; the last check still finds
    // the opening recorded in that same local store.
    Platform::install(settings);
    EXPECT_TRUE(StoreLink::open());
    // The address goes to the host exactly as configured, query included, while the local record
    // keeps only the word "store".
    EXPECT_EQ(recordingHost.opened, std::vector<std::string>{settings.storeUrl});
    EXPECT_EQ(local->takeActivity().opened, std::vector<std::string>{"store"});
}

}  // namespace
