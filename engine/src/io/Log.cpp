/*
 * Keeps recent log lines in memory, numbered in the order they arrive, and echoes them to stderr
 * when echo is on and their priority is high enough. The printf-style methods build their text
 * first and pass it to write, which prints and stores under one mutex. A reader can take nextIndex
 * before some work and give it to since afterwards to get the lines logged in between, as far as
 * they are still kept.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>

namespace engine {
namespace {

// Enough for a long scripted run's dump without growing without bound.
constexpr std::size_t kKeptLines = 10000;

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    // Index of the next line; clear leaves it alone, so an index a caller holds stays meaningful.
    std::uint64_t next = 0;
    bool echo = true;
    LogPriority echoFrom = LogPriority::Verbose;
};

// Never destroyed: destructors of other singletons may still log during static teardown.
LogState& state() {
    alignas(LogState) static unsigned char storage[sizeof(LogState)];
    static LogState* const s = ::new (storage) LogState();
    return *s;
}

const char* priorityName(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose:
            return "V";
        case LogPriority::Debug:
            return "D";
        case LogPriority::Info:
            return "I";
        case LogPriority::Warn:
            return "W";
        case LogPriority::Error:
            return "E";
    }
    return "?";
}

std::string format(const char* fmt, va_list args) {
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the second pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // An empty or failed format gives empty text; the line is still logged.
    if (needed <= 0) return {};
    // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it
    // again.
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

}  // namespace

void Log::write(LogPriority p, const std::string& tag, const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo && p >= s.echoFrom)
        std::fprintf(stderr, "%s/%s: %s\n", priorityName(p), tag.c_str(), text.c_str());
    s.lines.push_back(LogLine{s.next++, p, tag, text});
    if (s.lines.size() > kKeptLines) s.lines.pop_front();
}

void Log::debug(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    write(LogPriority::Debug, tag, text);
}

void Log::warn(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    write(LogPriority::Warn, tag, text);
}

void Log::error(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    write(LogPriority::Error, tag, text);
}

std::vector<LogLine> Log::since(std::uint64_t from) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<LogLine> out;
    if (s.lines.empty() || from >= s.next) return out;
    const std::uint64_t oldest = s.lines.front().index;
    // Kept lines have consecutive indexes, so the distance from the oldest is a position: with 5
    // to 9 kept, from 7 skips 2, and from 3 skips none.
    const std::size_t skip = from > oldest ? static_cast<std::size_t>(from - oldest) : 0;
    out.assign(s.lines.begin() + static_cast<std::ptrdiff_t>(skip), s.lines.end());
    return out;
}

std::uint64_t Log::nextIndex() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.next;
}

void Log::setEcho(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

void Log::setEchoLevel(LogPriority lowest) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echoFrom = lowest;
}

void Log::clear() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

}  // namespace engine
