// Storage::open: the database a --db URL names.

#include <stdexcept>

#include "PostgresStorage.h"
#include "SqliteStorage.h"
#include "Storage.h"

std::unique_ptr<Storage> Storage::open(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) {
        // The prefix is seven characters long, so sqlite:data/runs.db opens data/runs.db.
        const std::string file = url.substr(7);
        if (file.empty()) throw std::runtime_error("--db sqlite: needs a file name");
        return std::make_unique<SqliteStorage>(file);
    }
    // Either spelling is passed on whole, scheme included, while the SQLite branch hands over only
    // the file name.
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresStorage>(url, 16, 8);
    throw std::runtime_error("--db takes sqlite:FILE or postgresql://...");
}
