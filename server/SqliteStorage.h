#pragma once
// Storage in one SQLite file (write-ahead log, each transaction synced), the default. One
// connection, taken in turn by the server's threads.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SqlStorage.h"

struct sqlite3;

class SqliteStorage : public SqlStorage {
public:
    /// Opens or creates the file and migrates it; throws std::runtime_error with the reason.
    explicit SqliteStorage(const std::string& file);
    ~SqliteStorage() override;

protected:
    void transaction(const std::function<void(SqlSession&)>& body) override;
    /// Reads run on their own connections: with the write-ahead log they see the last commit
    /// and never wait for a write in progress.
    void read(const std::function<void(SqlSession&)>& body) override;
    void bookkeeping(const std::function<void(SqlSession&)>& body) override;

private:
    /// One transaction on the writing connection; the caller holds mutex_.
    void write(const std::function<void(SqlSession&)>& body);
    class Session;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Session> session_;
    struct Reader;
    std::string file_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Reader>> readers_;
};
