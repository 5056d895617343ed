// The boards as the storage keeps them: best values raised only upwards, fewest misses only
// from runs that reached the final screen, ties to whoever got there first, ranks around a
// player, a run stored once, achievements as a set; and the same file opened again.

#include <gtest/gtest.h>

#include "ServerFixture.h"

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
