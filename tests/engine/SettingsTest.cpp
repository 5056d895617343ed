/*
 * Exercises the Settings store against real SQLite files in a folder made for each test: values
 * across reopening, damaged, read-only, full or locked stores, numbered records, and syncs.
 * Conditions that would harm the test runner, such as dropped privileges, a file size limit or a
 * lock held by a second process, are set up in forked children, which answer through pipes.
 * In-process checks use gtest directly, while a child's findings travel back as text that the
 * parent compares with the empty string. The sync test relies on fsync and fdatasync being defined
 * at the end, outside the unnamed namespace, and noting each call in the log that is open.
 */
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "EngineTest.h"
#include "KillDuringSaves.h"
#include "engine/Log.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

// Binary mode and stream iterators return every byte unchanged, zero bytes included, so two
// results can be compared to tell whether a file was preserved exactly.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A pipe may accept only part of the text in one call, so the loop resumes at the first unsent
// byte. It gives up silently on an error, and the reader then sees a shorter text.
void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

/// Another process holding the store's write lock (BEGIN IMMEDIATE) until release().
class StoreHeldElsewhere {
public:
    // Returns only after the child has tried to take the lock, because the read below waits for
    // its one-byte answer. A test can therefore start its blocked write at once, without sleeping.
    // If the pipes or the fork fail, holding() is false.
    explicit StoreHeldElsewhere(const std::string& db) {
        if (::pipe(locked_) != 0 || ::pipe(release_) != 0) return;
        // Unwritten stdio buffers are copied by fork; flushing first keeps the child from having a
        // second copy of the runner's pending output.
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The child opens a connection of its own, since an SQLite connection must not be used
            // across a fork. The lock lasts until the ROLLBACK, which the read below delays until
            // release() sends its byte.
            sqlite3* raw = nullptr;
            sqlite3_open(db.c_str(), &raw);
            const int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            writeAll(locked_[1], rc == SQLITE_OK ? "y" : "n");
            char c;
            [[maybe_unused]] const ssize_t n = ::read(release_[0], &c, 1);
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
            ::_exit(0);
        }
        char answer = 0;
        holding_ = pid_ > 0 && ::read(locked_[0], &answer, 1) == 1 && answer == 'y';
    }
    // Ends the child even when a failed assertion leaves the test early. After an explicit
    // release() the second call does nothing, and descriptors still at -1 are skipped.
    ~StoreHeldElsewhere() {
        release();
        for (int fd : {locked_[0], locked_[1], release_[0], release_[1]})
            if (fd >= 0) ::close(fd);
    }
    StoreHeldElsewhere(const StoreHeldElsewhere&) = delete;
    StoreHeldElsewhere& operator=(const StoreHeldElsewhere&) = delete;

    // Tells whether the lock was obtained during construction; release() does not reset it.
    bool holding() const { return holding_; }
    /// Lets the other process roll back and end; waits for it.
    void release() {
        if (pid_ <= 0) return;
        writeAll(release_[1], "x");
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Marks the child as reaped, so that a later call neither writes to the pipe nor waits for
        // a process id that is no longer ours.
        pid_ = -1;
    }

private:
    int locked_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool holding_ = false;
};

/// Runs body in a child process and returns what it reports ("" when all went well). The
/// child never returns into the test runner.
std::string inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        // The body runs to its end before anything is sent, so its result arrives as one text.
        writeAll(fds[1], body());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    // Reads until end of file, which comes once the child's write end is gone; that is why the
    // parent closes its own copy first. Reading comes before waitpid because a report larger than
    // the pipe's buffer would otherwise leave the child stuck in write and the parent stuck
    // waiting.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A crash before the report is written would look like success, as the text would be empty.
    // The suffix makes it non-empty; the exit status is looked at only after WIFEXITED, since it
    // has no meaning for a child ended by a signal.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child ended abnormally)";
    return report;
}

/// Collects failed expectations inside a child process.
struct ChildChecks {
    std::ostringstream failures;
    // Gtest failures recorded in a forked child would vanish with it, so they are gathered as
    // text. A failed check does not stop the later ones: two failures give "first; second; ", and
    // none gives the empty string that callers expect.
    void expect(bool ok, const std::string& what) {
        if (!ok) failures << what << "; ";
    }
    std::string report() const { return failures.str(); }
};

