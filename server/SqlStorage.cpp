/*
 * Turns the storage operations into SQL, run through the transaction, read or bookkeeping hook a
 * database class supplies. A run enters as queued and gets its verdict from verifyRun or
 * refuseRun; a verified one raises the player's rows in bests. board_bands counts players per
 * group of 16 neighbouring sort keys, which lets around find a rank without counting a whole
 * board, so whatever changes a sort key must correct the bands in the same transaction. Verdicts
 * are announced after the commit to threads waiting in awaitDecided. migrate has to run first, as
 * the other methods expect its tables.
 */
#include "SqlStorage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "Schema.h"

namespace {

std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// SqlSession hands NULL over as empty text, so MAX or SUM over no rows counts as 0 here.
std::int64_t number(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
}

/// Fewest misses ranks lowest first; every other board ranks highest first.
std::int64_t sortKey(int board, std::int64_t value) {
    // A score of 100 gets key -100 and 120 gets -120, so ascending key order puts the better value
    // first on every board.
    return board == 3 ? value : -value;
}

// Lifts keys to zero or more before the division, so that it rounds down for negative keys too;
// this holds from -2^40 upward. Changing this or kBandWidth makes counts already stored in
// board_bands disagree with bandOf.
constexpr std::int64_t kBandOffset = std::int64_t{1} << 40;
constexpr std::int64_t kBandWidth = 16;

std::int64_t bandOf(std::int64_t sortKey) {
    // Key -100 gives (1099511627776 - 100) / 16 = 68719476729, the band of keys -112 to -97. seed
    // repeats this formula in SQL and around inverts it, so the three must change together.
    return (sortKey + kBandOffset) / kBandWidth;
}

void addToBand(SqlSession& s, std::int64_t board, std::int64_t mode, std::int64_t band, std::int64_t delta) {
    s.query(
        "INSERT INTO board_bands (board, mode, band, players) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (board, mode, band) DO UPDATE SET players = board_bands.players + excluded.players",
        {board, mode, band, delta});
}

/// Raises the player's best on a board when value beats it, keeping the bands' counts.
void raiseBest(SqlSession& s, std::int64_t board, std::int64_t mode, const std::string& player,
               std::int64_t value, std::int64_t at) {
    const std::int64_t key = sortKey(static_cast<int>(board), value);
    const auto old = s.query("SELECT sort_key FROM bests WHERE board = $1 AND mode = $2 AND player = $3",
                             {board, mode, player});
    if (!old.empty()) {
        const std::int64_t was = number(old[0][0]);
        // An equal value stops here too, so the earlier run keeps its time and its place among
        // ties.
        if (key >= was) return;
        s.query(
            "UPDATE bests SET value = $1, sort_key = $2, at = $3 WHERE board = $4 AND mode = $5 AND player = "
            "$6",
            {value, key, at, board, mode, player});
        // Going from 100 to 105 moves the key to -105, still in the band -112 to -97, so the
        // counts stand. Going to 120 gives -120, in the band -128 to -113: the player is taken out
        // of the old band here and added to the new one below.
        if (bandOf(was) == bandOf(key)) return;
        addToBand(s, board, mode, bandOf(was), -1);
    } else {
        s.query(
            "INSERT INTO bests (board, mode, player, value, sort_key, at) VALUES ($1, $2, $3, $4, $5, $6)",
            {board, mode, player, value, key, at});
    }
    addToBand(s, board, mode, bandOf(key), 1);
}

// runFrom reads these columns by position, so the two must keep the same order.
constexpr const char* kRunColumns = "SELECT id, player, mode, status, reason, body FROM runs ";

RunRecord runFrom(const SqlRow& row) {
    RunRecord r;
    r.id = row[0];
    r.player = row[1];
    r.mode = static_cast<int>(number(row[2]));
    r.status = row[3];
    r.reason = row[4];
    r.body = row[5];
    return r;
}

std::vector<BoardEntry> entriesFrom(const std::vector<SqlRow>& rows, std::int64_t firstRank) {
    std::vector<BoardEntry> out;
    for (const SqlRow& row : rows) out.push_back({firstRank++, row[0], row[1], number(row[2])});
    return out;
}

}  // namespace

