// The settings store against faults of the player's machine that its own tests leave out: a
// file whose header SQLite refuses (found by fuzzing: it left the store unsaved for good), and
// two processes of the game writing the same store at once (a second instance started on the
// same data directory).

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "KillDuringSaves.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

/// Waits for each child and gives its exit status (-1: ended by a signal).
std::vector<int> exitCodes(const std::vector<pid_t>& children) {
    std::vector<int> out;
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        out.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> movedAside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm"))
            out.push_back(entry.path());
    }
    return out;
}

std::string integrity(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

class SettingsFaultTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Log::setEcho(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(REDHOOD_TEST_TMP) /
               ("settings-fault-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = (dir_ / "settings.db").string();
    }
    void TearDown() override {
        fs::remove_all(dir_);
        engine::Log::setEcho(true);
        EngineTest::TearDown();
    }
    void storeGoodValues() {
        Settings s;
        ASSERT_TRUE(s.open(db_));
        ASSERT_TRUE(s.setInt("HIGHSCORE", 4200));
        ASSERT_TRUE(s.setInt("HEART", 2));
    }

    fs::path dir_;
    std::string db_;
};

TEST_F(SettingsFaultTest, AHeaderSqliteRefusesIsMovedAsideAndTheStoreSavesAgain) {
    struct Damage {
        const char* what;
        std::size_t at;
        std::string bytes;
    };
    const Damage damages[] = {
        // The fuzzer's find: a schema format number SQLite does not know.
        {"schema format", 44, std::string("\x71\x90\xff\x20", 4)},
        {"read version", 19, std::string("\x07", 1)},
        {"page size", 16, std::string("\x00\x03", 2)},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
        storeGoodValues();
        {
            std::fstream f(db_, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(d.at));
            f.write(d.bytes.data(), static_cast<std::streamsize>(d.bytes.size()));
        }
        const std::string damaged = slurp(db_);

        Settings s;
        EXPECT_TRUE(s.open(db_));
        EXPECT_FALSE(s.isMemoryOnly());
        ASSERT_EQ(s.warnings().size(), 1u);
        EXPECT_NE(s.warnings()[0].find("moved to"), std::string::npos) << s.warnings()[0];
        const auto moved = movedAside(dir_);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(slurp(moved[0]), damaged) << "the damaged bytes were not kept";

        ASSERT_TRUE(s.setInt("HEART", 3));
        s.close();
        Settings again;
        ASSERT_TRUE(again.open(db_));
        EXPECT_TRUE(again.warnings().empty());
        EXPECT_EQ(again.getInt("HEART"), 3);
    }
}

// The fuzzer's second find: a page whose rows are out of key order passes SQLite's quick check,
// and a value saved over such a row came back as the old one at the next launch.
TEST_F(SettingsFaultTest, RowsOutOfKeyOrderAreTakenForDamage) {
    {
        Settings s;
        ASSERT_TRUE(s.open(db_));
        ASSERT_TRUE(s.setBool("KEY_A", false));
        ASSERT_TRUE(s.setBool("KEY_B", false));
    }
    {
        // Rename KEY_A to KEY_C in place: the page now holds KEY_C before KEY_B.
        std::string bytes = slurp(db_);
        const std::size_t at = bytes.find("KEY_A");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 4] = 'C';
        std::ofstream(db_, std::ios::binary | std::ios::trunc) << bytes;
    }
    ASSERT_NE(integrity(db_), "ok");
    {
        Settings s;
        ASSERT_TRUE(s.open(db_));
        ASSERT_EQ(s.warnings().size(), 1u);
        EXPECT_EQ(movedAside(dir_).size(), 1u);
        ASSERT_TRUE(s.setBool("KEY_C", true));
    }
    Settings again;
    ASSERT_TRUE(again.open(db_));
    EXPECT_TRUE(again.getBool("KEY_C"));
    EXPECT_EQ(integrity(db_), "ok");
}

