/*
 * Turns a node by a fixed angle, measured from its rotation at the start.
 */
#include "core/Seconds.h"
#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
    RotateBy* action = make<RotateBy>(duration, degrees);
    action->duration_ = toSeconds(duration);
    return action;
}

Action* RotateBy::clone() const {
    RotateBy* copy = make<RotateBy>(0.0f, by_);
    copy->duration_ = duration_;
    return copy;
}

void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // Sets an absolute value: from 30 by 90, t = 0.5 gives 75. Rotation set elsewhere meanwhile is
    // overwritten.
    if (target_) target_->setRotation(start_ + by_ * t);
}

}  // namespace engine
