#include "automation/ScriptStream.h"

#include <chrono>
#include <thread>

#include <engine/QuitSignals.h>

ScriptStream::ScriptStream(std::istream& in, std::string sourceName, bool background)
    : in_(in), parser_(std::move(sourceName)) {
    if (!background) return;
    shared_ = std::make_shared<Shared>();
    std::thread([shared = shared_, stream = &in_] {
        for (std::string line; ScriptParser::readLine(*stream, line);) {
            // A line too long to take ends the reading: the parser refuses it.
            const bool tooLong = line.size() > ScriptParser::kMaxLineBytes;
            std::lock_guard lock(shared->mutex);
            shared->lines.push_back(std::move(line));
            shared->ready.notify_one();
            if (tooLong) break;
        }
        std::lock_guard lock(shared->mutex);
        shared->ended = true;
        shared->ready.notify_one();
    }).detach();
}

std::optional<std::string> ScriptStream::nextLine(bool wait, bool& pending) {
    pending = false;
    if (!shared_) {
        std::string line;
        if (ScriptParser::readLine(in_, line)) return line;
        return std::nullopt;
    }
    std::unique_lock lock(shared_->mutex);
    // A quit signal may land on any thread, so the wait looks for it now and then: the game
    // ends at once instead of when the next line comes.
    if (wait)
        while (!shared_->ready.wait_for(lock, std::chrono::milliseconds(50),
                                        [&] { return !shared_->lines.empty() || shared_->ended; }))
            if (engine::QuitSignals::received()) return std::nullopt;
    if (!shared_->lines.empty()) {
        std::string line = std::move(shared_->lines.front());
        shared_->lines.pop_front();
        return line;
    }
    pending = !shared_->ended;
    return std::nullopt;
}

ScriptSource::Next ScriptStream::next(bool wait) {
    while (!done_) {
        bool pending = false;
        auto line = nextLine(wait, pending);
        if (pending) return {Status::Pending, {}, {}};
        if (!line) break;
        auto command = parser_.feed(*line);
        if (parser_.failed()) {
            done_ = true;
            return {Status::Error, {}, parser_.error()};
        }
        if (command) return {Status::Command, std::move(*command), {}};
    }
    done_ = true;
    return {};
}
