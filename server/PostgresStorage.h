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
    /// Connects (connections of them at most) and migrates; throws std::runtime_error.
    PostgresStorage(const std::string& url, std::size_t connections);
    ~PostgresStorage() override;

protected:
    void transaction(const std::function<void(SqlSession&)>& body) override;
    void lockForMigration(SqlSession& session) override;
    void lockPlayer(SqlSession& session, const std::string& player) override;
    void lockBoards(SqlSession& session) override;
    void bookkeeping(const std::function<void(SqlSession&)>& body) override;

private:
    struct Connection;
    std::string url_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
};
