// The boards as the storage keeps them: best values raised only upwards, fewest misses only
// from runs that reached the final screen, ties to whoever got there first, ranks around a
// player, a run stored once, achievements as a set; and the same file opened again.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ServerFixture.h"
#include "ServiceProcesses.h"

using namespace servertest;

namespace {

RunOutcome outcome(std::int64_t score, std::int64_t perfect, std::int64_t good, std::int64_t miss,
                   bool finished, std::vector<int> achievements = {}) {
    RunOutcome o;
    o.values[0] = score;
    o.values[1] = perfect;
    o.values[2] = good;
    o.values[3] = miss;
    o.finished = finished;
    o.achievements = std::move(achievements);
    return o;
}

void addRun(Storage& s, const std::string& id, const std::string& player, int mode, const RunOutcome& o) {
    RunRecord r;
    r.id = id;
    r.player = player;
    r.mode = mode;
    r.body = "{}";
    ASSERT_FALSE(s.insertRun(r));
    s.verifyRun(id, o);
}

std::vector<std::string> players(const std::vector<BoardEntry>& entries) {
    std::vector<std::string> out;
    for (const BoardEntry& e : entries) out.push_back(e.player + "=" + std::to_string(e.value));
    return out;
}

}  // namespace

TEST(StorageTest, BoardsRankBestValuesAndFewestMissesOnlyFromFinishedRuns) {
    const fs::path dir = scratchDir("storage-boards");
    SqliteStorage s((dir / "db").string());
    for (const char* p : {"a", "b", "c"}) ASSERT_TRUE(s.createPlayer({p, std::string("h") + p, p}));
    EXPECT_FALSE(s.createPlayer({"a", "x", "again"}));

    addRun(s, "a1", "a", 2, outcome(900, 40, 5, 2, true));
    addRun(s, "b1", "b", 2, outcome(1200, 30, 9, 0, false));  // no misses, but never finished
    addRun(s, "c1", "c", 1, outcome(1000, 50, 1, 4, true));
    addRun(s, "a2", "a", 2, outcome(500, 10, 1, 9, true));  // worse: changes none of a's bests

    EXPECT_EQ(players(s.top(0, 2, 10)), (std::vector<std::string>{"b=1200", "a=900"}));
    EXPECT_EQ(players(s.top(0, kModeAll, 10)), (std::vector<std::string>{"b=1200", "c=1000", "a=900"}));
    EXPECT_EQ(players(s.top(1, kModeAll, 2)), (std::vector<std::string>{"c=50", "a=40"}));
    EXPECT_EQ(players(s.top(3, kModeAll, 10)), (std::vector<std::string>{"a=2", "c=4"}));
    EXPECT_EQ(players(s.top(3, 0, 10)), std::vector<std::string>{});
    const auto top = s.top(0, kModeAll, 10);
    EXPECT_EQ(top[1].rank, 2);
    EXPECT_EQ(top[1].name, "c");
}

TEST(StorageTest, EqualValuesRankByWhoGotThereFirstAndAroundCentresOnThePlayer) {
    const fs::path dir = scratchDir("storage-around");
    SqliteStorage s((dir / "db").string());
    std::vector<SeedEntry> seed;
    for (int i = 0; i < 50; ++i) seed.push_back({"p" + std::to_string(i), "n", 0, 0, 1000 - i * 10});
    s.seed(seed);
    ASSERT_TRUE(s.createPlayer({"late", "h", "late"}));
    addRun(s, "late1", "late", 0, outcome(800, 0, 0, 0, false));  // ties p20, who was there first

    const auto around = s.around(0, 0, "late", 5);
    ASSERT_EQ(around.size(), 5u);
    EXPECT_EQ(players(around),
              (std::vector<std::string>{"p19=810", "p20=800", "late=800", "p21=790", "p22=780"}));
    EXPECT_EQ(around[0].rank, 20);
    EXPECT_EQ(around[2].rank, 22);
    // At the top the window cannot centre; at the bottom it runs short.
    EXPECT_EQ(s.around(0, 0, "p0", 5).front().rank, 1);
    const auto last = s.around(0, 0, "p49", 5);
    EXPECT_EQ(last.back().player, "p49");
    EXPECT_EQ(last.back().rank, 51);
    EXPECT_TRUE(s.around(0, 0, "nobody", 5).empty());
}

