/*
 * Runs an inner interval action along a sine curve: this wrapper keeps the time and passes bent
 * progress to the inner update.
 */
#include <cmath>
#include <numbers>

#include "engine/Action.h"

namespace engine {

EaseSineOut::EaseSineOut(IntervalAction* a) : IntervalAction(a->getDuration()), inner_(a) {}

EaseSineOut* EaseSineOut::create(IntervalAction* action) {
    return action ? make<EaseSineOut>(action) : nullptr;
}

Action* EaseSineOut::clone() const {
    return make<EaseSineOut>(static_cast<IntervalAction*>(inner_->clone()));
}

void EaseSineOut::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseSineOut::update(float t) {
    // t = 0.5 gives about 0.707; the end is passed on as exactly 1.
    inner_->update(t >= 1.0f ? 1.0f : static_cast<float>(std::sin(t * std::numbers::pi / 2)));
}

void EaseSineOut::stop() {
    inner_->stop();
    IntervalAction::stop();
}

}  // namespace engine
