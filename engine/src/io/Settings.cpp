#include "engine/Settings.h"

#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "Settings";
constexpr int kOpenRetryMs = 10;

struct Value {
    enum class Kind : int { Bool = 0, Int = 1, String = 2 };
    Kind kind = Kind::Int;
    std::int64_t number = 0;
    std::string text;
};

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

/// Why opening failed, which decides what happens to the file.
enum class OpenResult { Ok, Damaged, CannotWrite, Busy, Failed };

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isUnwritable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_AUTH;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

/// A file name as an SQLite URI path: the characters that end or escape a path are encoded.
std::string uriPath(const std::string& file) {
    std::string out = "file:";
    for (char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

bool exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::optional<bool> parseBool(const std::string& s) {
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    return std::nullopt;
}

std::optional<std::int64_t> parseInt(const std::string& s) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

}  // namespace

struct Settings::Impl {
    mutable std::mutex mutex;
    Database db;
    Statement upsert, erase;
    std::string path;
    int busyTimeoutMs = 2000;
    std::map<std::string, Value> values;
    /// Writes not yet on disk, oldest value replaced by newest; nullopt is a removal.
    std::map<std::string, std::optional<Value>> pending;
    /// A write failure has been reported and not yet recovered from (one warning per spell).
    bool failing = false;
    /// Lasting storage has failed since open (told once).
    bool notKept = false;
    std::function<void(const std::string&)> afterCommit;
    std::vector<std::string> warnings;

    void warn(std::string text) {
        Log::write(LogPriority::Warn, kTag, text);
        warnings.push_back(std::move(text));
    }

    std::string error() const { return db ? sqlite3_errmsg(db.get()) : "out of memory"; }

    int exec(const char* sql) { return sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr); }

    /// Opens the file, checks it, and reads every value. On any failure db is left closed.
    OpenResult tryOpen(int flags, const std::string& name, std::string& why) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        db.reset(raw);
        const auto fail = [&](int code, const char* reason = nullptr) {
            why = reason ? reason : error();
            upsert.reset();
            erase.reset();
            db.reset();
            if (isDamage(code)) return OpenResult::Damaged;
            if (isBusy(code)) return OpenResult::Busy;
            if (isUnwritable(code)) return OpenResult::CannotWrite;
            return OpenResult::Failed;
        };
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), busyTimeoutMs);
        // Check and read before changing anything, so a file that is moved aside keeps its
        // bytes as they were.
        // A header SQLite cannot make sense of ("unsupported file format") is damage too: we
        // only ever write files it reads.
        if ((rc = checkIntegrity()) != SQLITE_OK)
            return fail((rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc);
        // A settings table of another shape is not ours to read or change.
        if ((rc = load()) != SQLITE_OK) return fail((rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc);
        const bool readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
        if (!readOnly) {
            // WAL keeps the last committed values readable even when a writer dies mid-write;
            // FULL syncs each commit, which settings can afford.
            if ((rc = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
            if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
            rc = exec(
                "CREATE TABLE IF NOT EXISTS settings("
                "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
            if (rc != SQLITE_OK) return fail(rc);
        }
        if (readOnly || sqlite3_db_readonly(db.get(), "main") == 1) return fail(SQLITE_READONLY, "read-only");
        if ((rc = prepare()) != SQLITE_OK) return fail(rc);
        return OpenResult::Ok;
    }

    int checkIntegrity() {
        sqlite3_stmt* raw = nullptr;
        // The full check, not quick_check: a page whose rows are out of key order passes the quick
        // one, and a value written over such a row is lost at the next open. The store is tiny.
        int rc = sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &raw, nullptr);
        Statement check(raw);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        return text && std::string_view(text) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }

    int load() {
        values.clear();
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), "SELECT key, kind, value FROM settings", -1, &raw, nullptr);
        Statement select(raw);
        if (rc != SQLITE_OK) {
            // A store that was never written by us has no table yet.
            const bool noTable = std::string_view(sqlite3_errmsg(db.get())).starts_with("no such table");
            return noTable ? SQLITE_OK : rc;
        }
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            sqlite3_stmt* s = select.get();
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            Value v;
            const std::int64_t kind = sqlite3_column_int64(s, 1);
            const bool textual =
                sqlite3_column_type(s, 2) == SQLITE_TEXT || sqlite3_column_type(s, 2) == SQLITE_BLOB;
            if (kind == static_cast<int>(Value::Kind::String) || (textual && kind != 0 && kind != 1)) {
                v.kind = Value::Kind::String;
                const auto* t = static_cast<const char*>(sqlite3_column_blob(s, 2));
                v.text.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
            } else {
                v.kind = kind == 0 ? Value::Kind::Bool : Value::Kind::Int;
                v.number = sqlite3_column_int64(s, 2);
            }
            values.insert_or_assign(std::move(key), std::move(v));
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int prepare() {
        sqlite3_stmt* raw = nullptr;
        int rc =
            sqlite3_prepare_v2(db.get(),
                               "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                               -1, &raw, nullptr);
        upsert.reset(raw);
        if (rc != SQLITE_OK) return rc;
        raw = nullptr;
        rc = sqlite3_prepare_v2(db.get(), "DELETE FROM settings WHERE key = ?1", -1, &raw, nullptr);
        erase.reset(raw);
        return rc;
    }

    /// Renames the file (and its journal files) to "<file>.corrupt-<UTC time>", never over an
    /// earlier one. False when it could not be moved.
    bool moveAside(std::string& movedTo) {
        std::string target = path + ".corrupt-" + utcStamp();
        for (int n = 2; exists(target); ++n)
            target = path + ".corrupt-" + utcStamp() + "-" + std::to_string(n);
        std::error_code ec;
        fs::rename(path, target, ec);
        if (ec) {
            movedTo = ec.message();
            return false;
        }
        // The journal belongs to the damaged file: kept beside it under the name SQLite
        // would look for, and out of the way of the fresh store.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (exists(path + suffix)) fs::rename(path + suffix, target + suffix, ignored);
        }
        movedTo = target;
        return true;
    }

    bool open(const std::string& file) {
        path = file;
        warnings.clear();
        if (file.empty()) {
            warn("no settings file given; values are kept in memory for this run");
            return false;
        }
        std::error_code ec;
        const fs::path parent = fs::path(file).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) {
            warn("cannot create the folder " + parent.string() + " (" + ec.message() +
                 "); settings are kept in memory for this run");
            return false;
        }
        if (exists(file) && !fs::is_regular_file(file, ec)) {
            warn(file + " is not a file; settings are kept in memory for this run");
            return false;
        }
        if (exists(file) && ::access(file.c_str(), R_OK) != 0) {
            std::string moved;
            if (!moveAside(moved)) {
                warn(file + " cannot be read and cannot be moved aside (" + moved +
                     "); settings are kept in memory for this run");
                return false;
            }
            warn(file + " could not be read; it was moved to " + moved + " and the settings start empty");
        }

        std::string why;
        OpenResult result = tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, file, why);
        if (result == OpenResult::Damaged) {
            std::string moved;
            if (!moveAside(moved)) {
                values.clear();
                warn(file + " is damaged (" + why + ") and cannot be moved aside (" + moved +
                     "); settings are kept in memory for this run");
                return false;
            }
            warn(file + " was damaged (" + why + "); it was moved to " + moved +
                 " and the settings start empty");
            result = tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, file, why);
        }
        // Another copy of the game may be creating the store or turning on its journal at this
        // very moment, and some of those moments answer "busy" at once instead of waiting: try
        // again for as long as a write would wait.
        for (int waited = 0; result == OpenResult::Busy && waited < busyTimeoutMs; waited += kOpenRetryMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
            result = tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, file, why);
        }
        if (result == OpenResult::Ok) return true;

        // The location cannot be written (or the file is busy): the last values on disk still
        // count, so read them without taking locks, and keep changes in memory.
        values.clear();
        if (exists(file)) {
            std::string readWhy;
            tryOpen(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, uriPath(file) + "?immutable=1", readWhy);
        }
        warn("cannot write " + file + " (" + why + "); settings are kept in memory for this run");
        return false;
    }

    bool writeOne(const std::string& key, const std::optional<Value>& v) {
        sqlite3_stmt* s = v ? upsert.get() : erase.get();
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (v) {
            sqlite3_bind_int(s, 2, static_cast<int>(v->kind));
            if (v->kind == Value::Kind::String)
                sqlite3_bind_text(s, 3, v->text.data(), static_cast<int>(v->text.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(s, 3, v->number);
        }
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }

    /// Writes every pending change in one transaction.
    bool flushPending() {
        if (pending.empty()) return true;
        if (!db) return false;
        bool ok = exec("BEGIN IMMEDIATE") == SQLITE_OK;
        if (ok) {
            for (const auto& [key, v] : pending)
                if (!(ok = writeOne(key, v))) break;
        }
        if (ok) ok = exec("COMMIT") == SQLITE_OK;
        if (!ok) {
            const std::string why = error();
            if (!sqlite3_get_autocommit(db.get())) exec("ROLLBACK");
            if (!failing) {
                failing = true;
                warn("cannot save settings to " + path + " (" + why + "); " + std::to_string(pending.size()) +
                     " change(s) kept in memory and retried with the next write");
            }
            return false;
        }
        if (failing) {
            failing = false;
            Log::write(LogPriority::Info, kTag, "settings saved again to " + path);
        }
        pending.clear();
        if (afterCommit) afterCommit(path);
        return true;
    }

    bool write(const std::string& key, std::optional<Value> v) {
        if (v)
            values.insert_or_assign(key, *v);
        else
            values.erase(key);
        if (!db) return false;
        pending.insert_or_assign(key, std::move(v));
        return flushPending();
    }

    void close() {
        if (db && !flushPending())
            Log::write(LogPriority::Error, kTag,
                       std::to_string(pending.size()) + " settings change(s) could not be saved to " + path);
        upsert.reset();
        erase.reset();
        db.reset();
        values.clear();
        pending.clear();
        failing = false;
        notKept = false;
    }

    const Value* find(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
};

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

Settings::Settings() : impl_(std::make_unique<Impl>()) {}

Settings::~Settings() {
    close();
}

bool Settings::open(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->close();
    return impl_->open(path);
}

void Settings::close() {
    std::lock_guard lock(impl_->mutex);
    impl_->close();
}

void Settings::setAfterCommit(std::function<void(const std::string& path)> hook) {
    std::lock_guard lock(impl_->mutex);
    impl_->afterCommit = std::move(hook);
}

void Settings::reportNotKept(const std::string& why) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->notKept) return;
    impl_->notKept = true;
    impl_->warn("cannot keep settings in lasting storage (" + why +
                "); changes last only until the page is closed");
}