std::vector<fs::path> corruptCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            out.push_back(entry.path());
    // Directory iteration has no defined order, so sorting makes the result repeatable. Moved
    // "-wal" and "-shm" files match the search as well and are counted in the result.
    std::sort(out.begin(), out.end());
    return out;
}

/// "settings.db.corrupt-20261223T065012Z", optionally with "-2", "-3"... after it.
bool isMovedName(const std::string& name) {
    const std::string prefix = "settings.db.corrupt-";
    if (!name.starts_with(prefix)) return false;
    const std::string stamp = name.substr(prefix.size());
    // Each 'd' stands for a digit, and 'T' and 'Z' must match literally. Only the shape is
    // checked, not whether the date exists.
    const std::string shape = "ddddddddTddddddZ";
    if (stamp.size() < shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] != shape[i])
            return false;
    // What follows the stamp is empty or a dash with at least one digit: "-2" passes, while "-"
    // fails on its size and "-wal" fails on its letters. Callers that accept moved side files must
    // test for those endings themselves.
    const std::string rest = stamp.substr(shape.size());
    if (rest.empty()) return true;
    return rest.size() > 1 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

/// The files the process asks the disk to sync while a SyncLog is open (by name; a folder by
/// its own name): this test binary's fsync and fdatasync stand in front of the C library's.
std::vector<std::string>* syncLog = nullptr;

// Turns the descriptor back into a name through Linux's /proc links, and does nothing while no log
// is open. A descriptor that can't be resolved is noted as "?", so the sync still counts and a
// check for an empty log fails.
void noteSync(int fd) {
    if (!syncLog) return;
    std::error_code ec;
    const fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    syncLog->push_back(ec ? std::string("?") : file.filename().string());
}

using SyncCall = int (*)(int);

// RTLD_NEXT searches the libraries after this binary. An ordinary lookup could find the
// replacement defined here, which would then call itself without end.
SyncCall nextSyncCall(const char* name) {
    return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
}

// Recording lasts as long as the object lives. There is one global pointer, so logs must not
// overlap: a second would take over the recording, and the end of either would stop it. Copying is
// disabled because the pointer refers to this object's own list.
struct SyncLog {
    SyncLog() { syncLog = &files; }
    ~SyncLog() { syncLog = nullptr; }
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;
    std::vector<std::string> files;
};

// Asks the file through a separate read-only connection, so the answer comes from what is stored
// and not from a Settings object. Any failure gives an empty string, which matches no journal
// mode.
std::string journalModeOf(const std::string& file) {
    sqlite3* db = nullptr;
    std::string mode;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    // Needed after a failed open too, because SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return mode;
}

// Gives each test an empty folder and a store path inside it, and leaves opening the store to the
// test, since many tests prepare or damage the file first.
class SettingsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Log::setEcho(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests that run at the same time in separate folders.
        // Leftovers under the same name are removed before the folder is made.
        dir_ = fs::path(REDHOOD_TEST_TMP) /
               ("io-settings-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Set explicitly so the umask has no say: the child that gives up root must still be able
        // to enter and read this folder.
        fs::permissions(dir_, fs::perms(0755));
        db_ = (dir_ / "settings.db").string();
    }
    void TearDown() override {
        // A test that stops early may leave the folder read-only, and its entries could then not
        // be deleted by an ordinary user.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
        engine::Log::setEcho(true);
        EngineTest::TearDown();
    }

    fs::path dir_;
    std::string db_;
};

