#include "engine/Settings.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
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

bool sameValue(const Value& a, const Value& b) {
    return a.kind == b.kind && a.number == b.number && a.text == b.text;
}

/// A stored value read as a number, the way getInt reads it.
std::optional<std::int64_t> numberOf(const Value& v) {
    if (v.kind != Value::Kind::String) return v.number;
    return parseInt(v.text);
}

/// Which value a write of a number keeps: the new one, or the larger or the smaller of the
/// new one and the one on disk at the moment of the write.
enum class Keep { New, Larger, Smaller };

/// A write not yet on disk: a value, a removal (nullopt), or a number that only ever goes up
/// or only ever goes down.
struct Pending {
    std::optional<Value> value;
    Keep keep = Keep::New;
};

/// A record to add under a prefix, numbered when it reaches the disk.
struct PendingRecord {
    std::string prefix;
    std::string text;
    std::size_t keep = 0;
};

/// Records are numbered with a fixed width, so that their keys sort oldest first.
constexpr int kRecordDigits = 12;

std::string recordKey(const std::string& prefix, std::int64_t n) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", kRecordDigits, static_cast<long long>(n));
    return prefix + digits;
}

/// The number of a record's key, or nullopt when the key is not prefix and digits.
std::optional<std::int64_t> recordNumber(const std::string& prefix, const std::string& key) {
    if (!key.starts_with(prefix) || key.size() == prefix.size()) return std::nullopt;
    const std::string digits = key.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return parseInt(digits);
}