// Two writers, each a process like a second copy of the game, save the same keys as fast as
// they can. Every write lands (late ones may wait for the other's lock or be retried), the
// file stays whole, and the last values are one writer's last values.
TEST_F(SettingsFaultTest, TwoProcessesSavingTheSameStoreAtOnceLeaveItWhole) {
    storeGoodValues();
    constexpr int kWrites = 60;
    std::fflush(nullptr);
    std::vector<pid_t> writers;
    for (int writer = 1; writer <= 2; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            engine::Log::setEcho(false);
            Settings s;
            if (!s.open(db_)) ::_exit(3);
            for (int i = 1; i <= kWrites; ++i) {
                const int value = writer * 1000 + i;
                s.setInt("HEART", value);
                s.setInt("HIGHSCORE", value);
                s.setString("WRITER", std::to_string(writer));
            }
            // Whatever a busy moment kept in memory is written now.
            ::_exit(s.flush() ? 0 : 4);
        }
        writers.push_back(pid);
    }
    EXPECT_EQ(exitCodes(writers), std::vector<int>(writers.size(), 0))
        << "a writer could not save all its values";

    EXPECT_EQ(integrity(db_), "ok");
    Settings s;
    ASSERT_TRUE(s.open(db_));
    EXPECT_TRUE(s.warnings().empty());
    EXPECT_TRUE(movedAside(dir_).empty());
    const auto last = [](std::int64_t v) { return v == 1000 + kWrites || v == 2000 + kWrites; };
    EXPECT_TRUE(last(s.getInt("HEART"))) << s.getInt("HEART");
    EXPECT_TRUE(last(s.getInt("HIGHSCORE"))) << s.getInt("HIGHSCORE");
    EXPECT_EQ(s.keysWithPrefix(""), (std::vector<std::string>{"HEART", "HIGHSCORE", "WRITER"}));
}

// Two copies of the game started at the same moment on a data directory without a store: both
// open it for writing, neither is turned away to memory by the other's first moments.
TEST_F(SettingsFaultTest, TwoProcessesOpeningAFreshStoreAtOnceBothGetToWriteIt) {
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string db = (dir_ / ("fresh-" + std::to_string(round) + ".db")).string();
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::fflush(nullptr);
        std::vector<pid_t> openers;
        for (int opener = 0; opener < 2; ++opener) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char c;
                [[maybe_unused]] const ssize_t n = ::read(go[0], &c, 1);  // both start together
                engine::Log::setEcho(false);
                Settings s;
                const bool opened = s.open(db);
                const bool saved = s.setInt("HEART", opener);
                ::_exit(opened && saved && s.warnings().empty() ? 0 : 5);
            }
            openers.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);  // end of file: both read at once
        EXPECT_EQ(exitCodes(openers), std::vector<int>(openers.size(), 0)) << "an opener was turned away";
    }
}

}  // namespace

namespace {

// Copies of the game sharing one store, as the player starting it twice (or eight times) on
// one data folder: each raises its best score now and then and switches the music, the way a
// game saves. Whatever order their saves land in, the best score on disk is the highest any
// copy reached, and the music setting is the last one written.
TEST_F(SettingsFaultTest, CopiesSavingTogetherKeepTheHighestBestScoreAnyReached) {
    for (const int copies : {2, 8}) {
        SCOPED_TRACE(std::to_string(copies) + " copies");
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
        {
            Settings s;
            ASSERT_TRUE(s.open(db_));
            ASSERT_TRUE(s.setInt("HIGHSCORE", 0));
            ASSERT_TRUE(s.setInt("HEART", 1));
        }
        constexpr int kSaves = 30;
        std::fflush(nullptr);
        std::vector<pid_t> children;
        for (int copy = 0; copy < copies; ++copy) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                engine::Log::setEcho(false);
                Settings s;
                if (!s.open(db_)) ::_exit(3);
                // Copy 0 reaches the highest score and then only toggles the music; the
                // others keep saving lower scores of their own after it.
                for (int i = 1; i <= kSaves; ++i) {
                    const std::int64_t best = copy == 0 ? 10300 : 10000 + copy * 20 + i;
                    if (copy != 0 || i == 1) s.raiseInt("HIGHSCORE", best);
                    s.setBool("TURN OFF MUSIC", (i + copy) % 2 == 0);
                }
                ::_exit(s.flush() ? 0 : 4);
            }
            children.push_back(pid);
        }
        EXPECT_EQ(exitCodes(children), std::vector<int>(children.size(), 0)) << "a copy could not save";
        EXPECT_EQ(integrity(db_), "ok");
        Settings s;
        ASSERT_TRUE(s.open(db_));
        EXPECT_EQ(s.getInt("HIGHSCORE"), 10300) << "a copy's stale best score replaced a higher one";
        EXPECT_EQ(s.getInt("HEART"), 1) << "a copy wrote a value it never changed";
    }
}

