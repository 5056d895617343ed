#pragma once
// Storage in a PostgreSQL database (--db postgresql://...): a few connections shared by the
// server's threads. Several servers may use one database at once.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "SqlStorage.h"

class PostgresStorage : public SqlStorage {
public:
    /// Connects (connections of them for writes, readers more for reads) and migrates; throws
    /// std::runtime_error.
    PostgresStorage(const std::string& url, std::size_t connections, std::size_t readers);
    ~PostgresStorage() override;

protected:
    void transaction(const std::function<void(SqlSession&)>& body) override;
    /// Reads have connections of their own: a board query never waits for a connection
    /// behind the replays' verdicts.
    void read(const std::function<void(SqlSession&)>& body) override;
    void lockForMigration(SqlSession& session) override;
    void lockPlayer(SqlSession& session, const std::string& player) override;
    void lockBoards(SqlSession& session) override;
    void bookkeeping(const std::function<void(SqlSession&)>& body) override;
    /// A column a parameter: each parameter an array of 100,000 values, unnested into rows.
    void insertRows(SqlSession& s, const std::string& table,
                    const std::vector<std::pair<std::string, std::string>>& columns,
                    const std::vector<SqlValue>& values, const std::string& conflict) override;

private:
    struct Connection;
    struct Pool {
        std::mutex mutex;
        std::condition_variable freed;
        std::vector<std::unique_ptr<Connection>> idle;
    };
    /// Runs body in a transaction on one of pool's connections.
    template <typename Work>
    void run(Pool& pool, const std::function<void(SqlSession&)>& body);

    std::string url_;
    Pool writers_;
    Pool readers_;
};
