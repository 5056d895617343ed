// The game's saved settings on a machine with faults: a damaged store, a read-only or full
// disk, a store another process holds, and the game killed in the middle of saving. Each time
// the game starts and plays on, the player is told once (by the host's message box) where it
// matters, and the last values that were saved survive.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

#include "../engine/KillDuringSaves.h"
#include "GameTest.h"
#include "app/GameApplication.h"
#include "app/GameData.h"
#include "app/SavedDataNotice.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;

void writeAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Runs body in a child process and returns its report ("" when all went well).
std::string inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        writeAll(fds[1], body());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child ended abnormally)";
    return report;
}

struct Checks {
    std::ostringstream failures;
    void expect(bool ok, const std::string& what) {
        if (!ok) failures << what << "; ";
    }
};

// Message boxes the game asks the host for.
class RecordingHost : public engine::Host {
public:
    void messageBox(const std::string& text, const std::string& title) override {
        boxes.push_back(title + ": " + text);
    }
    bool openURL(const std::string&) override { return true; }
    std::vector<std::string> boxes;
};

class SavedDataFaultTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Log::setEcho(false);
        root_ = fs::path(REDHOOD_TEST_TMP) / "saved-data-fault" /
                (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "assets");
        fs::create_directories(data());
        auto& runtime = engine::Runtime::instance();
        runtime.setRenderer(&renderer_);
        runtime.setAudio(&audio_);
        runtime.setHost(&host_);
        // No art at all: start-up and the menu go on without it.
        engine::Files::instance().setAssetRoot((root_ / "assets").string());
        engine::Files::instance().setWritablePath(data().string());
        Platform::installLocal(data().string());
        freshProcess();
    }
    void TearDown() override {
        auto& runtime = engine::Runtime::instance();
        runtime.setRenderer(nullptr);
        runtime.setAudio(nullptr);
        runtime.setHost(nullptr);
        engine::Settings::instance().close();
        Platform::reset();
        std::error_code ec;
        fs::permissions(data(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
        engine::Log::setEcho(true);
        GameTest::TearDown();
    }

    // The fields as a new process has them, and nobody told yet.
    static void freshProcess() {
        resetGameDataToStartUp();
        SavedDataNotice::reset();
    }
    fs::path data() const { return root_ / "data"; }
    std::string store() const { return (data() / "settings.db").string(); }
    void saveGoodValues() {
        engine::Settings s;
        ASSERT_TRUE(s.open(store()));
        ASSERT_TRUE(s.setInt("HIGHSCORE", 4200));
        ASSERT_TRUE(s.setInt("HEART", 3));
        ASSERT_TRUE(s.setBool("TURN OFF MUSIC", true));
    }
    // What a later launch finds on disk.
    std::int64_t savedBest() {
        engine::Settings s;
        s.open(store());
        return s.getInt("HIGHSCORE", -1);
    }
    std::size_t movedAside() const {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(data()))
            n += entry.path().filename().string().find(".corrupt-") != std::string::npos;
        return n;
    }
    // Starts the game as the desktop does and lets it run a couple of seconds on the menu.
    bool launchAndPlay(GameApplication& app) {
        if (!app.applicationDidFinishLaunching()) return false;
        for (int i = 0; i < 120; ++i) engine::Runtime::instance().stepFrame();
        return engine::Runtime::instance().runningScene() != nullptr;
    }

    fs::path root_;
    engine::NullRenderer renderer_;
    engine::NullAudio audio_;
    RecordingHost host_;
};

TEST_F(SavedDataFaultTest, ADamagedStoreStartsAfreshTellsThePlayerOnceAndSavesAgain) {
    std::ofstream(store(), std::ios::binary) << std::string(3000, '\x5a') << "scribbled over";
    GameApplication app;
    ASSERT_TRUE(launchAndPlay(app));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_TRUE(host_.boxes[0].starts_with("Saved data: ")) << host_.boxes[0];
    EXPECT_NE(host_.boxes[0].find("damaged"), std::string::npos) << host_.boxes[0];
    EXPECT_EQ(GameData::Heart, 1);
    EXPECT_EQ(GameData::bestScore, 0);
    EXPECT_EQ(movedAside(), 1u);

    GameData::bestScore = 77;
    GameData::saveData();
    EXPECT_EQ(host_.boxes.size(), 1u) << "told twice";
    engine::Settings::instance().close();
    EXPECT_EQ(savedBest(), 77);
}

TEST_F(SavedDataFaultTest, AHealthyStoreTellsNothing) {
    saveGoodValues();
    GameApplication app;
    ASSERT_TRUE(launchAndPlay(app));
    GameData::bestScore = 5000;
    GameData::saveData();
    EXPECT_TRUE(host_.boxes.empty()) << host_.boxes[0];
    EXPECT_EQ(GameData::Heart, 3);
}

// Root ignores permission bits, so a child that checks them gives up root first.
std::string becomeUnprivileged() {
    if (::geteuid() != 0) return {};
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return "SKIP cannot drop root";
    return {};
}