TEST_F(SettingsTest, AbsentAndStoredZeroAreDistinctAndEveryValueSurvivesReopening) {
    // The explicit length keeps the bytes after the embedded zero, where a plain C string would
    // stop. The 44 counts the 43 bytes written here plus the literal's closing zero, so the value
    // also ends in a zero byte. It serves as both key and value, to test quoting in both places.
    const std::string awkward("quote ' \" ; DROP TABLE settings; --\0nul \xe2\x9c\x93", 44);
    {
        Settings s;
        ASSERT_TRUE(s.open(db_));
        EXPECT_FALSE(s.isMemoryOnly());
        EXPECT_TRUE(s.warnings().empty());
        EXPECT_FALSE(s.hasKey("HEART"));
        EXPECT_EQ(s.getInt("HEART", 7), 7);
        EXPECT_FALSE(s.getBool("TURN OFF MUSIC"));
        EXPECT_TRUE(s.getBool("TURN OFF MUSIC", true));

        EXPECT_TRUE(s.setInt("HEART", 0));
        EXPECT_TRUE(s.setBool("TURN OFF MUSIC", false));
        EXPECT_TRUE(s.setInt("HIGHSCORE", 123456789012LL));
        EXPECT_TRUE(s.setString(awkward, awkward));
        EXPECT_TRUE(s.setInt("gone", 5));
        EXPECT_TRUE(s.remove("gone"));
        EXPECT_TRUE(s.setInt("HIGHSCORE", -3));  // the last write wins
    }
    // A new object on the same path has nothing in memory from the block above, so what it returns
    // was read from the file.
    Settings s;
    ASSERT_TRUE(s.open(db_));
    EXPECT_TRUE(s.hasKey("HEART"));
    EXPECT_EQ(s.getInt("HEART", 7), 0);
    EXPECT_TRUE(s.hasKey("TURN OFF MUSIC"));
    EXPECT_FALSE(s.getBool("TURN OFF MUSIC", true));
    EXPECT_EQ(s.getInt("HIGHSCORE"), -3);
    EXPECT_EQ(s.getString(awkward), awkward);
    EXPECT_FALSE(s.hasKey("gone"));
    // A removed key behaves like one never set: the caller's default comes back, not the old 5.
    EXPECT_EQ(s.getInt("gone", 9), 9);
    EXPECT_EQ(s.keysWithPrefix("H"), (std::vector<std::string>{"HEART", "HIGHSCORE"}));
    EXPECT_TRUE(s.keysWithPrefix("nothing").empty());
    // An empty prefix lists all keys. Four remain: HEART, TURN OFF MUSIC, HIGHSCORE and the
    // awkward one; "gone" was removed.
    EXPECT_EQ(s.keysWithPrefix("").size(), 4u);

    // Other databases in the same folder do not mix with it.
    Settings other;
    ASSERT_TRUE(other.open((dir_ / "services.db").string()));
    EXPECT_FALSE(other.hasKey("HEART"));
}

TEST_F(SettingsTest, EachWriteThatReachedTheFileIsHandedOnAndALostCopyWarnsOnce) {
    Settings s;
    ASSERT_TRUE(s.open(db_));
    std::vector<std::string> handed;
    s.setAfterCommit([&handed](const std::string& path) { handed.push_back(path); });
    s.setInt("HEART", 3);
    s.setBool("TURN OFF MUSIC", true);
    s.remove("HEART");
    // Two sets and one removal give three calls, each with the store's path, so a removal is
    // handed on like any other write.
    EXPECT_EQ(handed, std::vector<std::string>(3, db_));

    s.reportNotKept("the quota is used up");
    s.reportNotKept("the quota is used up");
    ASSERT_EQ(s.warnings().size(), 1u) << "a lost copy is told once";
    EXPECT_NE(s.warnings()[0].find("the quota is used up"), std::string::npos) << s.warnings()[0];
    EXPECT_TRUE(s.getBool("TURN OFF MUSIC")) << "the value itself is still there";
    s.setAfterCommit(nullptr);
    s.setInt("HEART", 4);
    // The count is still three after the fourth write, which shows that a null callback switches
    // the handing on off.
    EXPECT_EQ(handed.size(), 3u);

    // A store in memory only has no file to hand on.
    Settings memory;
    ASSERT_FALSE(memory.open(""));
    int calls = 0;
    memory.setAfterCommit([&calls](const std::string&) { ++calls; });
    // The write returns false because nothing reached a file, and for the same reason the callback
    // stays silent.
    EXPECT_FALSE(memory.setInt("HEART", 1));
    EXPECT_EQ(calls, 0);
}

