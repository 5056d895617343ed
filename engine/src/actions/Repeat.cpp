/*
 * Runs one inner action a fixed number of times, restarting the same object and giving each round
 * the time the last one left.
 */
#include "engine/Action.h"

namespace engine {

Repeat* Repeat::create(Action* action, unsigned times) {
    return action ? make<Repeat>(action, times) : nullptr;
}

Action* Repeat::clone() const {
    return make<Repeat>(inner_->clone(), times_);
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = 0;
    // With 0 times it is done already and the inner action never starts.
    if (times_ > 0) inner_->startWithTarget(target);
}

double Repeat::step(double dt) {
    double left = dt;
    while (done_ < times_) {
        left = inner_->step(left);
        // No target means this action was stopped from inside the inner step.
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        if (++done_ < times_) inner_->startWithTarget(target_);
    }
    return left;
}

bool Repeat::isDone() const {
    return done_ >= times_;
}

void Repeat::stop() {
    if (done_ < times_) inner_->stop();
    Action::stop();
}

double Repeat::getDuration() const {
    const double d = inner_->getDuration();
    return d < 0 ? -1 : d * times_;
}

}  // namespace engine