TEST_F(SavedDataFaultTest, AReadOnlyDiskKeepsTheLastGoodValuesAndTellsOnceAtStartUp) {
    saveGoodValues();
    fs::permissions(data(), fs::perms(0555));
    fs::permissions(store(), fs::perms(0444));
    const std::string report = inChild([&] {
        if (std::string why = becomeUnprivileged(); !why.empty()) return why;
        // A test folder under a home only root may enter is out of reach for anyone else.
        if (::access(store().c_str(), R_OK) != 0) return std::string("SKIP the test folder is out of reach");
        Checks c;
        GameApplication app;
        c.expect(launchAndPlay(app), "the game did not start");
        c.expect(host_.boxes.size() == 1,
                 "expected one message at start-up, got " + std::to_string(host_.boxes.size()));
        c.expect(GameData::bestScore == 4200 && GameData::Heart == 3 && GameData::turnOffMusic,
                 "the values on disk were not loaded");
        GameData::bestScore = 9000;
        GameData::Heart = 0;
        GameData::saveData();
        GameData::saveData();
        c.expect(host_.boxes.size() == 1, "told more than once");
        c.expect(engine::Settings::instance().getInt("HIGHSCORE") == 9000, "the new best score was not kept");
        return c.failures.str();
    });
    fs::permissions(data(), fs::perms(0755));
    fs::permissions(store(), fs::perms(0644));
    if (report.starts_with("SKIP")) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(savedBest(), 4200) << "the last good value was lost";
    EXPECT_EQ(movedAside(), 0u);
}

TEST_F(SavedDataFaultTest, AFullDiskMidGameTellsOnceAtTheSaveAndKeepsTheLastGoodValues) {
    saveGoodValues();
    const std::string report = inChild([&] {
        Checks c;
        GameApplication app;
        c.expect(launchAndPlay(app), "the game did not start");
        c.expect(host_.boxes.empty(), "a healthy store was reported");
        // From here on no file may grow.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        GameData::bestScore = 9000;
        GameData::saveData();
        c.expect(host_.boxes.size() == 1,
                 "expected one message at the failed save, got " + std::to_string(host_.boxes.size()));
        if (!host_.boxes.empty())
            c.expect(host_.boxes[0].find("cannot be saved") != std::string::npos,
                     "message: " + host_.boxes[0]);
        for (int i = 0; i < 120; ++i) engine::Runtime::instance().stepFrame();
        GameData::Heart = 5;
        GameData::saveData();
        c.expect(host_.boxes.size() == 1, "told more than once");
        c.expect(GameData::bestScore == 9000 && engine::Settings::instance().getInt("HEART") == 5,
                 "the values of the running game were lost");
        return c.failures.str();
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(savedBest(), 4200);
    EXPECT_EQ(movedAside(), 0u);
}

TEST_F(SavedDataFaultTest, AStoreHeldByAnotherProcessIsToldOnceAndSavedWhenItIsFree) {
    saveGoodValues();
    GameApplication app;
    ASSERT_TRUE(launchAndPlay(app));
    engine::Settings::instance().setBusyTimeout(20);

    int locked[2], release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::fflush(nullptr);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(store().c_str(), &db);
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        writeAll(locked[1], rc == SQLITE_OK ? "y" : "n");
        char c;
        [[maybe_unused]] const ssize_t n = ::read(release[0], &c, 1);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(locked[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    GameData::bestScore = 9000;
    GameData::saveData();
    EXPECT_EQ(host_.boxes.size(), 1u);
    writeAll(release[1], "x");
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);

    GameData::Heart = 4;
    GameData::saveData();
    EXPECT_EQ(host_.boxes.size(), 1u) << "told more than once";
    EXPECT_FALSE(engine::Settings::instance().isMemoryOnly());
    engine::Settings::instance().close();
    engine::Settings s;
    ASSERT_TRUE(s.open(store()));
    EXPECT_EQ(s.getInt("HIGHSCORE"), 9000);
    EXPECT_EQ(s.getInt("HEART"), 4);
}

// The game saves over and over and is killed at arbitrary moments: the next launch finds
// every save it finished, each value whole (its own or the one before), and nothing damaged.
TEST_F(SavedDataFaultTest, KilledWhileSavingTheNextLaunchFindsTheLastFinishedSave) {
    std::int64_t finished = 0;
    for (const int progress : {1, 25, 3, 60}) {
        const KilledBurst burst = killDuringSaves(
            finished, progress,
            [&] {
                engine::Settings::instance().open(store());
                return true;
            },
            [](std::int64_t i) {
                GameData::turnOffMusic = i % 2 == 1;
                GameData::Heart = static_cast<std::int32_t>(i % 5);
                GameData::bestScore = static_cast<std::int32_t>(i);
                GameData::saveData();
                return true;
            });
        ASSERT_TRUE(burst.reachedProgress) << "the game stopped saving";
        const std::int64_t reported = burst.reported;

        freshProcess();
        engine::Settings::instance().open(store());
        EXPECT_TRUE(engine::Settings::instance().warnings().empty());
        GameData::loadData();
        EXPECT_GE(GameData::bestScore, reported) << "a finished save was lost";
        // The heart is saved just before the best score: of this save or the next.
        const std::int32_t best = GameData::bestScore;
        EXPECT_TRUE(GameData::Heart == best % 5 || GameData::Heart == (best + 1) % 5)
            << "heart " << GameData::Heart << " with best " << best;
        engine::Settings::instance().close();
        finished = best;
    }
    EXPECT_EQ(movedAside(), 0u);
    EXPECT_TRUE(host_.boxes.empty());
}

}  // namespace

namespace {

// The local records' store damaged while the settings are fine: the player is told once, about
// the records, not about the settings.
TEST_F(SavedDataFaultTest, ADamagedRecordsStoreIsToldAsTheRecordsNotTheSettings) {
    saveGoodValues();
    Platform::reset();
    std::ofstream(data() / "services.db", std::ios::binary) << std::string(4096, 'x');
    Platform::installLocal(data().string());
    GameApplication app;
    ASSERT_TRUE(launchAndPlay(app));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].find("leaderboard and achievement records were damaged"), std::string::npos)
        << host_.boxes[0];
    EXPECT_EQ(host_.boxes[0].find("saved settings"), std::string::npos) << host_.boxes[0];
    EXPECT_EQ(GameData::bestScore, 4200) << "the healthy settings were not read";
}

}  // namespace
