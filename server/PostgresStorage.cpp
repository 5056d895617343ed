#include "PostgresStorage.h"

#include <pqxx/pqxx>

#include <stdexcept>
#include <unordered_map>

namespace {

/// The statements a connection has prepared, by their text: each is parsed and planned once a
/// connection, not once a call.
using PreparedNames = std::unordered_map<std::string, std::string>;

class PgSession : public SqlSession {
public:
    PgSession(pqxx::transaction_base& work, pqxx::connection& db, PreparedNames& prepared)
        : work_(work), db_(db), prepared_(prepared) {}

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& p : params)
            texts.push_back(std::holds_alternative<std::int64_t>(p)
                                ? std::to_string(std::get<std::int64_t>(p))
                                : std::get<std::string>(p));
        const pqxx::result result =
            params.size() > kMostPrepared
                ? work_.exec_params(sql, pqxx::prepare::make_dynamic_params(texts))
                : work_.exec_prepared(prepared(sql), pqxx::prepare::make_dynamic_params(texts));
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
    /// Statements with more parameters than this are a seed's batches, sent once or twice:
    /// they are not worth keeping.
    static constexpr std::size_t kMostPrepared = 64;

    /// The name sql is prepared under on this connection, prepared now if it is new.
    const std::string& prepared(const std::string& sql) {
        auto found = prepared_.find(sql);
        if (found != prepared_.end()) return found->second;
        std::string name = "s";
        name += std::to_string(prepared_.size() + 1);
        db_.prepare(name, sql);
        return prepared_.emplace(sql, std::move(name)).first->second;
    }

    pqxx::transaction_base& work_;
    pqxx::connection& db_;
    PreparedNames& prepared_;
    std::int64_t changes_ = 0;
};

}  // namespace

struct PostgresStorage::Connection {
    pqxx::connection db;
    PreparedNames prepared;
    explicit Connection(const std::string& url) : db(url) {}
};

PostgresStorage::PostgresStorage(const std::string& url, std::size_t connections, std::size_t readers)
    : url_(url) {
    try {
        for (std::size_t i = 0; i < std::max<std::size_t>(1, connections); ++i)
            writers_.idle.push_back(std::make_unique<Connection>(url));
        for (std::size_t i = 0; i < std::max<std::size_t>(1, readers); ++i)
            readers_.idle.push_back(std::make_unique<Connection>(url));
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot connect to PostgreSQL: ") + e.what());
    }
    migrate();
}

PostgresStorage::~PostgresStorage() = default;

template <typename Work>
void PostgresStorage::run(Pool& pool, const std::function<void(SqlSession&)>& body) {
    std::unique_ptr<Connection> connection;
    {
        std::unique_lock lock(pool.mutex);
        pool.freed.wait(lock, [&] { return !pool.idle.empty(); });
        connection = std::move(pool.idle.back());
        pool.idle.pop_back();
    }
    const auto giveBack = [&] {
        std::lock_guard lock(pool.mutex);
        pool.idle.push_back(std::move(connection));
        pool.freed.notify_one();
    };
    try {
        Work work(connection->db);
        PgSession session(work, connection->db, connection->prepared);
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

void PostgresStorage::transaction(const std::function<void(SqlSession&)>& body) {
    run<pqxx::work>(writers_, body);
}

void PostgresStorage::read(const std::function<void(SqlSession&)>& body) {
    // Without BEGIN and COMMIT: two round trips fewer a read. At PostgreSQL's read committed
    // each statement sees the latest commits in a transaction or out of one, so reads see the
    // same either way.
    run<pqxx::nontransaction>(readers_, body);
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

void PostgresStorage::insertRows(SqlSession& s, const std::string& table,
                                 const std::vector<std::pair<std::string, std::string>>& columns,
                                 const std::vector<SqlValue>& values, const std::string& conflict) {
    constexpr std::size_t kRows = 100000;
    std::string names, arrays;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        names += (c ? ", " : "") + columns[c].first;
        arrays += (c ? ", CAST($" : "CAST($") + std::to_string(c + 1) + " AS " + columns[c].second + "[])";
    }
    const std::string sql =
        "INSERT INTO " + table + " (" + names + ") SELECT * FROM unnest(" + arrays + ") " + conflict;
    const std::size_t width = columns.size(), rows = values.size() / width;
    for (std::size_t first = 0; first < rows; first += kRows) {
        const std::size_t n = std::min(kRows, rows - first);
        std::vector<SqlValue> params;
        for (std::size_t c = 0; c < width; ++c) {
            // An array literal: numbers as they are, text quoted with its quotes and
            // backslashes escaped.
            std::string array = "{";
            for (std::size_t r = first; r < first + n; ++r) {
                if (r > first) array += ',';
                const SqlValue& v = values[r * width + c];
                if (const auto* number = std::get_if<std::int64_t>(&v)) {
                    array += std::to_string(*number);
                    continue;
                }
                array += '"';
                for (const char ch : std::get<std::string>(v)) {
                    if (ch == '"' || ch == '\\') array += '\\';
                    array += ch;
                }
                array += '"';
            }
            params.push_back(array + "}");
        }
        s.query(sql, params);
    }
}