TEST_F(SettingsTest, ValuesReadAcrossKinds) {
    Settings s;
    ASSERT_TRUE(s.open(db_));
    s.setBool("b", true);
    s.setInt("i", 2);
    s.setString("n", "41");
    s.setString("t", "true");
    s.setString("x", "not a number");
    EXPECT_EQ(s.getInt("b"), 1);
    EXPECT_TRUE(s.getBool("i"));
    EXPECT_EQ(s.getInt("n"), 41);
    EXPECT_TRUE(s.getBool("t"));
    // Text that doesn't parse as a number yields the caller's default, not zero.
    EXPECT_EQ(s.getInt("x", -1), -1);
    EXPECT_EQ(s.getString("i"), "2");
    EXPECT_EQ(s.getString("b"), "true");
}

TEST_F(SettingsTest, AProcessKilledDuringAWriteBurstLeavesOnlyCommittedValues) {
    std::int64_t committed = 0;
    for (const int progress : {1, 40, 7, 150, 3}) {
        // Killed as soon as the child reports enough of its own progress.
        std::optional<Settings> writer;
        // The writer is opened inside the callback, not before the call, so no SQLite connection
        // made here is carried into the child. Each step makes two separate writes, which leaves a
        // gap between them where the kill can land.
        const KilledBurst burst = killDuringSaves(
            committed, progress, [&] { return writer.emplace().open(db_); },
            [&](std::int64_t i) {
                return writer->setInt("counter", i) && writer->setString("text", std::to_string(i));
            });
        ASSERT_TRUE(burst.reachedProgress) << "the writer stopped early";
        ASSERT_TRUE(WIFSIGNALED(burst.status))
            << "the writer failed with status " << WEXITSTATUS(burst.status);
        const std::int64_t reported = burst.reported;

        Settings s;
        ASSERT_TRUE(s.open(db_));
        EXPECT_FALSE(s.isMemoryOnly());
        EXPECT_TRUE(s.warnings().empty());
        const std::int64_t counter = s.getInt("counter");
        // The counter may be ahead of the last report, because the kill can come after a write was
        // committed but before it was reported. It must never be behind.
        EXPECT_GE(counter, reported) << "a reported write was lost";
        const std::string text = s.getString("text");
        // "text" is written right after "counter": it is the same step or the one before.
        EXPECT_TRUE(text == std::to_string(counter) || text == std::to_string(counter - 1))
            << "counter " << counter << " text " << text;
        // Shows that the store left by the killed process still accepts writes, not just reads.
        ASSERT_TRUE(s.setInt("after", counter));
        // The next round goes on from the value found on disk, which may be higher than the
        // reported one.
        committed = counter;
    }
    EXPECT_TRUE(corruptCopies(dir_).empty());
}