// The version is the number of steps applied, so new steps go at the end and applied ones must not
// move. With version 2 stored and five steps known, indexes 2, 3 and 4 run and versions 3, 4 and 5
// are recorded. One transaction holds it all, so a failing step leaves the old version in place.
void SqlStorage::migrate() {
    transaction([this](SqlSession& s) {
        // Taken before the version is read; otherwise two servers could read the same version and
        // both run the same steps.
        lockForMigration(s);
        s.query("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const auto rows = s.query("SELECT MAX(version) FROM schema_version");
        const std::int64_t have = rows.empty() ? 0 : number(rows[0][0]);
        const auto& steps = Schema::migrations();
        if (have > static_cast<std::int64_t>(steps.size()))
            throw std::runtime_error("the database's schema (version " + std::to_string(have) +
                                     ") is newer than this server's");
        for (std::size_t v = static_cast<std::size_t>(have); v < steps.size(); ++v) {
            for (const std::string& sql : steps[v]) s.query(sql);
            s.query("INSERT INTO schema_version (version) VALUES ($1)", {static_cast<std::int64_t>(v + 1)});
        }
    });
}

bool SqlStorage::createPlayer(const PlayerRecord& player) {
    bool made = false;
    transaction([&](SqlSession& s) {
        s.query(
            "INSERT INTO players (id, token_hash, name, created) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (id) DO NOTHING",
            {player.id, player.tokenHash, player.name, nowMicros()});
        // The count belongs to the latest statement, so it is read before any other runs. It is 0
        // when the id was taken, and the existing player stays as it was.
        made = s.changes() == 1;
    });
    return made;
}

std::optional<PlayerRecord> SqlStorage::player(const std::string& id) {
    std::optional<PlayerRecord> out;
    read([&](SqlSession& s) {
        const auto rows = s.query("SELECT id, token_hash, name FROM players WHERE id = $1", {id});
        if (!rows.empty()) out = PlayerRecord{rows[0][0], rows[0][1], rows[0][2]};
    });
    return out;
}

std::optional<PlayerRecord> SqlStorage::playerByTokenHash(const std::string& hash) {
    std::optional<PlayerRecord> out;
    read([&](SqlSession& s) {
        const auto rows = s.query("SELECT id, token_hash, name FROM players WHERE token_hash = $1", {hash});
        if (!rows.empty()) out = PlayerRecord{rows[0][0], rows[0][1], rows[0][2]};
    });
    return out;
}

bool SqlStorage::setName(const std::string& id, const std::string& name) {
    bool changed = false;
    transaction([&](SqlSession& s) {
        s.query("UPDATE players SET name = $1 WHERE id = $2", {name, id});
        changed = s.changes() == 1;
    });
    return changed;
}

// Returns nothing when the run was stored, and the stored run when its id was already there, so
// sending a run twice neither queues it again nor resets a verdict. The argument's status and
// reason are ignored. seq takes the clock in microseconds, which gives queuedRuns its order.
std::optional<RunRecord> SqlStorage::insertRun(const RunRecord& run) {
    std::optional<RunRecord> existing;
    transaction([&](SqlSession& s) {
        s.query(
            "INSERT INTO runs (id, player, mode, status, reason, body, seq) "
            "VALUES ($1, $2, $3, 'queued', '', $4, $5) ON CONFLICT (id) DO NOTHING",
            {run.id, run.player, static_cast<std::int64_t>(run.mode), run.body, nowMicros()});
        if (s.changes() == 1) return;
        const auto rows = s.query(std::string(kRunColumns) + "WHERE id = $1", {run.id});
        if (!rows.empty()) existing = runFrom(rows[0]);
    });
    return existing;
}

std::optional<RunRecord> SqlStorage::run(const std::string& id) {
    std::optional<RunRecord> out;
    read([&](SqlSession& s) {
        const auto rows = s.query(std::string(kRunColumns) + "WHERE id = $1", {id});
        if (!rows.empty()) out = runFrom(rows[0]);
    });
    return out;
}

// Reading does not claim the runs: they stay queued until a verdict is stored, so a second call
// can return the same ones.
std::vector<RunRecord> SqlStorage::queuedRuns(std::size_t limit) {
    std::vector<RunRecord> out;
    read([&](SqlSession& s) {
        for (const SqlRow& row :
             s.query(std::string(kRunColumns) + "WHERE status = 'queued' ORDER BY seq LIMIT $1",
                     {static_cast<std::int64_t>(limit)}))
            out.push_back(runFrom(row));
    });
    return out;
}

void SqlStorage::verifyRun(const std::string& id, const RunOutcome& outcome) {
    transaction([&](SqlSession& s) {
        const auto rows = s.query("SELECT player, mode FROM runs WHERE id = $1 AND status = 'queued'", {id});
        // An unknown run, or one that already has a verdict, stops here, so verifying it again
        // changes nothing.
        if (rows.empty()) return;
        const std::string player = rows[0][0];
        const std::int64_t mode = number(rows[0][1]);
        // One player's runs are raised one at a time, also across servers.
        lockPlayer(s, player);
        // The body is emptied with the verdict, so a later lookup finds the status but no longer
        // the run itself.
        s.query("UPDATE runs SET status = 'verified', reason = '', body = '' WHERE id = $1", {id});
        const std::int64_t at = nowMicros();
        for (int board = 0; board < kBoardCount; ++board) {
            // Doing nothing would win fewest misses: only a run that reached the final screen
            // counts there.
            if (board == 3 && !outcome.finished) continue;
            const std::int64_t value = outcome.values[board];
            for (std::int64_t m : {mode, static_cast<std::int64_t>(kModeAll)})
                raiseBest(s, board, m, player, value, at);
        }
        for (int index : outcome.achievements)
            s.query(
                "INSERT INTO achievements (player, idx) VALUES ($1, $2) ON CONFLICT (player, idx) DO NOTHING",
                {player, static_cast<std::int64_t>(index)});
    });
    // Comes after the commit because a woken waiter reads the run again, and before it would still
    // find the run queued.
    announce(id);
}

void SqlStorage::refuseRun(const std::string& id, const std::string& reason) {
    transaction([&](SqlSession& s) {
        s.query(
            "UPDATE runs SET status = 'refused', reason = $1, body = '' WHERE id = $2 AND status = 'queued'",
            {reason, id});
    });
    announce(id);
}

void SqlStorage::announce(const std::string& id) {
    std::lock_guard lock(waitMutex_);
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) return;
    // Set under waitMutex_, so a thread between its look at the database and its wait still finds
    // the flag. Waiters on different ids share decided_, so all are woken and each checks its own
    // id.
    found->second.decided = true;
    decided_.notify_all();
}

