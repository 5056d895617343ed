#pragma once
// Paces fixed steps to a real clock: how many steps are due at a moment, and how long until
// the next one. After a stall it catches up a bounded number of steps and drops the rest, so
// the game never races through seconds of missed frames.

namespace engine::sdl {

class FramePacer {
public:
    /// step: seconds per step; maxCatchUp: most steps run at once after a stall.
    explicit FramePacer(double step = 1.0 / 60.0, int maxCatchUp = 6)
        : step_(step), maxCatchUp_(maxCatchUp) {}

    /// Starts the clock at now (seconds); no step is due yet. Also after a pause.
    void reset(double now);
    /// The number of steps due at now (0 to maxCatchUp). Time beyond maxCatchUp steps is dropped.
    /// early: a step this close to due runs now, its remainder owed by the next call (a
    /// browser's animation frames come about one step apart, a little early or late).
    int advance(double now, double early = 0);
    /// Seconds from now until the next step is due (0 when one is due already).
    double untilNext(double now) const;

private:
    double step_;
    int maxCatchUp_;
    double last_ = 0;
    double owed_ = 0;  ///< clock time not yet turned into steps
};

}  // namespace engine::sdl
