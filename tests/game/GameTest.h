#pragma once
// The base of every game test fixture: all process-wide state, the engine's and the game's
// (GameData, the walking speeds, the platform bindings, the sound player ...), back to its
// start-up value before and after each test, so that the tests pass alone, together and in
// any order.

#include <gtest/gtest.h>

#include "automation/ProcessReset.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override { resetProcessState(); }
};