// A store that opens but cannot hold the game's values is damaged for the game: kept aside
// under its own name, a fresh store made, one warning that names the file.
TEST_F(SettingsFaultTest, AStoreThatCannotHoldValuesIsMovedAsideAndAFreshOneSaves) {
    struct Shape {
        const char* what;
        const char* sql;
    };
    const Shape shapes[] = {
        {"no key constraint", "CREATE TABLE settings(key TEXT, kind INTEGER, value)"},
        {"a view", "CREATE VIEW settings AS SELECT 'HEART' AS key, 1 AS kind, 3 AS value"},
        {"a trigger refusing writes",
         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
         "CREATE TRIGGER no_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END"},
        {"a trigger dropping writes",
         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
         "CREATE TRIGGER drop_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(IGNORE); END"},
        {"missing columns", "CREATE TABLE settings(key TEXT PRIMARY KEY)"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, shape.sql, nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
        {
            Settings s;
            EXPECT_TRUE(s.open(db_));
            EXPECT_FALSE(s.isMemoryOnly());
            ASSERT_EQ(s.warnings().size(), 1u);
            EXPECT_NE(s.warnings()[0].find("moved to"), std::string::npos) << s.warnings()[0];
            EXPECT_NE(s.warnings()[0].find("settings.db"), std::string::npos) << s.warnings()[0];
            EXPECT_EQ(movedAside(dir_).size(), 1u);
            EXPECT_TRUE(s.setInt("HIGHSCORE", 777));
        }
        Settings again;
        ASSERT_TRUE(again.open(db_));
        EXPECT_TRUE(again.warnings().empty());
        EXPECT_EQ(again.getInt("HIGHSCORE"), 777);
    }
}

// Each message names its own store, so a damaged services.db is not reported as the settings.
TEST_F(SettingsFaultTest, MessagesNameTheStoreTheyAreAbout) {
    const std::string services = (dir_ / "services.db").string();
    std::ofstream(services, std::ios::binary) << std::string(4096, 'x');
    Settings s;
    EXPECT_TRUE(s.open(services));
    ASSERT_EQ(s.warnings().size(), 1u);
    EXPECT_NE(s.warnings()[0].find("services.db starts empty"), std::string::npos) << s.warnings()[0];
    EXPECT_EQ(s.warnings()[0].find("the settings"), std::string::npos) << s.warnings()[0];
}

// A settings.db that is a link: followed to where it points, made there when that is missing
// but its folder exists; a link into a folder that is not there keeps values in memory with a
// message saying so.
TEST_F(SettingsFaultTest, ALinkIsFollowedAndADanglingOneIsToldPlainly) {
    const fs::path real = dir_ / "elsewhere" / "real.db";
    fs::create_directories(real.parent_path());
    fs::create_symlink(real, db_);
    {
        Settings s;
        EXPECT_TRUE(s.open(db_)) << (s.warnings().empty() ? "" : s.warnings()[0]);
        EXPECT_TRUE(s.warnings().empty());
        EXPECT_TRUE(s.setInt("HEART", 4));
    }
    EXPECT_TRUE(fs::is_symlink(db_)) << "the link was replaced";
    EXPECT_TRUE(fs::is_regular_file(real));
    {
        Settings s;
        ASSERT_TRUE(s.open(db_));
        EXPECT_EQ(s.getInt("HEART"), 4);
    }
    fs::remove(db_);
    fs::create_symlink(dir_ / "gone" / "real.db", db_);
    Settings s;
    EXPECT_FALSE(s.open(db_));
    ASSERT_EQ(s.warnings().size(), 1u);
    EXPECT_NE(s.warnings()[0].find("links to"), std::string::npos) << s.warnings()[0];
    EXPECT_NE(s.warnings()[0].find("does not exist"), std::string::npos) << s.warnings()[0];
}

// A file system with room for the store but not for the write-ahead log and its shared-memory
// file (a tiny one): the store saves with a rollback journal instead of never.
TEST_F(SettingsFaultTest, NoRoomForTheWriteAheadLogStillSaves) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        engine::Log::setEcho(true);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{20 * 1024, 20 * 1024};  // the shared-memory file alone is 32 KiB
        ::setrlimit(RLIMIT_FSIZE, &small);
        Settings s;
        const bool opened = s.open(db_);
        const bool saved = s.setInt("HIGHSCORE", 321) && s.setBool("TURN OFF MUSIC", true);
        ::_exit(opened && saved && s.warnings().empty() ? 0 : 6);
    }
    EXPECT_EQ(exitCodes({pid}), std::vector<int>{0}) << "the store could not save on a tiny disk";
    Settings s;
    ASSERT_TRUE(s.open(db_));
    EXPECT_EQ(s.getInt("HIGHSCORE"), 321);
    EXPECT_TRUE(s.getBool("TURN OFF MUSIC"));
}

}  // namespace