bool Settings::isMemoryOnly() const {
    std::lock_guard lock(impl_->mutex);
    return !impl_->db || !impl_->pending.empty();
}

const std::vector<std::string>& Settings::warnings() const {
    return impl_->warnings;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    std::lock_guard lock(impl_->mutex);
    const Value* v = impl_->find(key);
    if (!v) return fallback;
    if (v->kind != Value::Kind::String) return v->number != 0;
    return parseBool(v->text).value_or(fallback);
}

std::int64_t Settings::getInt(const std::string& key, std::int64_t fallback) const {
    std::lock_guard lock(impl_->mutex);
    const Value* v = impl_->find(key);
    if (!v) return fallback;
    if (v->kind != Value::Kind::String) return v->number;
    return parseInt(v->text).value_or(fallback);
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(impl_->mutex);
    const Value* v = impl_->find(key);
    if (!v) return fallback;
    if (v->kind == Value::Kind::String) return v->text;
    if (v->kind == Value::Kind::Bool) return v->number ? "true" : "false";
    return std::to_string(v->number);
}

bool Settings::hasKey(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->find(key) != nullptr;
}

std::vector<std::string> Settings::keysWithPrefix(const std::string& prefix) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> keys;
    for (auto it = impl_->values.lower_bound(prefix);
         it != impl_->values.end() && it->first.starts_with(prefix); ++it)
        keys.push_back(it->first);
    return keys;
}

bool Settings::setBool(const std::string& key, bool value) {
    std::lock_guard lock(impl_->mutex);
    return impl_->write(key, Value{Value::Kind::Bool, value ? 1 : 0, {}});
}

bool Settings::setInt(const std::string& key, std::int64_t value) {
    std::lock_guard lock(impl_->mutex);
    return impl_->write(key, Value{Value::Kind::Int, value, {}});
}

bool Settings::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    return impl_->write(key, Value{Value::Kind::String, 0, value});
}

bool Settings::remove(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    return impl_->write(key, std::nullopt);
}

bool Settings::flush() {
    std::lock_guard lock(impl_->mutex);
    return impl_->db && impl_->flushPending();
}

void Settings::setBusyTimeout(int milliseconds) {
    std::lock_guard lock(impl_->mutex);
    impl_->busyTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
    if (impl_->db) sqlite3_busy_timeout(impl_->db.get(), impl_->busyTimeoutMs);
}

}  // namespace engine