TEST_F(SettingsTest, ADamagedFileIsMovedAsideAndAFreshStoreWorks) {
    const auto validStore = [&] {
        Settings s;
        s.open(db_);
        for (int i = 0; i < 200; ++i) s.setString("key" + std::to_string(i), std::string(100, 'v'));
    };
    // Four ways for a file to be unusable: no SQLite header at all, a header that ends after 18 of
    // its 100 bytes, a sound header with overwritten contents, and a healthy database whose
    // settings table has other columns. All must end in the same recovery.
    const std::pair<const char*, std::function<void()>> damages[] = {
        {"garbage",
         [&] { std::ofstream(db_, std::ios::binary) << std::string(5000, '\x5a') << "not a database"; }},
        {"cut header",
         [&] { std::ofstream(db_, std::ios::binary) << std::string("SQLite format 3\0\x10", 18); }},
        {"scribbled pages",
         [&] {
             validStore();
             std::fstream f(db_, std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites bytes 4104 to 12103 and leaves the first 4096 alone, so the file still
             // starts like a proper database and the damage lies deeper. The 200 values of 100
             // bytes make the file large enough for this.
             f.seekp(4096 + 8);
             f << std::string(8000, '\xa5');
         }},
        {"foreign table",
         [&] {
             sqlite3* raw = nullptr;
             sqlite3_open(db_.c_str(), &raw);
             sqlite3_exec(raw, "CREATE TABLE settings(a); INSERT INTO settings VALUES(1)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(raw);
         }},
    };
    std::size_t copies = 0;
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // The side files go as well, or SQLite could replay the previous round's log over the
        // bytes about to be damaged.
        fs::remove(db_);
        fs::remove(db_ + "-wal");
        fs::remove(db_ + "-shm");
        damage();
        const std::string damagedBytes = slurp(db_);

        Settings s;
        EXPECT_TRUE(s.open(db_));
        EXPECT_FALSE(s.isMemoryOnly());
        ASSERT_EQ(s.warnings().size(), 1u);
        EXPECT_NE(s.warnings()[0].find("moved to"), std::string::npos) << s.warnings()[0];
        EXPECT_FALSE(s.hasKey("key1"));

        const auto moved = corruptCopies(dir_);
        // Exactly one more file than before. An overwritten earlier copy would leave the count
        // unchanged, as would a failure to move the damaged file.
        ASSERT_EQ(moved.size(), ++copies);  // never over an earlier copy
        bool found = false;
        for (const auto& p : moved) {
            EXPECT_TRUE(isMovedName(p.filename().string()) || p.string().ends_with("-wal") ||
                        p.string().ends_with("-shm"))
                << p;
            // Copies from earlier rounds are still in the folder, so it is enough that one of them
            // equals this round's bytes.
            found |= slurp(p) == damagedBytes;
        }
        EXPECT_TRUE(found) << "the damaged bytes were not kept";

        ASSERT_TRUE(s.setInt("HEART", 2));
        s.close();
        // The second open must give no warning: the replacement is a sound store that keeps
        // values, not another one to be moved aside.
        Settings again;
        ASSERT_TRUE(again.open(db_));
        EXPECT_TRUE(again.warnings().empty());
        EXPECT_EQ(again.getInt("HEART"), 2);
        again.close();
        // Removes moved side files and counts again, so the next round's "one more" starts from
        // the main copies alone.
        for (const auto& p : corruptCopies(dir_))
            if (p.string().ends_with("-wal") || p.string().ends_with("-shm")) fs::remove(p);
        copies = corruptCopies(dir_).size();
    }
}

// Root ignores permission bits, so the child gives up root before it touches the store.
std::string becomeUnprivileged() {
    // An empty result means the process can go on, either because it was never root or because the
    // change worked.
    if (::geteuid() != 0) return {};
    // The group goes first, since after setuid the process would no longer have the right to
    // change it. The "SKIP" prefix is what the parent looks for to skip the test instead of
    // failing it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return "SKIP cannot drop root";
    return {};
}

TEST_F(SettingsTest, AReadOnlyLocationKeepsValuesInMemoryWithOneWarning) {
    {
        Settings s;
        ASSERT_TRUE(s.open(db_));
        s.setInt("HIGHSCORE", 120);
        s.setBool("TURN OFF MUSIC", true);
    }
    const fs::path fresh = dir_ / "fresh";
    fs::create_directories(fresh);
    // The folders are locked as well as the file, because SQLite creates its side files next to
    // the database. 0555 still allows listing and entering, so the stored values stay readable.
    fs::permissions(dir_, fs::perms(0555));
    fs::permissions(fresh, fs::perms(0555));
    fs::permissions(db_, fs::perms(0444));

    // Runs in a child because root, once given up, can't be regained, and the parent needs its
    // rights to restore the permissions afterwards.
    const std::string report = inChild([&] {
        if (std::string why = becomeUnprivileged(); !why.empty()) return why;
        ChildChecks c;
        engine::Log::setEcho(false);
        {
            Settings s;
            c.expect(!s.open((fresh / "settings.db").string()), "a fresh store in a read-only folder opened");
            c.expect(s.isMemoryOnly(), "fresh store is not memory-only");
            c.expect(!s.setInt("HEART", 4), "a write claimed to reach the disk");
            c.expect(s.getInt("HEART") == 4 && s.hasKey("HEART"), "value not kept in memory");
            s.setInt("HEART", 5);
            c.expect(s.getInt("HEART") == 5, "second value not kept");
            c.expect(s.warnings().size() == 1,
                     "fresh: expected one warning, got " + std::to_string(s.warnings().size()));
        }
        Settings s;
        c.expect(!s.open(db_), "a read-only file opened for writing");
        c.expect(s.getInt("HIGHSCORE") == 120 && s.getBool("TURN OFF MUSIC"),
                 "the values on disk were not read");
        c.expect(!s.setInt("HIGHSCORE", 999), "a write claimed to reach the disk");
        c.expect(s.getInt("HIGHSCORE") == 999, "the new value was not kept in memory");
        s.setBool("TURN OFF MUSIC", false);
        c.expect(s.warnings().size() == 1,
                 "existing: expected one warning, got " + std::to_string(s.warnings().size()));
        return c.report();
    });
    // Restored before the skip and the checks, so that whichever way the test ends, the store can
    // be opened again and the folder deleted.
    fs::permissions(dir_, fs::perms(0755));
    fs::permissions(db_, fs::perms(0644));
    if (report.starts_with("SKIP")) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");

    // The 999 lived only in the child's memory, so the file must still hold 120.
    Settings s;
    ASSERT_TRUE(s.open(db_));
    EXPECT_EQ(s.getInt("HIGHSCORE"), 120) << "the last good value on disk was lost";
    EXPECT_TRUE(s.getBool("TURN OFF MUSIC"));
    EXPECT_TRUE(corruptCopies(dir_).empty());
}

TEST_F(SettingsTest, AFullDiskKeepsValuesInMemoryAndTheLastGoodValuesSurvive) {
    {
        Settings s;
        ASSERT_TRUE(s.open(db_));
        s.setInt("HIGHSCORE", 120);
    }
    const std::string report = inChild([&] {
        ChildChecks c;
        engine::Log::setEcho(false);
        Settings s;
        // Opened before the limit is set, as the case under test is a disk that fills up while the
        // store is in use.
        c.expect(s.open(db_), "open failed");
        // From here on no file may grow: every write hits a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        // By default the signal for exceeding the limit ends the process; with it ignored, the
        // write fails with an error the store can handle. The limit covers regular files but not
        // pipes, so the child can still send its report.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        c.expect(!s.setInt("HIGHSCORE", 500), "a write claimed to reach a full disk");
        c.expect(s.getInt("HIGHSCORE") == 500, "the value was not kept in memory");
        c.expect(s.isMemoryOnly(), "not reported as memory-only");
        c.expect(!s.setInt("HEART", 2), "a second write claimed to reach a full disk");
        c.expect(s.getInt("HEART") == 2, "the second value was not kept in memory");
        c.expect(s.warnings().size() == 1,
                 "expected one warning, got " + std::to_string(s.warnings().size()));
        return c.report();
    });
    EXPECT_EQ(report, "");
    Settings s;
    ASSERT_TRUE(s.open(db_));
    EXPECT_TRUE(s.warnings().empty());
    // The parent reads the file after the child is gone: 120 is the last value that reached the
    // disk, and neither 500 nor HEART left a trace.
    EXPECT_EQ(s.getInt("HIGHSCORE"), 120);
    EXPECT_FALSE(s.hasKey("HEART"));
}

TEST_F(SettingsTest, AWriteBlockedByAnotherProcessIsKeptAndSavedLater) {
    Settings s;
    ASSERT_TRUE(s.open(db_));
    // Kept short so that each write against the held lock fails quickly instead of waiting for it.
    s.setBusyTimeout(20);

    StoreHeldElsewhere holder(db_);
    ASSERT_TRUE(holder.holding());

    EXPECT_FALSE(s.setInt("HEART", 3));
    EXPECT_EQ(s.getInt("HEART"), 3);
    EXPECT_TRUE(s.isMemoryOnly());
    EXPECT_FALSE(s.setInt("HEART", 4));
    EXPECT_FALSE(s.flush());
    // Two writes and one flush have failed by now, yet they add up to a single warning.
    ASSERT_EQ(s.warnings().size(), 1u);

    holder.release();

    // The first write that succeeds takes the waiting value along, so HEART needs no call of its
    // own. Reopening below then reads 4, the later of the two blocked values, and not 3.
    EXPECT_TRUE(s.setInt("HIGHSCORE", 10));
    EXPECT_FALSE(s.isMemoryOnly());
    s.close();
    ASSERT_TRUE(s.open(db_));
    EXPECT_EQ(s.getInt("HEART"), 4);
    EXPECT_EQ(s.getInt("HIGHSCORE"), 10);
}

TEST_F(SettingsTest, UnusableLocationsFallBackToMemory) {
    // Prepares two of the three bad paths: one whose parent is a regular file, and one that is
    // itself a folder. The third is the empty path.
    std::ofstream(dir_ / "a-file") << "x";
    fs::create_directories(dir_ / "a-folder.db");
    for (const std::string& path :
         {std::string(), (dir_ / "a-file" / "settings.db").string(), (dir_ / "a-folder.db").string()}) {
        SCOPED_TRACE(path);
        Settings s;
        EXPECT_FALSE(s.open(path));
        EXPECT_TRUE(s.isMemoryOnly());
        EXPECT_EQ(s.warnings().size(), 1u);
        EXPECT_FALSE(s.setInt("HEART", 1));
        EXPECT_EQ(s.getInt("HEART"), 1);
    }
    // A folder at the store's path is left where it is, not moved aside like a damaged file.
    EXPECT_TRUE(fs::is_directory(dir_ / "a-folder.db"));
}

}  // namespace

