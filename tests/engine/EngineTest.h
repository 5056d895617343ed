#pragma once
// The base of every engine test fixture: the engine's process-wide state (the runtime, the
// caches, files, settings, log, random generator ...) back to its start-up value before and
// after each test, so that the tests pass alone, together and in any order.

#include <gtest/gtest.h>

#include "engine/ProcessState.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::resetProcessState(); }
    void TearDown() override { engine::resetProcessState(); }
};
