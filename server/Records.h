#pragma once
// What the server stores: players, runs and the best values on each board.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Modes as stored: 0 easy, 1 medium, 2 hard; 3 is the overall board over all three.
constexpr int kModeAll = 3;
constexpr int kBoardCount = 4;
constexpr int kAchievementCount = 6;

struct PlayerRecord {
    std::string id;
    std::string tokenHash;
    std::string name;
};

/// What a replay established about a run.
struct RunOutcome {
    /// Leaderboards 0 to 3: score, Perfect, Good, Miss.
    std::int64_t values[kBoardCount] = {0, 0, 0, 0};
    /// True when the run reached the final screen (only such runs count for fewest misses).
    bool finished = false;
    std::vector<int> achievements;
};

struct RunRecord {
    std::string id;
    std::string player;
    int mode = 0;
    /// "queued", "verified" or "refused".
    std::string status = "queued";
    std::string reason;
    /// The run as the game sent it (JSON), kept so a restarted server can replay what it
    /// acknowledged.
    std::string body;
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::string player;
    std::string name;
    std::int64_t value = 0;
};

/// A best value put straight onto a board (seeding for benchmarks and tests).
struct SeedEntry {
    std::string player;
    std::string name;
    int mode = 0;
    int board = 0;
    std::int64_t value = 0;
};
