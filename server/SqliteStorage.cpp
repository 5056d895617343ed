#include "SqliteStorage.h"

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

class SqliteStorage::Session : public SqlSession {
public:
    explicit Session(sqlite3* db) : db_(db) {}
    ~Session() override {
        for (auto& [sql, prepared] : cache_) sqlite3_finalize(prepared.statement);
    }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
        const Prepared& prepared = statement(sql);
        sqlite3_stmt* st = prepared.statement;
        // Also clears up after an earlier call that threw halfway through its rows. With the
        // bindings cleared, a parameter that is not passed reads as NULL.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = i < prepared.slots.size() ? prepared.slots[i] : 0;
            if (at == 0) continue;
            if (const auto* n = std::get_if<std::int64_t>(&params[i]))
                sqlite3_bind_int64(st, at, *n);
            else {
                const std::string& text = std::get<std::string>(params[i]);
                sqlite3_bind_text(st, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        std::vector<SqlRow> rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // The explicit length keeps zero bytes inside a text; for NULL it is 0.
                row.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
            }
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) fail(sql);
        sqlite3_reset(st);
        return rows;
    }

    // A SELECT does not alter this count; it stays that of the latest INSERT, UPDATE or DELETE on
    // the connection.
    std::int64_t changes() override { return sqlite3_changes64(db_); }

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }

private:
    /// A statement with, for each of $1, $2 ..., the slot SQLite gave it (0 when the
    /// statement does not use it): SQLite numbers "$N" slots in the order they first appear.
    struct Prepared {
        sqlite3_stmt* statement = nullptr;
        std::vector<int> slots;
    };
    sqlite3* db_;
    std::map<std::string, Prepared> cache_;

    [[noreturn]] void fail(const std::string& sql) {
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_) +
                                 " (in: " + sql.substr(0, 60) + ")");
    }

    // In takeToken's statement $5 appears before $4, so SQLite gives $5 slot 4 and $4 slot 5, and
    // slots becomes 1, 2, 3, 5, 4. Binding by position alone would swap the two values.
    const Prepared& statement(const std::string& sql) {
        auto found = cache_.find(sql);
        if (found != cache_.end()) return found->second;
        Prepared p;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &p.statement, nullptr) !=
            SQLITE_OK)
            fail(sql);
        const int count = sqlite3_bind_parameter_count(p.statement);
        for (int slot = 1; slot <= count; ++slot) {
            const char* name = sqlite3_bind_parameter_name(p.statement, slot);
            const int n = name && name[0] == '$' ? std::atoi(name + 1) : 0;
            if (n <= 0) continue;
            if (static_cast<std::size_t>(n) > p.slots.size()) p.slots.resize(static_cast<std::size_t>(n), 0);
            p.slots[static_cast<std::size_t>(n) - 1] = slot;
        }
        return cache_.emplace(sql, std::move(p)).first->second;
    }
};

struct SqliteStorage::Reader {
    sqlite3* db = nullptr;
    std::unique_ptr<Session> session;
    ~Reader() {
        // Finalizes the statements first, as sqlite3_close refuses a connection that still has
        // some.
        session.reset();
        sqlite3_close(db);
    }
};

SqliteStorage::SqliteStorage(const std::string& file) : file_(file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually hands out a connection even when opening fails, and it must be closed;
        // its message is copied before that.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open the database " + file + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    // Statements are prepared once and kept for the connection's life.
    session_ = std::make_unique<Session>(db_);
    session_->exec("PRAGMA journal_mode=WAL");
    // Every acknowledged run is on disk before the answer goes out.
    session_->exec("PRAGMA synchronous=FULL");
    // Room for a big board's indexes (64 MiB): a seed or a busy board keeps its pages here
    // rather than reading them back.
    session_->exec("PRAGMA cache_size=-65536");
    // Needs session_, since the migration runs through transaction.
    migrate();
}

// The lock covers only taking and returning a reader, so reads run side by side and the pool grows
// to the most that ever overlapped. A reader whose body throws is closed instead of returned.
void SqliteStorage::read(const std::function<void(SqlSession&)>& body) {
    std::unique_ptr<Reader> reader;
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            reader = std::move(readers_.back());
            readers_.pop_back();
        }
    }
    if (!reader) {
        reader = std::make_unique<Reader>();
        if (sqlite3_open_v2(file_.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the database " + file_ + " to read");
        sqlite3_busy_timeout(reader->db, 5000);
        reader->session = std::make_unique<Session>(reader->db);
    }
    Session& session = *reader->session;
    // In one transaction the body's queries see a single snapshot, even while a writer commits.
    session.exec("BEGIN");
    try {
        body(session);
        session.exec("COMMIT");
    } catch (...) {
        // Called directly because exec would throw on failure and replace the body's own
        // exception.
        sqlite3_exec(reader->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(reader));
}

SqliteStorage::~SqliteStorage() {
    readers_.clear();
    session_.reset();
    sqlite3_close(db_);
}

void SqliteStorage::transaction(const std::function<void(SqlSession&)>& body) {
    std::lock_guard lock(mutex_);
    write(body);
}

void SqliteStorage::bookkeeping(const std::function<void(SqlSession&)>& body) {
    // Committed to the log without waiting for the disk; the next synced commit takes it down
    // with its own. A crash may lose it, never corrupt it.
    std::lock_guard lock(mutex_);
    // SQLite does not change this setting inside a transaction, so it is switched around write.
    // mutex_ stays held until FULL is back, so no other write commits under NORMAL.
    session_->exec("PRAGMA synchronous=NORMAL");
    try {
        write(body);
    } catch (...) {
        session_->exec("PRAGMA synchronous=FULL");
        throw;
    }
    session_->exec("PRAGMA synchronous=FULL");
}

// The caller must hold mutex_, and body must not start another transaction, as SQLite does not
// nest BEGIN.
void SqliteStorage::write(const std::function<void(SqlSession&)>& body) {
    Session& session = *session_;
    // IMMEDIATE takes the write lock up front. A body such as raiseBest reads before it writes,
    // and with a plain BEGIN its first write could fail because another connection had written in
    // between.
    session.exec("BEGIN IMMEDIATE");
    try {
        body(session);
        session.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
