#include "automation/ScriptQueue.h"

#include "automation/ScriptParser.h"

ScriptQueue::ScriptQueue(std::string sourceName) : sourceName_(std::move(sourceName)) {}

std::string ScriptQueue::push(const std::string& line) {
    // One parser a line, so one bad line does not refuse every line after it.
    ScriptParser parser(sourceName_);
    auto command = parser.feed(line);
    if (parser.failed()) return parser.error();
    if (command) commands_.push_back(std::move(*command));
    return "";
}

ScriptSource::Next ScriptQueue::next(bool) {
    if (commands_.empty()) return {Status::Pending, {}, {}};
    Next n{Status::Command, std::move(commands_.front()), {}};
    commands_.pop_front();
    return n;
}
