#pragma once
// The storage logic both databases share: the same schema, migrations and statements. A
// database supplies transactions; this class does the rest.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "SqlSession.h"
#include "Storage.h"

class SqlStorage : public Storage {
public:
    bool createPlayer(const PlayerRecord& player) override;
    std::optional<PlayerRecord> player(const std::string& id) override;
    std::optional<PlayerRecord> playerByTokenHash(const std::string& hash) override;
    bool setName(const std::string& id, const std::string& name) override;
    std::optional<RunRecord> insertRun(const RunRecord& run) override;
    std::optional<RunRecord> run(const std::string& id) override;
    std::vector<RunRecord> queuedRuns(std::size_t limit) override;
    void verifyRun(const std::string& id, const RunOutcome& outcome) override;
    void refuseRun(const std::string& id, const std::string& reason) override;
    std::optional<RunRecord> awaitDecided(const std::string& id, std::chrono::steady_clock::time_point until,
                                          std::chrono::milliseconds recheck) override;
    std::vector<BoardEntry> top(int board, int mode, std::size_t limit) override;
    std::vector<BoardEntry> around(int board, int mode, const std::string& player,
                                   std::size_t limit) override;
    std::vector<int> achievements(const std::string& player) override;
    void seed(const std::vector<SeedEntry>& entries) override;
    bool takeToken(const std::string& key, double perSecond, double burst, std::int64_t nowMicros,
                   double& retryAfterSeconds) override;
    void forgetTokens(const std::string& prefix, std::int64_t beforeMicros) override;

protected:
    /// Runs body in one transaction, committed when it returns, rolled back when it throws.
    virtual void transaction(const std::function<void(SqlSession&)>& body) = 0;
    /// The same for statements that only read; a database may run these beside the writes.
    virtual void read(const std::function<void(SqlSession&)>& body) { transaction(body); }
    /// A transaction whose loss in a crash costs nothing (rate-limit counts): a database may
    /// commit it without waiting for the disk.
    virtual void bookkeeping(const std::function<void(SqlSession&)>& body) { transaction(body); }
    /// Keeps two servers from migrating the same database at once (inside the transaction).
    virtual void lockForMigration(SqlSession&) {}
    /// Keeps two transactions from raising one player's bests at once (SQLite's transactions
    /// already take turns).
    virtual void lockPlayer(SqlSession&, const std::string&) {}
    /// Keeps every other writer off the boards while a seed recounts their bands (SQLite's
    /// writers already take turns).
    virtual void lockBoards(SqlSession&) {}
    /// Puts many rows into table at once (a seed): values holds them one after another, each
    /// with a value for every column (named, with its SQL type); conflict ends the statement
    /// ("ON CONFLICT ..."). Tables and columns are the server's own names, never a player's.
    virtual void insertRows(SqlSession& s, const std::string& table,
                            const std::vector<std::pair<std::string, std::string>>& columns,
                            const std::vector<SqlValue>& values, const std::string& conflict);
    /// Brings the schema up to date; implementations call it once they are open.
    void migrate();

private:
    /// Wakes whoever waits in this process for the verdict on run id.
    void announce(const std::string& id);

    struct Waiting {
        int waiters = 0;
        bool decided = false;
    };
    std::mutex waitMutex_;
    std::condition_variable decided_;
    std::unordered_map<std::string, Waiting> waiting_;
};
