#include "engine/Action.h"

namespace engine {

RepeatForever* RepeatForever::create(Action* action) {
    return action ? make<RepeatForever>(action) : nullptr;
}

Action* RepeatForever::clone() const {
    return make<RepeatForever>(inner_->clone());
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

double RepeatForever::step(double dt) {
    double left = dt;
    for (;;) {
        const double before = left;
        left = inner_->step(left);
        if (!target_ || !inner_->isDone()) return 0;
        // Each round starts with the time the last one left over, so rounds never drift.
        inner_->startWithTarget(target_);
        // A round that takes no time (an instant action) runs once a frame, not endlessly.
        if (left >= before) return 0;
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

}  // namespace engine
