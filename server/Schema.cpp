#include "Schema.h"

const std::vector<std::vector<std::string>>& Schema::migrations() {
    static const std::vector<std::vector<std::string>> steps = {
        {
            "CREATE TABLE players (id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, name TEXT NOT NULL, "
            "created BIGINT NOT NULL)",
            "CREATE INDEX players_by_token ON players (token_hash)",
            // seq orders runs by arrival, so a restarted server replays the oldest first.
            "CREATE TABLE runs (id TEXT PRIMARY KEY, player TEXT NOT NULL, mode INTEGER NOT NULL, "
            "status TEXT NOT NULL, reason TEXT NOT NULL, body TEXT NOT NULL, seq BIGINT NOT NULL)",
            "CREATE INDEX runs_by_status ON runs (status, seq)",
            // One best value per player, board and mode (3 is overall). sort_key is the value
            // turned so that smaller is better on every board; at is when the player set it,
            // so the earlier of two equal values ranks first.
            "CREATE TABLE bests (board INTEGER NOT NULL, mode INTEGER NOT NULL, player TEXT NOT NULL, "
            "value BIGINT NOT NULL, sort_key BIGINT NOT NULL, at BIGINT NOT NULL, "
            "PRIMARY KEY (board, mode, player))",
            "CREATE INDEX bests_by_rank ON bests (board, mode, sort_key, at, player)",
            "CREATE TABLE achievements (player TEXT NOT NULL, idx INTEGER NOT NULL, "
            "PRIMARY KEY (player, idx))",
        },
        {
            // How many players each narrow band of a board holds, so that a rank is a sum over
            // the bands above plus a count inside one band, not a count of everyone above.
            // A band is (sort_key + 2^40) / 16; values stay well inside 2^40.
            "CREATE TABLE board_bands (board INTEGER NOT NULL, mode INTEGER NOT NULL, band BIGINT NOT NULL, "
            "players BIGINT NOT NULL, PRIMARY KEY (board, mode, band))",
            "INSERT INTO board_bands (board, mode, band, players) "
            "SELECT board, mode, (sort_key + 1099511627776) / 16, COUNT(*) FROM bests "
            "GROUP BY board, mode, (sort_key + 1099511627776) / 16",
        },
        {
            // Rate limits, shared by every server over the database: a bucket per key holding
            // tokens (in millionths) as they were at time at (microseconds); granted says
            // whether the last request took one.
            "CREATE TABLE rate_buckets (key TEXT PRIMARY KEY, tokens BIGINT NOT NULL, at BIGINT NOT NULL, "
            "granted INTEGER NOT NULL)",
            "CREATE INDEX rate_buckets_by_age ON rate_buckets (at)",
        },
    };
    return steps;
}