// Returns the run once it has a verdict, nothing if it does not exist, and the still queued run
// when until has passed. announce reaches only this process, so a verdict stored by another server
// is found by reading again: with 10 seconds to go and a recheck of 1 second, about once a second.
std::optional<RunRecord> SqlStorage::awaitDecided(const std::string& id,
                                                  std::chrono::steady_clock::time_point until,
                                                  std::chrono::milliseconds recheck) {
    // Watching before looking: a verdict recorded between the look and the wait still wakes it.
    {
        std::lock_guard lock(waitMutex_);
        ++waiting_[id].waiters;
    }
    // Drops this thread's watch on every way out, exceptions included; the last of several waiters
    // on one id erases the entry. The destructor takes waitMutex_ itself, so the lock in the loop
    // must be gone by then, which its inner scope ensures.
    struct Unwatch {
        SqlStorage& self;
        const std::string& id;
        ~Unwatch() {
            std::lock_guard lock(self.waitMutex_);
            const auto found = self.waiting_.find(id);
            if (found != self.waiting_.end() && --found->second.waiters == 0) self.waiting_.erase(found);
        }
    } unwatch{*this, id};
    for (;;) {
        std::optional<RunRecord> now = run(id);
        if (!now || now->status != "queued") return now;
        std::unique_lock lock(waitMutex_);
        const auto next = std::min(until, std::chrono::steady_clock::now() + recheck);
        if (!decided_.wait_until(lock, next, [&] { return waiting_[id].decided; }) &&
            std::chrono::steady_clock::now() >= until) {
            // Released first, so the last database read does not hold up announce or other
            // waiters.
            lock.unlock();
            return run(id);
        }
    }
}

