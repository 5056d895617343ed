/*
 * Checks the shared random generator for repeatable sequences, exact bounds and even spread. Each
 * test sets its own seed first, so its draws, and therefore its result, are the same on every run.
 * Draws advance one common state, which makes their order part of what is tested.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "EngineTest.h"

using engine::Random;

namespace {

using RandomTest = EngineTest;

std::vector<int> draws(int n, int lo, int hi) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::integer(lo, hi));
    return out;
}

TEST_F(RandomTest, SameSeedGivesTheSameSequenceOnEveryMachine) {
    Random::seed(42);
    EXPECT_EQ(Random::currentSeed(), 42u);
    const auto a = draws(200, 0, 1000);
    // Drawn after the 200 integers, so it matches later only if a mix of integer and real draws
    // replays as well.
    const double r = Random::real(0.0, 1.0);
    Random::seed(42);
    EXPECT_EQ(draws(200, 0, 1000), a);
    EXPECT_EQ(Random::real(0.0, 1.0), r);
    Random::seed(43);
    EXPECT_NE(draws(200, 0, 1000), a);

    // Pinned values: a change of generator or distribution would change every seeded replay.
    Random::seed(7);
    EXPECT_EQ(draws(6, 1, 100), (std::vector<int>{95, 75, 39, 65, 65, 22}));
}

TEST_F(RandomTest, IntegerIncludesBothBoundsAndNothingOutside) {
    Random::seed(1);
    std::map<int, int> seen;
    constexpr int kDraws = 60000;
    for (int i = 0; i < kDraws; ++i) ++seen[Random::integer(-2, 3)];
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.begin()->first, -2);
    EXPECT_EQ(seen.rbegin()->first, 3);
    for (const auto& [value, count] : seen) {
        // With 60000 draws over six values each is expected 10000 times; the limits allow 10
        // percent either way, above 9000 and below 11000.
        EXPECT_GT(count, kDraws / 6 * 9 / 10) << value;
        EXPECT_LT(count, kDraws / 6 * 11 / 10) << value;
    }
}

TEST_F(RandomTest, IntegerEdgeRanges) {
    Random::seed(3);
    EXPECT_EQ(Random::integer(5, 5), 5);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 200; ++i) {
        const int v = Random::integer(9, 8);  // reversed bounds are swapped
        ASSERT_TRUE(v == 8 || v == 9);
        sawLo |= v == 8;
        sawHi |= v == 9;
    }
    EXPECT_TRUE(sawLo && sawHi);
    // The widest range must not overflow: both signs come up.
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        const int v = Random::integer(INT_MIN, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST_F(RandomTest, RealStaysInTheHalfOpenRange) {
    Random::seed(5);
    // Each starts at the far end of the range, so the draws have to pull both to their proper
    // side.
    float fmin = 1, fmax = 0;
    for (int i = 0; i < 20000; ++i) {
        const float f = Random::real(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        fmin = std::min(fmin, f);
        fmax = std::max(fmax, f);
        const double d = Random::real(-3.0, -2.5);
        ASSERT_GE(d, -3.0);
        ASSERT_LT(d, -2.5);
        // The upper bound is the very next float after 1, so 1 is the only value allowed; rounding
        // up would return the excluded bound.
        const float tiny = Random::real(1.0f, std::nextafter(1.0f, 2.0f));
        ASSERT_EQ(tiny, 1.0f);
    }
    EXPECT_LT(fmin, 0.01f);
    EXPECT_GT(fmax, 0.99f);
    // Equal bounds leave the half-open range empty, and the bound itself is returned.
    EXPECT_EQ(Random::real(2.0, 2.0), 2.0);
}

}  // namespace