namespace {

// Keeps the order in which keysWithPrefix lists the keys, so comparing with a fixed list checks
// the order as well as the contents.
std::vector<std::pair<std::string, std::string>> recordsOf(const Settings& s, const std::string& prefix) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& key : s.keysWithPrefix(prefix)) out.emplace_back(key, s.getString(key));
    return out;
}

std::string recordKey(int n) {
    char digits[16];
    // Zero padding makes text order agree with number order: "r.000000000009" sorts before
    // "r.000000000010", while unpadded "r.9" would come after "r.10".
    std::snprintf(digits, sizeof digits, "%012d", n);
    return std::string("r.") + digits;
}

// Two handles on one file, as two copies of the game: each record gets the next number on
// disk, whichever handle writes it; only the newest are kept; a handle then lists the other's
// records too. Numbering goes on past records already stored, and keys under the prefix that
// are not numbered records are left alone.
TEST_F(SettingsTest, RecordsAreNumberedOnDiskAndOnlyTheNewestAreKept) {
    Settings a, b;
    ASSERT_TRUE(a.open(db_));
    ASSERT_TRUE(b.open(db_));
    EXPECT_TRUE(a.appendRecord("r.", "a0", 3));
    EXPECT_TRUE(b.appendRecord("r.", "b0", 3));
    EXPECT_TRUE(a.appendRecord("r.", "a1", 3));
    using Records = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(recordsOf(a, "r."),
              (Records{{recordKey(0), "a0"}, {recordKey(1), "b0"}, {recordKey(2), "a1"}}));
    EXPECT_TRUE(b.appendRecord("r.", "b1", 3));
    // The fourth record gets number 3, and with a limit of 3 the oldest, number 0, is dropped. The
    // numbers of the others don't shift.
    const Records newest = {{recordKey(1), "b0"}, {recordKey(2), "a1"}, {recordKey(3), "b1"}};
    EXPECT_EQ(recordsOf(b, "r."), newest);

    Settings c;
    ASSERT_TRUE(c.open(db_));
    EXPECT_EQ(recordsOf(c, "r."), newest);
    ASSERT_TRUE(c.setString(recordKey(41), "from before"));
    ASSERT_TRUE(c.setString("r.note", "not a record"));
    // The highest stored number is 41, so this record becomes 42. A limit of 2 keeps just those
    // two and drops 1, 2 and 3; "r.note" isn't counted and stays.
    EXPECT_TRUE(c.appendRecord("r.", "c0", 2));
    EXPECT_EQ(recordsOf(c, "r."),
              (Records{{recordKey(41), "from before"}, {recordKey(42), "c0"}, {"r.note", "not a record"}}));
    EXPECT_FALSE(c.hasKey(recordKey(3)));
}