TEST(StorageTest, ARunIsStoredOnceAndDecidedOnce) {
    const fs::path dir = scratchDir("storage-runs");
    SqliteStorage s((dir / "db").string());
    ASSERT_TRUE(s.createPlayer({"a", "h", "a"}));
    RunRecord r{"r1", "a", 2, "queued", "", "{\"x\":1}"};
    EXPECT_FALSE(s.insertRun(r));
    RunRecord again = r;
    again.body = "{\"other\":2}";
    const auto existing = s.insertRun(again);
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->body, "{\"x\":1}");
    EXPECT_EQ(s.queuedRuns(10).size(), 1u);

    s.refuseRun("r1", "score 5 claimed, 4 replayed");
    s.verifyRun("r1", outcome(5, 0, 0, 0, true, {0}));  // decided already: no effect
    EXPECT_EQ(s.run("r1")->status, "refused");
    EXPECT_EQ(s.run("r1")->reason, "score 5 claimed, 4 replayed");
    EXPECT_TRUE(s.top(0, kModeAll, 10).empty());
    EXPECT_TRUE(s.achievements("a").empty());
    EXPECT_TRUE(s.queuedRuns(10).empty());
}

TEST(StorageTest, AchievementsAccumulateAndEverythingSurvivesReopening) {
    const fs::path dir = scratchDir("storage-reopen");
    {
        SqliteStorage s((dir / "db").string());
        ASSERT_TRUE(s.createPlayer({"a", "hash-a", "Ünïcode ✓ <b>"}));
        addRun(s, "r1", "a", 2, outcome(10, 1, 0, 0, true, {0, 2, 4}));
        addRun(s, "r2", "a", 1, outcome(5, 1, 0, 0, false, {4}));
        RunRecord queued{"r3", "a", 0, "queued", "", "{}"};
        s.insertRun(queued);
    }
    SqliteStorage s((dir / "db").string());
    EXPECT_EQ(s.achievements("a"), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(s.playerByTokenHash("hash-a")->name, "Ünïcode ✓ <b>");
    EXPECT_EQ(s.queuedRuns(10).size(), 1u);
    EXPECT_EQ(s.top(0, kModeAll, 1).at(0).value, 10);
}

TEST(StorageTest, RanksAroundAPlayerMatchTheirPlaceOnTheWholeBoard) {
    // Many equal values and values raised later: the counted bands must agree with the order.
    const fs::path dir = scratchDir("storage-ranks");
    SqliteStorage s((dir / "db").string());
    std::vector<SeedEntry> seed;
    for (int i = 0; i < 300; ++i)
        seed.push_back({"p" + std::to_string(i), "n", 1, i % 2 ? 0 : 3, (i * 7919) % 97});
    s.seed(seed);
    std::vector<SeedEntry> raised;
    for (int i = 0; i < 300; i += 7)
        raised.push_back({"p" + std::to_string(i), "n", 1, i % 2 ? 0 : 3, i % 2 ? 150 : 0});
    s.seed(raised);
    for (int board : {0, 3}) {
        const auto all = s.top(board, 1, 300);
        ASSERT_EQ(all.size(), 150u);
        for (std::size_t i = 0; i < all.size(); i += 11) {
            const auto mine = s.around(board, 1, all[i].player, 1);
            ASSERT_EQ(mine.size(), 1u);
            EXPECT_EQ(mine[0].player, all[i].player);
            EXPECT_EQ(mine[0].rank, static_cast<std::int64_t>(i + 1))
                << all[i].player << " on board " << board;
        }
    }
}

namespace {

/// The same storage tests on SQLite and on a PostgreSQL cluster made for the test.
class StorageBackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string url = "sqlite:" + (scratchDir("storage-" + GetParam()) / "db").string();
        if (GetParam() == "postgresql") {
            cluster_ = std::make_unique<PostgresCluster>();
            if (cluster_->url().empty()) {
                if (cluster_->why().find("not installed") != std::string::npos)
                    GTEST_SKIP() << cluster_->why();
                FAIL() << "no PostgreSQL cluster: " << cluster_->why();
            }
            url = cluster_->url();
        }
        storage_ = Storage::open(url);
    }

    std::unique_ptr<PostgresCluster> cluster_;
    std::unique_ptr<Storage> storage_;
};