std::vector<BoardEntry> SqlStorage::top(int board, int mode, std::size_t limit) {
    std::vector<BoardEntry> out;
    read([&](SqlSession& s) {
        // around must use this same tie order, earlier time and then player id, or the two would
        // rank a player differently.
        out = entriesFrom(
            s.query("SELECT b.player, p.name, b.value FROM bests b JOIN players p ON p.id = b.player "
                    "WHERE b.board = $1 AND b.mode = $2 ORDER BY b.sort_key, b.at, b.player LIMIT $3",
                    {static_cast<std::int64_t>(board), static_cast<std::int64_t>(mode),
                     static_cast<std::int64_t>(limit)}),
            1);
    });
    return out;
}

std::vector<BoardEntry> SqlStorage::around(int board, int mode, const std::string& player,
                                           std::size_t limit) {
    std::vector<BoardEntry> out;
    // limit is unsigned, so limit - 1 further down would wrap round at 0.
    if (limit == 0) return out;
    read([&](SqlSession& s) {
        const std::int64_t b = board, m = mode;
        const auto mine = s.query(
            "SELECT sort_key, at FROM bests WHERE board = $1 AND mode = $2 AND player = $3", {b, m, player});
        if (mine.empty()) return;
        const std::int64_t key = number(mine[0][0]), at = number(mine[0][1]);
        // Everyone in the bands above, then those ahead inside the player's own band.
        const std::int64_t band = bandOf(key);
        const auto above =
            s.query("SELECT SUM(players) FROM board_bands WHERE board = $1 AND mode = $2 AND band < $3",
                    {b, m, band});
        // The third bound is the band's lowest key: for key -100 it is -112, so the count covers
        // just the rows from there to the player's own.
        const auto inBand = s.query(
            "SELECT COUNT(*) FROM bests WHERE board = $1 AND mode = $2 AND sort_key >= $3 AND "
            "(sort_key, at, player) < ($4, $5, $6)",
            {b, m, band * kBandWidth - kBandOffset, key, at, player});
        // With 40 players in better bands and 3 ahead in the player's own, the rank is 44.
        const std::int64_t rank = 1 + number(above[0][0]) + number(inBand[0][0]);
        // Limit 5 asks for 2 ahead and leaves 3 for the player and those below. At rank 1 nobody
        // is ahead, so all 5 go to the second query; near the bottom the list comes out shorter.
        const auto before = static_cast<std::int64_t>((limit - 1) / 2);
        auto ahead = s.query(
            "SELECT b.player, p.name, b.value FROM bests b JOIN players p ON p.id = b.player "
            "WHERE b.board = $1 AND b.mode = $2 AND (b.sort_key, b.at, b.player) < ($3, $4, $5) "
            "ORDER BY b.sort_key DESC, b.at DESC, b.player DESC LIMIT $6",
            {b, m, key, at, player, before});
        // The query runs in descending order to get the closest players rather than the top of the
        // board, so its rows need turning round.
        std::reverse(ahead.begin(), ahead.end());
        const auto aheadCount = static_cast<std::int64_t>(ahead.size());
        const auto below = s.query(
            "SELECT b.player, p.name, b.value FROM bests b JOIN players p ON p.id = b.player "
            "WHERE b.board = $1 AND b.mode = $2 AND (b.sort_key, b.at, b.player) >= ($3, $4, $5) "
            "ORDER BY b.sort_key, b.at, b.player LIMIT $6",
            {b, m, key, at, player, static_cast<std::int64_t>(limit) - aheadCount});
        ahead.insert(ahead.end(), below.begin(), below.end());
        out = entriesFrom(ahead, rank - aheadCount);
    });
    return out;
}

std::vector<int> SqlStorage::achievements(const std::string& player) {
    std::vector<int> out;
    read([&](SqlSession& s) {
        for (const SqlRow& row :
             s.query("SELECT idx FROM achievements WHERE player = $1 ORDER BY idx", {player}))
            out.push_back(static_cast<int>(number(row[0])));
    });
    return out;
}

