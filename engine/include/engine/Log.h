#pragma once
// Debug log lines with a priority and a tag: written to stderr and kept in memory (bounded)
// for tests and dumps.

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
    static void clear();
};

}  // namespace engine
