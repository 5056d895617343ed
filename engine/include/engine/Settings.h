#pragma once
// The key-value settings store: bools, ints and strings by key, on SQLite. Every write is one
// committed transaction (WAL), so a process killed at any moment leaves the last committed
// values. Absent keys read false / 0 / ""; hasKey tells absent from stored zero.
// A damaged or unreadable database is moved aside as "<file>.corrupt-<UTC time>" with a
// warning, and the store starts empty; a location that cannot be written keeps values in
// memory with one warning. A write that fails is kept in memory and reported, never dropped.
// A store that opens but cannot hold values (a table of another shape, a view, a trigger that
// refuses writes) counts as damaged. A value set to what was last read or written is not
// written again, so several processes sharing a store only overwrite what each changed.
// Every message starts with or names the file, so two stores are told apart.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Settings {
public:
    /// The process's store (opened by the game at start-up).
    static Settings& instance();
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    /// Opens (or creates) the database file; closes any earlier one. False when the store
    /// fell back to memory.
    bool open(const std::string& path);
    void close();
    /// True when values are only kept in memory (no file, or the file cannot be written).
    bool isMemoryOnly() const;
    /// Warnings since open (also logged), for the game to tell the player once.
    const std::vector<std::string>& warnings() const;

    bool getBool(const std::string& key, bool fallback = false) const;
    std::int64_t getInt(const std::string& key, std::int64_t fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool hasKey(const std::string& key) const;
    /// Keys that start with prefix, sorted.
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const;
    /// Each returns false when the value could only be kept in memory.
    bool setBool(const std::string& key, bool value);
    bool setInt(const std::string& key, std::int64_t value);
    bool setString(const std::string& key, const std::string& value);
    /// A number that never goes down: the larger of the value on disk at the moment of the
    /// write (another process may have raised it) and the new one is kept, in one
    /// transaction; getInt then answers that larger value.
    bool raiseInt(const std::string& key, std::int64_t value);
    /// The same for a number that never goes up: the smaller of the two is kept.
    bool lowerInt(const std::string& key, std::int64_t value);
    /// Adds a record under prefix, as the key prefix + a twelve-digit number (the keys sort
    /// oldest first). The number is taken inside the write's transaction, one past the highest
    /// under prefix on disk then, so copies of the game sharing the file never give two
    /// records one number; the oldest records past the newest keep (at least one) are removed
    /// in the same transaction, and the store then lists what the disk holds under prefix,
    /// the other copies' records too. Until the record reaches the disk it is listed with the
    /// next number this store knows of. False when it could only be kept in memory.
    bool appendRecord(const std::string& prefix, const std::string& value, std::size_t keep);
    bool remove(const std::string& key);
    /// Tries again to write what is only kept in memory; true when nothing is left unsaved.
    bool flush();
    /// Runs after every write that reached the file, with the file's path (a browser page
    /// copies the file on to its lasting storage from there). Null: nothing more to do.
    void setAfterCommit(std::function<void(const std::string& path)> hook);
    /// Tells the store that saved values did not reach lasting storage after all (found after
    /// the write, as a browser's storage answers later): one warning until open() again.
    void reportNotKept(const std::string& why);
    /// How long a write waits for another process that holds the database (default 2000 ms)
    /// before the value is kept in memory and retried with the next write.
    void setBusyTimeout(int milliseconds);
    /// Counts the calls to open(): a reader can tell that what it remembers of the store is
    /// from an earlier opening.
    std::uint64_t openings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
