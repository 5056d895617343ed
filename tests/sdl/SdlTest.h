#pragma once
// The base of every desktop-host test fixture: the engine's process-wide state back to its
// start-up value before and after each test, so that the tests pass alone, together and in
// any order.

#include <gtest/gtest.h>

#include "engine/ProcessState.h"

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override { engine::resetProcessState(); }
    void TearDown() override { engine::resetProcessState(); }
};