void SqlStorage::seed(const std::vector<SeedEntry>& entries) {
    // A value raises a best only when it beats it, the first of equal values counting, as with
    // runs: the best entry per board, mode and player, in the order they came.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto place = [&](std::size_t i) {
        const SeedEntry& e = entries[i];
        return std::tie(e.board, e.mode, e.player);
    };
    // For one player's values 50, 70 and 70 the keys are -50, -70 and -70; the stable sort puts
    // the first 70 in front and unique keeps just that one. The insert needs this too, as
    // PostgreSQL refuses an ON CONFLICT DO UPDATE that touches a row twice in one statement.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (place(a) != place(b)) return place(a) < place(b);
        return sortKey(entries[a].board, entries[a].value) < sortKey(entries[b].board, entries[b].value);
    });
    order.erase(std::unique(order.begin(), order.end(),
                            [&](std::size_t a, std::size_t b) { return place(a) == place(b); }),
                order.end());
    std::vector<std::pair<int, int>> boards;
    for (const std::size_t i : order)
        if (boards.empty() || boards.back() != std::pair(entries[i].board, entries[i].mode))
            boards.emplace_back(entries[i].board, entries[i].mode);

    transaction([&](SqlSession& s) {
        lockBoards(s);
        const std::int64_t at = nowMicros();
        std::vector<SqlValue> values;
        // Seeded players have no token anyone could hold.
        std::unordered_set<std::string_view> seen;
        for (const std::size_t i : order) {
            const SeedEntry& e = entries[i];
            if (seen.insert(e.player).second)
                values.insert(values.end(), {e.player, "seeded:" + e.player, e.name, at});
        }
        // top and around join bests to players, so a best without a player row would not be
        // listed. A player who already exists keeps the stored name and token.
        insertRows(s, "players",
                   {{"id", "TEXT"}, {"token_hash", "TEXT"}, {"name", "TEXT"}, {"created", "BIGINT"}}, values,
                   "ON CONFLICT (id) DO NOTHING");
        values.clear();
        for (const std::size_t i : order) {
            const SeedEntry& e = entries[i];
            values.insert(values.end(),
                          {static_cast<std::int64_t>(e.board), static_cast<std::int64_t>(e.mode), e.player,
                           e.value, sortKey(e.board, e.value), at});
        }
        insertRows(s, "bests",
                   {{"board", "BIGINT"},
                    {"mode", "BIGINT"},
                    {"player", "TEXT"},
                    {"value", "BIGINT"},
                    {"sort_key", "BIGINT"},
                    {"at", "BIGINT"}},
                   values,
                   "ON CONFLICT (board, mode, player) DO UPDATE SET value = excluded.value, "
                   "sort_key = excluded.sort_key, at = excluded.at WHERE excluded.sort_key < bests.sort_key");
        // The bands of every board the seed touched, counted again in one pass each.
        const std::string band =
            "(sort_key + " + std::to_string(kBandOffset) + ") / " + std::to_string(kBandWidth);
        for (const auto& [board, mode] : boards) {
            const std::vector<SqlValue> where = {static_cast<std::int64_t>(board),
                                                 static_cast<std::int64_t>(mode)};
            // The insert does not tell which bests it changed, so the bands are counted afresh.
            // The old rows go first, or an emptied band would keep its count and the others would
            // conflict with the new rows.
            s.query("DELETE FROM board_bands WHERE board = $1 AND mode = $2", where);
            s.query("INSERT INTO board_bands (board, mode, band, players) SELECT board, mode, " + band +
                        ", COUNT(*) FROM bests WHERE board = $1 AND mode = $2 GROUP BY board, mode, " + band,
                    where);
        }
    });
}

void SqlStorage::insertRows(SqlSession& s, const std::string& table,
                            const std::vector<std::pair<std::string, std::string>>& columns,
                            const std::vector<SqlValue>& values, const std::string& conflict) {
    // Many rows a statement: a million rows are a few thousand statements, not millions.
    constexpr std::size_t kRows = 500;
    std::string names;
    for (const auto& [name, type] : columns) names += (names.empty() ? "" : ", ") + name;
    const std::size_t width = columns.size(), rows = values.size() / width;
    // 1200 rows become statements of 500, 500 and 200. The full ones share one SQL text, so a
    // session that caches prepared statements can reuse it.
    for (std::size_t first = 0; first < rows; first += kRows) {
        const std::size_t n = std::min(kRows, rows - first);
        std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES ";
        // p runs on across rows: with four columns the second row starts at $5, matching the flat
        // order of values.
        for (std::size_t r = 0, p = 1; r < n; ++r) {
            sql += r ? ", (" : "(";
            for (std::size_t c = 0; c < width; ++c, ++p) sql += (c ? ", $" : "$") + std::to_string(p);
            sql += ")";
        }
        const auto begin = values.begin() + static_cast<std::ptrdiff_t>(first * width);
        s.query(sql + " " + conflict,
                std::vector<SqlValue>(begin, begin + static_cast<std::ptrdiff_t>(n * width)));
    }
}