constexpr std::int64_t kSecond = 1000000;

}  // namespace

TEST_P(StorageBackendTest, ARateBucketHoldsItsBurstAndRefillsAtItsRate) {
    Storage& s = *storage_;
    const std::int64_t t0 = 1'800'000'000 * kSecond;
    double retry = 0;
    // Bursts of 5, refilled at 6 a minute (one every 10 s).
    const auto take = [&](const std::string& key, std::int64_t at) {
        return s.takeToken(key, 0.1, 5, at, retry);
    };
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(take("a", t0)) << i;
    EXPECT_FALSE(take("a", t0));
    EXPECT_NEAR(retry, 10.0, 0.01);
    EXPECT_TRUE(take("b", t0)) << "another key has its own bucket";
    EXPECT_FALSE(take("a", t0 + 9 * kSecond));
    EXPECT_NEAR(retry, 1.0, 0.01);
    EXPECT_TRUE(take("a", t0 + 10 * kSecond));
    EXPECT_FALSE(take("a", t0 + 10 * kSecond));
    // A server whose clock is behind gets nothing back for it.
    EXPECT_FALSE(take("a", t0));
    // Left alone for an hour the bucket is full again, and holds no more than its burst.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(take("a", t0 + 3600 * kSecond)) << i;
    EXPECT_FALSE(take("a", t0 + 3600 * kSecond));

    // Forgetting buckets untouched since a time fills them, and only those under the prefix.
    for (int i = 0; i < 5; ++i) take("b-later", t0);
    s.forgetTokens("a", t0 + 3601 * kSecond);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(take("a", t0 + 3600 * kSecond)) << i;
    EXPECT_FALSE(take("b-later", t0)) << "a bucket under another prefix is kept";
}

