#pragma once
// Debug log lines with a priority and a tag: kept in memory (bounded) for tests and dumps, and
// written to stderr from a chosen priority up.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class LogPriority { Verbose, Debug, Info, Warn, Error };

struct LogLine {
    std::uint64_t index;  ///< running number since start
    LogPriority priority;
    std::string tag;
    std::string text;
};

class Log {
public:
    static void write(LogPriority p, const std::string& tag, const std::string& text);
    /// printf-style, Debug priority.
    static void debug(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void warn(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void error(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    /// Lines with index >= from that are still kept, oldest first.
    static std::vector<LogLine> since(std::uint64_t from);
    /// The index the next line will get.
    static std::uint64_t nextIndex();
    /// Whether lines also go to stderr (default on).
    static void setEcho(bool on);
    /// The lowest priority that goes to stderr (default: every line). Lines below it are still
    /// kept in memory.
    static void setEchoLevel(LogPriority lowest);
    static void clear();
};

}  // namespace engine
