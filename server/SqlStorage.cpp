#include "SqlStorage.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "Schema.h"

namespace {

std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t number(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
}

/// Fewest misses ranks lowest first; every other board ranks highest first.
std::int64_t sortKey(int board, std::int64_t value) {
    return board == 3 ? value : -value;
}

constexpr const char* kUpsertBest =
    "INSERT INTO bests (board, mode, player, value, sort_key, at) VALUES ($1, $2, $3, $4, $5, $6) "
    "ON CONFLICT (board, mode, player) DO UPDATE SET value = excluded.value, "
    "sort_key = excluded.sort_key, at = excluded.at WHERE excluded.sort_key < bests.sort_key";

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

void SqlStorage::migrate() {
    transaction([this](SqlSession& s) {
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
        made = s.changes() == 1;
    });
    return made;
}

std::optional<PlayerRecord> SqlStorage::player(const std::string& id) {
    std::optional<PlayerRecord> out;
    transaction([&](SqlSession& s) {
        const auto rows = s.query("SELECT id, token_hash, name FROM players WHERE id = $1", {id});
        if (!rows.empty()) out = PlayerRecord{rows[0][0], rows[0][1], rows[0][2]};
    });
    return out;
}

std::optional<PlayerRecord> SqlStorage::playerByTokenHash(const std::string& hash) {
    std::optional<PlayerRecord> out;
    transaction([&](SqlSession& s) {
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
    transaction([&](SqlSession& s) {
        const auto rows = s.query(std::string(kRunColumns) + "WHERE id = $1", {id});
        if (!rows.empty()) out = runFrom(rows[0]);
    });
    return out;
}

std::vector<RunRecord> SqlStorage::queuedRuns(std::size_t limit) {
    std::vector<RunRecord> out;
    transaction([&](SqlSession& s) {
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
        if (rows.empty()) return;
        const std::string player = rows[0][0];
        const std::int64_t mode = number(rows[0][1]);
        s.query("UPDATE runs SET status = 'verified', reason = '', body = '' WHERE id = $1", {id});
        const std::int64_t at = nowMicros();
        for (int board = 0; board < kBoardCount; ++board) {
            // Doing nothing would win fewest misses: only a run that reached the final screen
            // counts there.
            if (board == 3 && !outcome.finished) continue;
            const std::int64_t value = outcome.values[board];
            for (std::int64_t m : {mode, static_cast<std::int64_t>(kModeAll)})
                s.query(kUpsertBest,
                        {static_cast<std::int64_t>(board), m, player, value, sortKey(board, value), at});
        }
        for (int index : outcome.achievements)
            s.query(
                "INSERT INTO achievements (player, idx) VALUES ($1, $2) ON CONFLICT (player, idx) DO NOTHING",
                {player, static_cast<std::int64_t>(index)});
    });
}

void SqlStorage::refuseRun(const std::string& id, const std::string& reason) {
    transaction([&](SqlSession& s) {
        s.query(
            "UPDATE runs SET status = 'refused', reason = $1, body = '' WHERE id = $2 AND status = 'queued'",
            {reason, id});
    });
}

std::vector<BoardEntry> SqlStorage::top(int board, int mode, std::size_t limit) {
    std::vector<BoardEntry> out;
    transaction([&](SqlSession& s) {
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
    if (limit == 0) return out;
    transaction([&](SqlSession& s) {
        const std::int64_t b = board, m = mode;
        const auto mine = s.query(
            "SELECT sort_key, at FROM bests WHERE board = $1 AND mode = $2 AND player = $3", {b, m, player});
        if (mine.empty()) return;
        const std::int64_t key = number(mine[0][0]), at = number(mine[0][1]);
        const auto ahead = s.query(
            "SELECT COUNT(*) FROM bests WHERE board = $1 AND mode = $2 AND "
            "(sort_key, at, player) < ($3, $4, $5)",
            {b, m, key, at, player});
        const std::int64_t rank = 1 + number(ahead[0][0]);
        const auto before = static_cast<std::int64_t>((limit - 1) / 2);
        auto above = s.query(
            "SELECT b.player, p.name, b.value FROM bests b JOIN players p ON p.id = b.player "
            "WHERE b.board = $1 AND b.mode = $2 AND (b.sort_key, b.at, b.player) < ($3, $4, $5) "
            "ORDER BY b.sort_key DESC, b.at DESC, b.player DESC LIMIT $6",
            {b, m, key, at, player, before});
        std::reverse(above.begin(), above.end());
        const auto aboveCount = static_cast<std::int64_t>(above.size());
        const auto below = s.query(
            "SELECT b.player, p.name, b.value FROM bests b JOIN players p ON p.id = b.player "
            "WHERE b.board = $1 AND b.mode = $2 AND (b.sort_key, b.at, b.player) >= ($3, $4, $5) "
            "ORDER BY b.sort_key, b.at, b.player LIMIT $6",
            {b, m, key, at, player,
             static_cast<std::int64_t>(limit) - static_cast<std::int64_t>(above.size())});
        above.insert(above.end(), below.begin(), below.end());
        out = entriesFrom(above, rank - aboveCount);
    });
    return out;
}

std::vector<int> SqlStorage::achievements(const std::string& player) {
    std::vector<int> out;
    transaction([&](SqlSession& s) {
        for (const SqlRow& row :
             s.query("SELECT idx FROM achievements WHERE player = $1 ORDER BY idx", {player}))
            out.push_back(static_cast<int>(number(row[0])));
    });
    return out;
}

void SqlStorage::seed(const std::vector<SeedEntry>& entries) {
    transaction([&](SqlSession& s) {
        const std::int64_t at = nowMicros();
        for (const SeedEntry& e : entries) {
            // Seeded players have no token anyone could hold.
            s.query(
                "INSERT INTO players (id, token_hash, name, created) VALUES ($1, $2, $3, $4) "
                "ON CONFLICT (id) DO NOTHING",
                {e.player, "seeded:" + e.player, e.name, at});
            s.query(kUpsertBest, {static_cast<std::int64_t>(e.board), static_cast<std::int64_t>(e.mode),
                                  e.player, e.value, sortKey(e.board, e.value), at});
        }
    });
}
