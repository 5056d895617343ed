/*
 * Pushes script lines into a queue one at a time and takes the parsed commands out in the same
 * order; push() answers with an error text, which is empty when the line was accepted.
 */
#include "automation/ScriptQueue.h"

#include <gtest/gtest.h>

#include <string>

using Status = ScriptSource::Status;
using Kind = ScriptCommand::Kind;

TEST(ScriptQueueTest, LinesQueueInOrderABadOneIsRefusedAndTheRunGoesOn) {
    ScriptQueue queue("page");
    EXPECT_EQ(queue.next(true).status, Status::Pending) << "an empty queue must not block or end the run";

    EXPECT_EQ(queue.push("tap 10 20"), "");
    EXPECT_EQ(queue.push("# a comment"), "");
    EXPECT_EQ(queue.push(""), "");
    const std::string error = queue.push("jump 3");
    EXPECT_NE(error.find("unknown command \"jump\""), std::string::npos) << error;
    EXPECT_EQ(queue.push("wait 1"), "") << "a bad line refused every line after it";

    // The comment and the blank line were accepted but queued nothing, so the wait directly
    // follows the tap.
    ScriptSource::Next n = queue.next(false);
    ASSERT_EQ(n.status, Status::Command);
    EXPECT_EQ(n.command.kind, Kind::Tap);
    EXPECT_FLOAT_EQ(n.command.x, 10);
    EXPECT_FLOAT_EQ(n.command.y, 20);
    n = queue.next(false);
    ASSERT_EQ(n.status, Status::Command);
    EXPECT_EQ(n.command.kind, Kind::Wait);
    EXPECT_EQ(queue.next(false).status, Status::Pending);
}
