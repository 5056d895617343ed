#pragma once
// Commands parsed before the run (a script file): the whole file is checked first, so a bad
// line stops the program before anything runs.

#include <vector>

#include "automation/ScriptSource.h"

class ScriptFile : public ScriptSource {
public:
    explicit ScriptFile(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}
    Next next(bool wait) override;
    /// The commands not yet handed out.
    const std::vector<ScriptCommand>& commands() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;
    std::size_t position_ = 0;
};
