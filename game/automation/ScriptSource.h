#pragma once
// Where a running script takes its commands from: a file parsed before the run, or a stream
// parsed line by line as the lines come.

#include <string>

#include "automation/ScriptCommand.h"

class ScriptSource {
public:
    enum class Status { Command, Pending, End, Error };
    struct Next {
        Status status = Status::End;
        ScriptCommand command;
        /// Status::Error: "FILE:LINE: what is wrong".
        std::string error;
    };

    virtual ~ScriptSource() = default;
    /// The next command. With wait false a source that has nothing yet answers Pending;
    /// with wait true it blocks until it has a command, an error or the end.
    virtual Next next(bool wait) = 0;
};