// A record written while another process holds the store is listed at once and numbered when
// it reaches the disk, after what the other copy wrote in the meantime; a store kept in
// memory numbers and keeps its records the same way.
TEST_F(SettingsTest, ARecordThatWaitsIsNumberedWhenItReachesTheDisk) {
    Settings s;
    ASSERT_TRUE(s.open(db_));
    s.setBusyTimeout(20);
    StoreHeldElsewhere holder(db_);
    ASSERT_TRUE(holder.holding());
    EXPECT_FALSE(s.appendRecord("r.", "waited", 10));
    // Number 0 is provisional, given while the disk can't be reached.
    EXPECT_EQ(s.keysWithPrefix("r."), std::vector<std::string>{recordKey(0)});
    EXPECT_TRUE(s.isMemoryOnly());

    holder.release();

    Settings other;
    ASSERT_TRUE(other.open(db_));
    ASSERT_TRUE(other.appendRecord("r.", "meanwhile", 10));
    // The other handle took number 0 in the meantime, so the waiting record is stored as 1 and
    // overwrites nothing.
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(s.isMemoryOnly());
    using Records = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(recordsOf(s, "r."), (Records{{recordKey(0), "meanwhile"}, {recordKey(1), "waited"}}));

    Settings memory;
    memory.open("");
    for (const char* text : {"m0", "m1", "m2"}) EXPECT_FALSE(memory.appendRecord("r.", text, 2));
    // The three records were numbered 0, 1 and 2; the limit of 2 removed "m0".
    EXPECT_EQ(recordsOf(memory, "r."), (Records{{recordKey(1), "m1"}, {recordKey(2), "m2"}}));
}

