#pragma once
// One transaction's worth of statements on a database. The SQL the server runs is written
// once, with $1, $2 ... parameters, for both SQLite and PostgreSQL; every value a player sends
// reaches the database only as a bound parameter.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using SqlValue = std::variant<std::int64_t, std::string>;
/// A result row, each column as text ("" for NULL).
using SqlRow = std::vector<std::string>;

class SqlSession {
public:
    virtual ~SqlSession() = default;
    virtual std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    /// Rows changed by the last statement.
    virtual std::int64_t changes() = 0;
};