/// The first key past every key that starts with prefix ("" when there is none).
std::string pastPrefix(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
    if (!prefix.empty()) prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

/// Keeps the newest keep records of a list of (number, key) sorted oldest first: the keys of
/// those that go.
std::vector<std::string> recordsPastKeep(const std::vector<std::pair<std::int64_t, std::string>>& sorted,
                                         std::size_t keep) {
    std::vector<std::string> gone;
    for (std::size_t i = 0; i + keep < sorted.size(); ++i) gone.push_back(sorted[i].second);
    return gone;
}

bool isNoRoom(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

/// Where a link (or a chain of them) finally points; the path itself when it is no link.
fs::path followLinks(fs::path p) {
    for (int hop = 0; hop < 16; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) return p;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p;
}

}  // namespace

struct Settings::Impl {
    mutable std::mutex mutex;
    Database db;
    Statement upsert, erase, selectOne, selectRange;
    std::string path;
    /// The file's name, which every message about this store starts with.
    std::string name;
    int busyTimeoutMs = 2000;
    std::uint64_t openings = 0;
    /// What this process last read from the disk or wrote to it (or keeps in memory).
    std::map<std::string, Value> values;
    /// Writes not yet on disk, oldest value replaced by newest.
    std::map<std::string, Pending> pending;
    /// Records not yet on disk, oldest first.
    std::vector<PendingRecord> pendingRecords;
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
    OpenResult tryOpen(int flags, const std::string& file, std::string& why) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
        db.reset(raw);
        const auto fail = [&](int code, const char* reason = nullptr) {
            why = reason ? reason : error();
            upsert.reset();
            erase.reset();
            selectOne.reset();
            selectRange.reset();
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
            // A store made just now holds nothing to lose yet: it is set up without waiting
            // for the disk at each step (five syncs and a journal made and removed), and
            // reaches the disk once, whole, before the first value is saved to it.
            const bool fresh = isFresh(file);
            if (fresh && (rc = setUpWithoutSyncs()) != SQLITE_OK) return fail(rc);
            // WAL keeps the last committed values readable even when a writer dies mid-write;
            // FULL syncs each commit, which settings can afford. A disk with no room for the
            // log and its shared-memory file (a tiny file system) still saves with the older
            // rollback journal.
            rc = exec("PRAGMA journal_mode=WAL");
            if (rc == SQLITE_OK && fresh) rc = keepJournal();
            if (rc == SQLITE_OK) rc = createTable();
            if (isNoRoom(rc) && (rc = useRollbackJournal(flags, file)) == SQLITE_OK)
                Log::write(LogPriority::Info, kTag,
                           name + ": no room for the write-ahead log; saving with a rollback journal");
            if (rc != SQLITE_OK) return fail(rc);
            if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
            if (fresh && (rc = syncNewFile()) != SQLITE_OK) return fail(rc);
        }
        if (readOnly || sqlite3_db_readonly(db.get(), "main") == 1) return fail(SQLITE_READONLY, "read-only");
        // A table that cannot take our upsert (no key constraint, a view) is one we did not make.
        if ((rc = prepare()) != SQLITE_OK) return fail((rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc);
        if ((rc = probe(why)) != SQLITE_OK) return fail(rc, why.empty() ? nullptr : why.c_str());
        return OpenResult::Ok;
    }

    /// True when the file does not exist yet or is empty, with no log beside it.
    static bool isFresh(const std::string& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && st.st_size > 0) return false;
        return ::stat((file + "-wal").c_str(), &st) != 0;
    }

    /// A fresh store's first changes keep their journal in memory and are not synced: until
    /// syncNewFile, a crash leaves at worst an empty or damaged file, moved aside at the next
    /// start with nothing in it.
    int setUpWithoutSyncs() {
        int rc = exec("PRAGMA synchronous=OFF");
        if (rc == SQLITE_OK) rc = exec("PRAGMA journal_mode=MEMORY");
        return rc;
    }

    /// The journal in force: when the write-ahead log could not be turned on, a store never
    /// keeps its journal in memory only.
    int keepJournal() {
        if (journalMode() == "wal") return SQLITE_OK;
        return exec("PRAGMA journal_mode=DELETE");
    }

    std::string journalMode() {
        sqlite3_stmt* raw = nullptr;
        std::string mode;
        if (sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode", -1, &raw, nullptr) != SQLITE_OK) return mode;
        Statement query(raw);
        if (sqlite3_step(query.get()) == SQLITE_ROW)
            if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)))
                mode = text;
        return mode;
    }

    /// The fresh file's pages reach the disk in one sync; from here every commit syncs its
    /// log, and the log's first sync syncs the folder too, with the file's entry in it. (A log
    /// whose database file were lost or empty after a crash would be thrown away with the values
    /// in it.)
    int syncNewFile() {
        sqlite3_file* handle = nullptr;
        const int rc = sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &handle);
        if (rc != SQLITE_OK) return rc;
        if (!handle || !handle->pMethods) return SQLITE_IOERR_FSYNC;
        return handle->pMethods->xSync(handle, SQLITE_SYNC_FULL);
    }

    /// Opens the file again and turns the write-ahead log off. In exclusive locking mode the
    /// log needs no shared-memory file, so the switch works on a disk that has no room for
    /// one; the file left over from the failed attempt is removed.
    int useRollbackJournal(int flags, const std::string& file) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) return rc;
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), busyTimeoutMs);
        if ((rc = exec("PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return rc;
        if ((rc = exec("PRAGMA journal_mode=DELETE")) != SQLITE_OK) return rc;
        if ((rc = exec("PRAGMA locking_mode=NORMAL")) != SQLITE_OK) return rc;
        if ((rc = createTable()) != SQLITE_OK) return rc;
        std::error_code ignored;
        fs::remove(path + "-shm", ignored);
        return SQLITE_OK;
    }

    int createTable() {
        return exec(
            "CREATE TABLE IF NOT EXISTS settings("
            "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
    }

    /// Writes a value and reads it back inside a transaction that is then rolled back: a store
    /// that opens but cannot hold values (a trigger refusing or silently dropping writes) is
    /// damaged for us, since every save to it would be lost. why is set when the write seemed
    /// to work but the value did not come back.
    int probe(std::string& why) {
        int rc = exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return rc;
        const std::string key = "\x01probe";
        const Value written{Value::Kind::String, 0, "probe"};
        rc = writeOne(key, written) ? SQLITE_OK : sqlite3_extended_errcode(db.get());
        if (rc == SQLITE_OK) {
            const std::optional<Value> back = readOne(key);
            if (!back || !sameValue(*back, written)) {
                why = "a value written to it does not come back";
                rc = SQLITE_CORRUPT;
            }
        } else if ((rc & 0xff) == SQLITE_CONSTRAINT || (rc & 0xff) == SQLITE_ERROR ||
                   (rc & 0xff) == SQLITE_MISMATCH) {
            why = std::string("it refuses values (") + error() + ")";
            rc = SQLITE_CORRUPT;
        }
        exec("ROLLBACK");
        return rc;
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
            values.insert_or_assign(std::move(key), valueAt(s, 1));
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
        if (rc != SQLITE_OK) return rc;
        raw = nullptr;
        rc = sqlite3_prepare_v2(db.get(), "SELECT kind, value FROM settings WHERE key = ?1", -1, &raw,
                                nullptr);
        selectOne.reset(raw);
        if (rc != SQLITE_OK) return rc;
        raw = nullptr;
        rc = sqlite3_prepare_v2(
            db.get(),
            "SELECT key, kind, value FROM settings WHERE key >= ?1 AND (?2 = '' OR key < ?2) "
            "ORDER BY key",
            -1, &raw, nullptr);
        selectRange.reset(raw);
        return rc;
    }

    static Value valueAt(sqlite3_stmt* s, int kindColumn) {
        Value v;
        const std::int64_t kind = sqlite3_column_int64(s, kindColumn);
        const int column = kindColumn + 1;
        const bool textual =
            sqlite3_column_type(s, column) == SQLITE_TEXT || sqlite3_column_type(s, column) == SQLITE_BLOB;
        if (kind == static_cast<int>(Value::Kind::String) || (textual && kind != 0 && kind != 1)) {
            v.kind = Value::Kind::String;
            const auto* t = static_cast<const char*>(sqlite3_column_blob(s, column));
            v.text.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
        } else {
            v.kind = kind == 0 ? Value::Kind::Bool : Value::Kind::Int;
            v.number = sqlite3_column_int64(s, column);
        }
        return v;
    }

    /// The value on disk now (inside a transaction: as this writer sees it).
    std::optional<Value> readOne(const std::string& key) {
        sqlite3_stmt* s = selectOne.get();
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::optional<Value> out;
        if (sqlite3_step(s) == SQLITE_ROW) out = valueAt(s, 0);
        sqlite3_reset(s);
        return out;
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
        name = file.empty() ? std::string("the settings store") : fs::path(file).filename().string();
        warnings.clear();
        if (file.empty()) {
            warn("no settings file given; values are kept in memory for this run");
            return false;
        }
        std::error_code ec;
        // A link is followed to its file: that is where the values live, and what is moved
        // aside when it is damaged. A link to nothing yet gets its file made where it points.
        if (const fs::path target = followLinks(file); target != fs::path(file)) {
            if (fs::is_symlink(fs::symlink_status(target, ec))) {
                warn(name + " is a loop of links; its values are kept in memory for this run");
                return false;
            }
            if (!exists(target.string()) && !fs::is_directory(target.parent_path(), ec)) {
                warn(name + " links to " + target.string() +
                     ", whose folder does not exist; its values are kept in memory for this run");
                return false;
            }
            path = target.string();
        }
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) {
            warn(name + ": cannot create the folder " + parent.string() + " (" + ec.message() +
                 "); its values are kept in memory for this run");
            return false;
        }
        if (exists(path) && !fs::is_regular_file(path, ec)) {
            warn(path + " is not a file; the values of " + name + " are kept in memory for this run");
            return false;
        }
        if (exists(path) && ::access(path.c_str(), R_OK) != 0) {
            std::string moved;
            if (!moveAside(moved)) {
                warn(path + " cannot be read and cannot be moved aside (" + moved + "); the values of " +
                     name + " are kept in memory for this run");
                return false;
            }
            warn(path + " could not be read; it was moved to " + moved + " and " + name + " starts empty");
        }

        std::string why;
        OpenResult result = tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path, why);
        if (result == OpenResult::Damaged) {
            std::string moved;
            if (!moveAside(moved)) {
                values.clear();
                warn(path + " is damaged (" + why + ") and cannot be moved aside (" + moved +
                     "); the values of " + name + " are kept in memory for this run");
                return false;
            }
            warn(path + " was damaged (" + why + "); it was moved to " + moved + " and " + name +
                 " starts empty");
            result = tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path, why);
        }
        // Another copy of the game may be creating the store or turning on its journal at this
        // very moment, and some of those moments answer "busy" at once instead of waiting: try
        // again for as long as a write would wait.
        for (int waited = 0; result == OpenResult::Busy && waited < busyTimeoutMs; waited += kOpenRetryMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
            result = tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path, why);
        }
        if (result == OpenResult::Ok) return true;

        // The location cannot be written (or the file is busy): the last values on disk still
        // count, so read them without taking locks, and keep changes in memory.
        values.clear();
        if (exists(path)) {
            std::string readWhy;
            tryOpen(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, uriPath(path) + "?immutable=1", readWhy);
        }
        warn("cannot write " + path + " (" + why + "); the values of " + name +
             " are kept in memory for this run");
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

    /// A number that only goes up (or only down): the larger (smaller) of what is on disk now
    /// and the new value is written, inside the caller's transaction. The disk's value is
    /// remembered when it wins.
    bool writeKept(const std::string& key, const Value& v, Keep keep) {
        if (const std::optional<Value> stored = readOne(key)) {
            const std::optional<std::int64_t> n = numberOf(*stored);
            if (n && (keep == Keep::Larger ? *n >= v.number : *n <= v.number)) {
                values.insert_or_assign(key, Value{Value::Kind::Int, *n, {}});
                return true;
            }
        }
        return writeOne(key, v);
    }

    /// Every value under prefix on disk now (inside a transaction: as this writer sees it),
    /// sorted by key; nullopt when reading failed.
    std::optional<std::vector<std::pair<std::string, Value>>> readPrefix(const std::string& prefix) {
        sqlite3_stmt* s = selectRange.get();
        sqlite3_reset(s);
        const std::string past = pastPrefix(prefix);
        sqlite3_bind_text(s, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, past.data(), static_cast<int>(past.size()), SQLITE_TRANSIENT);
        std::vector<std::pair<std::string, Value>> out;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            out.emplace_back(
                std::string(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0))),
                valueAt(s, 1));
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return std::nullopt;
        return out;
    }

    /// The numbered records among the values, sorted oldest first.
    template <class Iterator>
    static std::vector<std::pair<std::int64_t, std::string>> numbered(const std::string& prefix,
                                                                      Iterator first, Iterator last) {
        std::vector<std::pair<std::int64_t, std::string>> out;
        for (; first != last; ++first)
            if (const std::optional<std::int64_t> n = recordNumber(prefix, first->first))
                out.emplace_back(*n, first->first);
        std::sort(out.begin(), out.end());
        return out;
    }

    /// Adds a record inside the caller's transaction, numbered one past the highest record on
    /// disk, and removes the oldest past the number to keep. What the disk then holds under
    /// the prefix is put in shown, to be remembered once the transaction has committed.
    bool writeRecord(const PendingRecord& r,
                     std::map<std::string, std::vector<std::pair<std::string, Value>>>& shown) {
        const auto before = readPrefix(r.prefix);
        if (!before) return false;
        const auto records = numbered(r.prefix, before->begin(), before->end());
        const std::int64_t next = records.empty() ? 0 : records.back().first + 1;
        if (!writeOne(recordKey(r.prefix, next), Value{Value::Kind::String, 0, r.text})) return false;
        auto withNew = records;
        withNew.emplace_back(next, recordKey(r.prefix, next));
        for (const std::string& key : recordsPastKeep(withNew, r.keep))
            if (!writeOne(key, std::nullopt)) return false;
        const auto after = readPrefix(r.prefix);
        if (!after) return false;
        shown[r.prefix] = *after;
        return true;
    }

    /// What this process remembers under prefix becomes what the disk holds.
    void remember(const std::string& prefix, const std::vector<std::pair<std::string, Value>>& onDisk) {
        const std::string past = pastPrefix(prefix);
        auto first = values.lower_bound(prefix);
        auto last = past.empty() ? values.end() : values.lower_bound(past);
        values.erase(first, last);
        for (const auto& [key, value] : onDisk) values.insert_or_assign(key, value);
    }

    std::size_t unsaved() const { return pending.size() + pendingRecords.size(); }

    /// Writes every pending change in one transaction.
    bool flushPending() {
        if (unsaved() == 0) return true;
        if (!db) return false;
        std::map<std::string, std::vector<std::pair<std::string, Value>>> shown;
        bool ok = exec("BEGIN IMMEDIATE") == SQLITE_OK;
        if (ok) {
            for (const auto& [key, p] : pending)
                if (!(ok = p.keep != Keep::New && p.value ? writeKept(key, *p.value, p.keep)
                                                          : writeOne(key, p.value)))
                    break;
        }
        if (ok) {
            for (const PendingRecord& r : pendingRecords)
                if (!(ok = writeRecord(r, shown))) break;
        }
        if (ok) ok = exec("COMMIT") == SQLITE_OK;
        if (!ok) {
            const std::string why = error();
            if (!sqlite3_get_autocommit(db.get())) exec("ROLLBACK");
            if (!failing) {
                failing = true;
                warn("cannot save " + name + " to " + path + " (" + why + "); " + std::to_string(unsaved()) +
                     " change(s) kept in memory and retried with the next write");
            }
            return false;
        }
        if (failing) {
            failing = false;
            Log::write(LogPriority::Info, kTag, name + " saved again to " + path);
        }
        pending.clear();
        pendingRecords.clear();
        for (const auto& [prefix, onDisk] : shown) remember(prefix, onDisk);
        if (afterCommit) afterCommit(path);
        return true;
    }

    /// A value the same as the one last read or written needs no write: only what this
    /// process changed goes to the disk, so it never puts back a value another copy of the
    /// game has replaced since.
    bool write(const std::string& key, std::optional<Value> v, Keep keep = Keep::New) {
        const Value* known = find(key);
        bool unchanged = v ? known && sameValue(*known, *v) : !known;
        // A number that only goes up (or down) is not lowered (raised) here either (nor in
        // memory, when the disk cannot be written).
        if (keep != Keep::New && v && known)
            if (const std::optional<std::int64_t> n = numberOf(*known);
                n && (keep == Keep::Larger ? *n >= v->number : *n <= v->number))
                unchanged = true;
        if (unchanged && !pending.contains(key)) return db && flushPending();
        if (v)
            values.insert_or_assign(key, *v);
        else
            values.erase(key);
        if (!db) return false;
        pending.insert_or_assign(key, Pending{std::move(v), keep});
        return flushPending();
    }

    /// Adds a record: in memory at once, one past the highest number remembered (the disk
    /// numbers it again when it gets there).
    bool append(const std::string& prefix, const std::string& text, std::size_t keep) {
        const std::string past = pastPrefix(prefix);
        auto first = values.lower_bound(prefix);
        auto last = past.empty() ? values.end() : values.lower_bound(past);
        auto records = numbered(prefix, first, last);
        const std::int64_t next = records.empty() ? 0 : records.back().first + 1;
        values.insert_or_assign(recordKey(prefix, next), Value{Value::Kind::String, 0, text});
        records.emplace_back(next, recordKey(prefix, next));
        for (const std::string& key : recordsPastKeep(records, keep)) values.erase(key);
        if (!db) return false;
        pendingRecords.push_back(PendingRecord{prefix, text, keep});
        return flushPending();
    }

    void close() {
        if (db && !flushPending())
            Log::write(
                LogPriority::Error, kTag,
                std::to_string(unsaved()) + " change(s) to " + name + " could not be saved to " + path);
        upsert.reset();
        erase.reset();
        selectOne.reset();
        selectRange.reset();
        db.reset();
        values.clear();
        pending.clear();
        pendingRecords.clear();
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
    ++impl_->openings;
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
    return !impl_->db || impl_->unsaved() != 0;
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

bool Settings::raiseInt(const std::string& key, std::int64_t value) {
    std::lock_guard lock(impl_->mutex);
    return impl_->write(key, Value{Value::Kind::Int, value, {}}, Keep::Larger);
}

bool Settings::lowerInt(const std::string& key, std::int64_t value) {
    std::lock_guard lock(impl_->mutex);
    return impl_->write(key, Value{Value::Kind::Int, value, {}}, Keep::Smaller);
}

bool Settings::appendRecord(const std::string& prefix, const std::string& value, std::size_t keep) {
    std::lock_guard lock(impl_->mutex);
    return impl_->append(prefix, value, keep < 1 ? 1 : keep);
}

bool Settings::remove(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    return impl_->write(key, std::nullopt);
}

bool Settings::flush() {
    std::lock_guard lock(impl_->mutex);
    return impl_->db && impl_->flushPending();
}

std::uint64_t Settings::openings() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->openings;
}

void Settings::setBusyTimeout(int milliseconds) {
    std::lock_guard lock(impl_->mutex);
    impl_->busyTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
    if (impl_->db) sqlite3_busy_timeout(impl_->db.get(), impl_->busyTimeoutMs);
}

}  // namespace engine
