#pragma once
// Commands handed in one line at a time by another program while the game runs on its real
// clock (a web page's JavaScript). Each line is checked when it comes: a bad one is refused
// with its error and the run goes on. Waiting for the next line never blocks: with nothing
// queued the run simply goes on.

#include <deque>
#include <string>

#include "automation/ScriptSource.h"

class ScriptQueue : public ScriptSource {
public:
    explicit ScriptQueue(std::string sourceName);
    /// Queues the line's command; "" when taken (a blank or comment line too), else the error.
    std::string push(const std::string& line);
    Next next(bool wait) override;

private:
    std::string sourceName_;
    std::deque<ScriptCommand> commands_;
};