// A fresh store reaches the disk in one sync of its file, not one at each step of its set-up;
// from then on each value saved has reached the disk (its log, and the folder the first time)
// when its call returns, a value saved again unchanged costs nothing, and opening a store that
// exists syncs nothing.
TEST_F(SettingsTest, AFreshStoreIsSyncedOnceAndEverySavedValueBeforeItsCallReturns) {
    {
        Settings s;
        // Declared after the store, so it is destroyed first and syncs made while the store closes
        // are not recorded.
        SyncLog log;
        ASSERT_TRUE(s.open(db_));
        EXPECT_EQ(log.files, std::vector<std::string>{"settings.db"});
        log.files.clear();
        ASSERT_TRUE(s.setInt("HIGHSCORE", 42));
        for (const std::string& file : {std::string("settings.db-wal"), dir_.filename().string()})
            EXPECT_NE(std::find(log.files.begin(), log.files.end(), file), log.files.end())
                << file << " was not synced before setInt returned";
        log.files.clear();
        // Saving the same 42 again still returns true, though nothing has to be written.
        ASSERT_TRUE(s.setInt("HIGHSCORE", 42));
        EXPECT_TRUE(log.files.empty());
    }
    EXPECT_EQ(journalModeOf(db_), "wal");
    Settings s;
    SyncLog log;
    ASSERT_TRUE(s.open(db_));
    EXPECT_TRUE(log.files.empty());
    EXPECT_EQ(s.getInt("HIGHSCORE"), 42);
}

}  // namespace

// Defined with C linkage outside the unnamed namespace, so that calls to fdatasync, SQLite's
// included, resolve to this one. It notes the file and then passes the call on, so data is still
// synced and the caller gets the real result.
extern "C" int fdatasync(int fd) {
    noteSync(fd);
    static const SyncCall next = nextSyncCall("fdatasync");
    return next ? next(fd) : -1;
}

extern "C" int fsync(int fd) {
    noteSync(fd);
    // Looked up once, at the first call. If no further definition is found, the call returns -1,
    // so the caller sees a failed sync and not a false success.
    static const SyncCall next = nextSyncCall("fsync");
    return next ? next(fd) : -1;
}