bool SqlStorage::takeToken(const std::string& key, double perSecond, double burst, std::int64_t now,
                           double& retryAfterSeconds) {
    // Tokens are counted in millionths, time in microseconds.
    constexpr std::int64_t kOne = 1000000;
    // The lower bounds leave room for one whole token and keep rate from dividing by zero. A burst
    // of 30 at one a second gives full 30000000, rate 1000000 and fill 30000000, which is 30
    // seconds.
    const std::int64_t full = std::max<std::int64_t>(kOne, std::llround(burst * kOne));
    const std::int64_t rate = std::max<std::int64_t>(1, std::llround(perSecond * kOne));  // a second
    // Past this long since its last use a bucket is full, whatever it held.
    const std::int64_t fill = (full * kOne + rate - 1) / rate;
    // The bucket refilled up to now: $2 full, $3 now, $4 rate, $5 fill.
    const std::string elapsed = "(CAST($3 AS BIGINT) - rate_buckets.at)";
    const std::string refilled = "rate_buckets.tokens + " + elapsed + " * CAST($4 AS BIGINT) / 1000000";
    // The fill test comes first so that only short gaps are multiplied; after a long idle time the
    // product could overflow. A gap of zero or less, as when another server's clock is ahead, adds
    // nothing.
    const std::string tokens = "(CASE WHEN " + elapsed +
                               " >= CAST($5 AS BIGINT) THEN CAST($2 AS BIGINT) WHEN " + elapsed +
                               " <= 0 THEN rate_buckets.tokens WHEN " + refilled +
                               " > CAST($2 AS BIGINT) THEN CAST($2 AS BIGINT) ELSE " + refilled + " END)";
    bool granted = false;
    std::int64_t left = 0;
    // A new key starts full and pays for this call at once. A stored bucket is refilled, then
    // charged only if it holds a whole token. Its time never moves back, so no stretch of time is
    // credited twice.
    bookkeeping([&](SqlSession& s) {
        // One statement: two servers taking from one bucket at once take turns on its row.
        const auto rows = s.query(
            "INSERT INTO rate_buckets (key, tokens, at, granted) VALUES ($1, CAST($2 AS BIGINT) - 1000000, "
            "CAST($3 AS BIGINT), 1) ON CONFLICT (key) DO UPDATE SET tokens = CASE WHEN " +
                tokens + " >= 1000000 THEN " + tokens + " - 1000000 ELSE " + tokens +
                " END, granted = CASE WHEN " + tokens +
                " >= 1000000 THEN 1 ELSE 0 END, at = CASE WHEN CAST($3 AS BIGINT) > rate_buckets.at THEN "
                "CAST($3 AS BIGINT) ELSE rate_buckets.at END RETURNING tokens, granted",
            {key, full, now, rate, fill});
        if (rows.empty()) throw std::runtime_error("the rate limit's bucket was not counted");
        left = number(rows[0][0]);
        granted = number(rows[0][1]) == 1;
    });
    // A bucket with 200000 left, asked half a second later at one a second, holds 700000: refused,
    // with 300000 / 1000000 = 0.3 seconds to wait. A grant leaves retryAfterSeconds untouched.
    if (!granted) retryAfterSeconds = static_cast<double>(kOne - left) / static_cast<double>(rate);
    return granted;
}

// A forgotten key starts again with a full bucket, so beforeMicros should lie at least a bucket's
// fill time back, when it would be full anyway.
void SqlStorage::forgetTokens(const std::string& prefix, std::int64_t beforeMicros) {
    bookkeeping([&](SqlSession& s) {
        s.query("DELETE FROM rate_buckets WHERE at < $1 AND substr(key, 1, $2) = $3",
                {beforeMicros, static_cast<std::int64_t>(prefix.size()), prefix});
    });
}