namespace {

// A game saving its best score and its music setting over and over is killed at moments
// spread over the burst: the next launch finds every best score the writer saw committed, and
// the store opens whole.
TEST_F(SettingsFaultTest, KilledDuringABurstOfSavesLosesNoCommittedBestScore) {
    std::int64_t committed = 0;
    for (const int progress : {1, 25, 4, 90}) {
        std::optional<Settings> writer;
        const KilledBurst burst = killDuringSaves(
            committed, progress,
            [&] {
                engine::Log::setEcho(false);
                return writer.emplace().open(db_);
            },
            [&](std::int64_t i) {
                return writer->raiseInt("HIGHSCORE", i) && writer->setBool("TURN OFF MUSIC", i % 2 == 0);
            });
        ASSERT_TRUE(burst.reachedProgress) << "the writer stopped early";
        ASSERT_TRUE(WIFSIGNALED(burst.status))
            << "the writer failed with status " << WEXITSTATUS(burst.status);
        const std::int64_t reported = burst.reported;
        EXPECT_EQ(integrity(db_), "ok");
        Settings s;
        ASSERT_TRUE(s.open(db_));
        EXPECT_TRUE(s.warnings().empty());
        EXPECT_GE(s.getInt("HIGHSCORE"), reported) << "a committed best score was lost";
        committed = s.getInt("HIGHSCORE");
    }
    EXPECT_TRUE(movedAside(dir_).empty());
}

}  // namespace

namespace {

// raiseInt keeps the larger of what is stored and the new value, on disk and in memory alike
// (a store that can only keep values in memory does not lower one either).
TEST_F(SettingsFaultTest, ARaisedNumberNeverGoesDown) {
    struct Step {
        std::int64_t raise, expected;
    };
    const Step steps[] = {{500, 500}, {400, 500}, {600, 600}, {-1, 600}, {600, 600}};
    for (const std::string& path : {db_, std::string()}) {
        SCOPED_TRACE(path.empty() ? "in memory" : "on disk");
        Settings s;
        s.open(path);
        for (const Step& step : steps) {
            s.raiseInt("HIGHSCORE", step.raise);
            EXPECT_EQ(s.getInt("HIGHSCORE"), step.expected) << step.raise;
        }
    }
    Settings again;
    ASSERT_TRUE(again.open(db_));
    EXPECT_EQ(again.getInt("HIGHSCORE"), 600);
}

}  // namespace

namespace {

// lowerInt keeps the smaller of what is stored and the new value, on disk and in memory alike.
TEST_F(SettingsFaultTest, ALoweredNumberNeverGoesUp) {
    const std::pair<std::int64_t, std::int64_t> steps[] = {{7, 7}, {9, 7}, {3, 3}, {3, 3}, {40, 3}};
    for (const std::string& path : {db_, std::string()}) {
        SCOPED_TRACE(path.empty() ? "in memory" : "on disk");
        Settings s;
        s.open(path);
        for (const auto& [lower, expected] : steps) {
            s.lowerInt("FEWEST", lower);
            EXPECT_EQ(s.getInt("FEWEST"), expected) << lower;
        }
    }
    Settings again;
    ASSERT_TRUE(again.open(db_));
    EXPECT_EQ(again.getInt("FEWEST"), 3);
}

// Copies of the game adding records to one store at the same moments (their submissions to
// the local leaderboards): the store numbers each record as it writes it, so no copy writes
// over another's and none is lost.
TEST_F(SettingsFaultTest, CopiesAddingRecordsAtOnceLoseNone) {
    constexpr int kCopies = 4;
    constexpr int kRecords = 40;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (int copy = 0; copy < kCopies; ++copy) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            engine::Log::setEcho(false);
            Settings s;
            if (!s.open(db_)) ::_exit(3);
            char c;
            [[maybe_unused]] const ssize_t n = ::read(go[0], &c, 1);  // all start together
            for (int i = 0; i < kRecords; ++i)
                s.appendRecord("record.", std::to_string(copy) + ":" + std::to_string(i), 1000);
            ::_exit(s.flush() ? 0 : 4);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_EQ(exitCodes(children), std::vector<int>(children.size(), 0))
        << "a copy could not save its records";
    EXPECT_EQ(integrity(db_), "ok");
    Settings s;
    ASSERT_TRUE(s.open(db_));
    const std::vector<std::string> keys = s.keysWithPrefix("record.");
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(kCopies * kRecords));
    std::vector<std::string> values, expected;
    for (const std::string& key : keys) values.push_back(s.getString(key));
    for (int copy = 0; copy < kCopies; ++copy)
        for (int i = 0; i < kRecords; ++i) expected.push_back(std::to_string(copy) + ":" + std::to_string(i));
    EXPECT_EQ(keys.front(), "record.000000000000");
    EXPECT_EQ(keys.back(), "record." + std::string(9, '0') + std::to_string(kCopies * kRecords - 1));
    // Each copy's records keep their order among the others'.
    std::vector<int> last(kCopies, -1);
    for (const std::string& v : values) {
        const int copy = std::stoi(v.substr(0, v.find(':')));
        const int i = std::stoi(v.substr(v.find(':') + 1));
        EXPECT_EQ(i, last[static_cast<std::size_t>(copy)] + 1) << v;
        last[static_cast<std::size_t>(copy)] = i;
    }
    std::sort(values.begin(), values.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values, expected);
}

}  // namespace
