#pragma once
// Where the server keeps everything. The servers themselves keep no state of their own, so
// several of them over one database serve the same boards. Implementations are safe to call
// from many threads.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Records.h"

class Storage {
public:
    virtual ~Storage() = default;

    /// False when a player with that id exists already.
    virtual bool createPlayer(const PlayerRecord& player) = 0;
    virtual std::optional<PlayerRecord> player(const std::string& id) = 0;
    /// The player whose token has this hash.
    virtual std::optional<PlayerRecord> playerByTokenHash(const std::string& hash) = 0;
    virtual bool setName(const std::string& id, const std::string& name) = 0;

    /// Stores a new queued run (committed before it returns). When a run with that id is
    /// there already, nothing changes and the stored one comes back.
    virtual std::optional<RunRecord> insertRun(const RunRecord& run) = 0;
    virtual std::optional<RunRecord> run(const std::string& id) = 0;
    /// Queued runs, oldest first (a restarted server replays them).
    virtual std::vector<RunRecord> queuedRuns(std::size_t limit) = 0;
    /// Marks a queued run verified and raises the player's boards and achievements, in one
    /// transaction; a run no longer queued is left alone.
    virtual void verifyRun(const std::string& id, const RunOutcome& outcome) = 0;
    virtual void refuseRun(const std::string& id, const std::string& reason) = 0;
    /// The run once it is decided, or as it stands at until (nullopt when there is no such
    /// run). A verdict this process records wakes the wait at once; one another server records
    /// is seen within recheck, so waiting costs the database a read a recheck, not a read a poll.
    virtual std::optional<RunRecord> awaitDecided(const std::string& id,
                                                  std::chrono::steady_clock::time_point until,
                                                  std::chrono::milliseconds recheck) = 0;

    /// The best N of a board in a mode (0-2, or kModeAll).
    virtual std::vector<BoardEntry> top(int board, int mode, std::size_t limit) = 0;
    /// Up to limit entries centred on the player's own; empty when the player is not on it.
    virtual std::vector<BoardEntry> around(int board, int mode, const std::string& player,
                                           std::size_t limit) = 0;
    virtual std::vector<int> achievements(const std::string& player) = 0;

    /// Puts best values straight onto boards, many at a time and in one transaction (for
    /// seeding: a million entries take seconds). As with runs, a value only ever raises a best.
    virtual void seed(const std::vector<SeedEntry>& entries) = 0;

    /// Takes one token from key's bucket (burst tokens at most, refilled at perSecond) and
    /// says whether there was one; otherwise retryAfterSeconds says when there will be. The
    /// buckets live in the database, so every server over it counts one player's requests
    /// together. nowMicros is wall-clock time (microseconds since the epoch).
    virtual bool takeToken(const std::string& key, double perSecond, double burst, std::int64_t nowMicros,
                           double& retryAfterSeconds) = 0;
    /// Forgets the buckets under prefix last touched before beforeMicros (full again by then).
    virtual void forgetTokens(const std::string& prefix, std::int64_t beforeMicros) = 0;

    /// "sqlite:FILE" or "postgresql://..."; throws std::runtime_error with the reason.
    static std::unique_ptr<Storage> open(const std::string& url);
};
