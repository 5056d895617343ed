#include "FramePacer.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

// Clock readings are not exact multiples of the step: a step due within a nanosecond counts.
constexpr double kSlack = 1e-9;

}  // namespace

void FramePacer::reset(double now) {
    last_ = now;
    owed_ = 0;
}

int FramePacer::advance(double now, double early) {
    owed_ += std::max(0.0, now - last_);
    last_ = now;
    early = std::max(kSlack, early);
    const double due = std::floor((owed_ + early) / step_);
    if (due > maxCatchUp_) {
        owed_ = 0;
        return maxCatchUp_;
    }
    owed_ = std::max(kSlack - early, owed_ - due * step_);
    return static_cast<int>(due);
}

double FramePacer::untilNext(double now) const {
    return std::max(0.0, step_ - owed_ - std::max(0.0, now - last_));
}

}  // namespace engine::sdl
