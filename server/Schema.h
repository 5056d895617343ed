#pragma once
// The database's tables, as numbered migrations that SQLite and PostgreSQL both run. A new
// version adds a step at the end; steps already run are never changed.

#include <string>
#include <vector>

struct Schema {
    /// migrations()[i] brings the schema from version i to version i + 1.
    static const std::vector<std::vector<std::string>>& migrations();
};
