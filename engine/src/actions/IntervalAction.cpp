/*
 * Turns elapsed time into progress up to 1 and returns the time not used.
 */
#include <algorithm>

#include "core/Seconds.h"
#include "engine/Action.h"

namespace engine {

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    first_ = true;
}

double IntervalAction::step(double dt) {
    first_ = false;
    elapsed_ += dt;
    // A zero duration ends here, before the division.
    if (reached(elapsed_, duration_)) {
        update(1.0f);
        return std::max(0.0, elapsed_ - duration_);
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

bool IntervalAction::isDone() const {
    // first_ keeps a zero-length action unfinished until it has stepped once.
    return !first_ && reached(elapsed_, duration_);
}

}  // namespace engine
