// Pacing fixed 1/60 s steps to a clock: steady frames, uneven frames carrying their remainder,
// and a stall that catches up six steps and drops the rest. The clock is simulated.

#include <gtest/gtest.h>

#include "FramePacer.h"

using engine::sdl::FramePacer;

namespace {

constexpr double kStep = 1.0 / 60.0;

TEST(FramePacerTest, OneStepPerStepOfTime) {
    FramePacer pacer;
    pacer.reset(100.0);
    EXPECT_EQ(pacer.advance(100.0), 0);
    int steps = 0;
    for (int i = 1; i <= 600; ++i) steps += pacer.advance(100.0 + i * kStep);
    EXPECT_EQ(steps, 600);
}

TEST(FramePacerTest, UnevenFramesKeepTheirRemainder) {
    FramePacer pacer;
    pacer.reset(0);
    // 2.5 steps, then 0.75, then 0.75: 2, 1, 1 steps, nothing lost or invented.
    EXPECT_EQ(pacer.advance(2.5 * kStep), 2);
    EXPECT_NEAR(pacer.untilNext(2.5 * kStep), 0.5 * kStep, 1e-9);
    EXPECT_EQ(pacer.advance(3.25 * kStep), 1);
    EXPECT_EQ(pacer.advance(4.0 * kStep), 1);
    EXPECT_EQ(pacer.advance(4.5 * kStep), 0);
    EXPECT_NEAR(pacer.untilNext(4.5 * kStep), 0.5 * kStep, 1e-9);
    EXPECT_NEAR(pacer.untilNext(5.5 * kStep), 0, 1e-12);
}

TEST(FramePacerTest, FramesAStepApartGiveOneStepEachWhenAStepMayRunALittleEarly) {
    // A browser's animation frames: about one step apart, each a little early or late.
    const double jitter[] = {-0.3e-3, 0.4e-3, -0.2e-3, 0.5e-3, -0.4e-3, 0.1e-3, -0.5e-3, 0.2e-3};
    for (const double early : {0.0, kStep / 4}) {
        FramePacer pacer;
        pacer.reset(0);
        int none = 0, several = 0, total = 0;
        for (int i = 1; i <= 240; ++i) {
            const int steps = pacer.advance(i * kStep + jitter[i % 8], early);
            none += steps == 0;
            several += steps > 1;
            total += steps;
        }
        if (early == 0) {
            EXPECT_GT(none + several, 0) << "the jitter should make plain pacing uneven";
        } else {
            EXPECT_EQ(none, 0) << "a frame ran no step";
            EXPECT_EQ(several, 0) << "a frame ran two steps";
        }
        EXPECT_NEAR(total, 240, 1) << "steps were lost or invented, early " << early;
    }
}

TEST(FramePacerTest, AStallCatchesUpSixStepsAndDropsTheRest) {
    FramePacer pacer;
    pacer.reset(0);
    EXPECT_EQ(pacer.advance(kStep), 1);
    EXPECT_EQ(pacer.advance(kStep + 2.0), 6);  // two seconds frozen: 0.1 s is caught up
    // The dropped time is gone: the next steps come at the normal pace again.
    EXPECT_EQ(pacer.advance(2 * kStep + 2.0), 1);
    EXPECT_EQ(pacer.advance(2.5 * kStep + 2.0), 0);
    // Exactly six steps due are all run.
    EXPECT_EQ(pacer.advance(8 * kStep + 2.0), 6);
}

TEST(FramePacerTest, AClockGoingBackwardsGivesNoSteps) {
    FramePacer pacer;
    pacer.reset(10);
    EXPECT_EQ(pacer.advance(9), 0);
    EXPECT_EQ(pacer.advance(9 + kStep), 1);
}

}  // namespace