TEST_P(StorageBackendTest, ABulkSeedRanksAsRunsWouldAcrossItsBatches) {
    Storage& s = *storage_;
    // More entries than one statement takes, players listed twice in one seed (the better
    // value counts), and values raised by a second seed and by a verified run.
    std::vector<SeedEntry> seed;
    for (int i = 0; i < 1300; ++i)
        seed.push_back({"p" + std::to_string(i), "n", 1, i % 2 ? 0 : 3, (i * 7919) % 97});
    for (int i = 0; i < 1300; i += 5) seed.push_back({"p" + std::to_string(i), "n", 1, i % 2 ? 0 : 3, 50});
    const std::string name = "Ünï \"q\" \\ {a,b} 'x'";
    seed[1].name = name;
    s.seed(seed);
    EXPECT_EQ(s.top(0, 1, 1).at(0).value, 96);
    std::vector<SeedEntry> raised;
    for (int i = 0; i < 1300; i += 7)
        raised.push_back({"p" + std::to_string(i), "n", 1, i % 2 ? 0 : 3, i % 2 ? 150 : 0});
    s.seed(raised);
    RunRecord run{"r1", "p2", 1, "queued", "", "{}"};
    ASSERT_FALSE(s.insertRun(run));
    RunOutcome o;
    o.values[0] = 120;
    o.values[3] = 0;
    o.finished = true;
    s.verifyRun("r1", o);

    for (int board : {0, 3}) {
        const auto all = s.top(board, 1, 100);
        ASSERT_EQ(all.size(), 100u);
        std::vector<BoardEntry> whole;
        for (const BoardEntry& e : all) whole.push_back(e);
        // The rest of the board, through the ranks around its last entry, page by page.
        while (whole.size() < 651) {
            const auto page = s.around(board, 1, whole.back().player, 99);
            ASSERT_FALSE(page.empty());
            const auto mine = std::find_if(page.begin(), page.end(), [&](const BoardEntry& e) {
                return e.player == whole.back().player;
            });
            ASSERT_NE(mine, page.end());
            ASSERT_EQ(mine->rank, whole.back().rank) << whole.back().player << " on board " << board;
            if (mine + 1 == page.end()) break;
            whole.insert(whole.end(), mine + 1, page.end());
        }
        ASSERT_EQ(whole.size(), board == 0 ? 651u : 650u) << "every player once, p2 on both";
        for (std::size_t i = 1; i < whole.size(); ++i) {
            EXPECT_EQ(whole[i].rank, static_cast<std::int64_t>(i + 1));
            // Highest first, or fewest misses first.
            EXPECT_TRUE(board == 0 ? whole[i - 1].value >= whole[i].value
                                   : whole[i - 1].value <= whole[i].value)
                << i;
        }
        for (std::size_t i = 0; i < whole.size(); i += 37) {
            const auto mine = s.around(board, 1, whole[i].player, 1);
            ASSERT_EQ(mine.size(), 1u);
            EXPECT_EQ(mine[0].rank, whole[i].rank) << whole[i].player << " on board " << board;
        }
    }
    EXPECT_EQ(s.around(0, 1, "p0", 1).size(), 0u) << "p0 is only on fewest misses";
    EXPECT_EQ(s.around(3, 1, "p0", 1).at(0).value, 0);
    EXPECT_EQ(s.around(0, 1, "p5", 1).at(0).value, 50);
    EXPECT_EQ(s.around(0, 1, "p7", 1).at(0).value, 150);
    EXPECT_EQ(s.around(0, 1, "p2", 1).at(0).value, 120);
    EXPECT_EQ(s.around(0, 1, "p1", 1).at(0).value, 7919 % 97);
    EXPECT_EQ(s.around(0, 1, "p1", 1).at(0).name, name) << "stored as it was given";
}

INSTANTIATE_TEST_SUITE_P(Databases, StorageBackendTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& database) { return database.param; });

TEST_P(StorageBackendTest, AWaitForAVerdictEndsWithTheVerdictOrAtItsTime) {
    Storage& s = *storage_;
    ASSERT_TRUE(s.createPlayer({"a", "h", "a"}));
    for (const char* id : {"r1", "r2", "r3"}) {
        RunRecord r{id, "a", 2, "queued", "", "{}"};
        ASSERT_FALSE(s.insertRun(r));
    }
    const auto never = std::chrono::steady_clock::now() + std::chrono::hours(1);
    // Woken by the verdict itself: with an hour to wait and an hour between looks, only the
    // verdict ends these waits.
    std::optional<RunRecord> verified, refused;
    std::thread first([&] { verified = s.awaitDecided("r1", never, std::chrono::hours(1)); });
    std::thread second([&] { refused = s.awaitDecided("r2", never, std::chrono::hours(1)); });
    RunOutcome o;
    o.values[0] = 10;
    s.verifyRun("r1", o);
    s.refuseRun("r2", "score 5 claimed, 4 replayed");
    first.join();
    second.join();
    ASSERT_TRUE(verified && refused);
    EXPECT_EQ(verified->status, "verified");
    EXPECT_EQ(refused->reason, "score 5 claimed, 4 replayed");
    // A run already decided, one still queued when the time is up, and no such run.
    EXPECT_EQ(s.awaitDecided("r1", never, std::chrono::hours(1))->status, "verified");
    EXPECT_EQ(s.awaitDecided("r3", std::chrono::steady_clock::now(), std::chrono::hours(1))->status,
              "queued");
    EXPECT_FALSE(s.awaitDecided("nothing", never, std::chrono::hours(1)));
}
