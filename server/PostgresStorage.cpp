#include "PostgresStorage.h"

#include <pqxx/pqxx>

#include <stdexcept>

namespace {

class PgSession : public SqlSession {
public:
    explicit PgSession(pqxx::work& work) : work_(work) {}

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& p : params)
            texts.push_back(std::holds_alternative<std::int64_t>(p)
                                ? std::to_string(std::get<std::int64_t>(p))
                                : std::get<std::string>(p));
        const pqxx::result result = work_.exec_params(sql, pqxx::prepare::make_dynamic_params(texts));
        changes_ = static_cast<std::int64_t>(result.affected_rows());
        std::vector<SqlRow> rows;
        for (const auto& r : result) {
            SqlRow row;
            for (const auto& field : r) row.emplace_back(field.is_null() ? "" : field.c_str());
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::int64_t changes() override { return changes_; }

private:
    pqxx::work& work_;
    std::int64_t changes_ = 0;
};

}  // namespace

struct PostgresStorage::Connection {
    pqxx::connection db;
    explicit Connection(const std::string& url) : db(url) {}
};

PostgresStorage::PostgresStorage(const std::string& url, std::size_t connections) : url_(url) {
    try {
        for (std::size_t i = 0; i < std::max<std::size_t>(1, connections); ++i)
            idle_.push_back(std::make_unique<Connection>(url));
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot connect to PostgreSQL: ") + e.what());
    }
    migrate();
}

PostgresStorage::~PostgresStorage() = default;

void PostgresStorage::transaction(const std::function<void(SqlSession&)>& body) {
    std::unique_ptr<Connection> connection;
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return !idle_.empty(); });
        connection = std::move(idle_.back());
        idle_.pop_back();
    }
    const auto giveBack = [&] {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
        freed_.notify_one();
    };
    try {
        pqxx::work work(connection->db);
        PgSession session(work);
        body(session);
        work.commit();
    } catch (const pqxx::broken_connection& e) {
        // A connection the database dropped is opened again for the next caller.
        try {
            connection = std::make_unique<Connection>(url_);
        } catch (const std::exception&) {
        }
        giveBack();
        throw std::runtime_error(std::string("PostgreSQL: ") + e.what());
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
}

void PostgresStorage::lockForMigration(SqlSession& session) {
    // Held to the end of the transaction: a second server waits, then finds the schema done.
    session.query("SELECT pg_advisory_xact_lock(7231616)");
}

void PostgresStorage::lockPlayer(SqlSession& session, const std::string& player) {
    session.query("SELECT id FROM players WHERE id = $1 FOR UPDATE", {player});
}

void PostgresStorage::lockBoards(SqlSession& session) {
    // Readers go on; a run raising a best waits until the seed has recounted the bands.
    session.query("LOCK TABLE bests, board_bands IN SHARE ROW EXCLUSIVE MODE");
}

void PostgresStorage::bookkeeping(const std::function<void(SqlSession&)>& body) {
    transaction([&](SqlSession& session) {
        // The commit does not wait for the log to reach the disk; a crash may lose it, never
        // corrupt it.
        session.query("SET LOCAL synchronous_commit TO OFF");
        body(session);
    });
}
