/*
 * Creates and copies relative moves and sets their state at the start.
 */
#include "core/Seconds.h"
#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, Vec2 by) {
    MoveBy* action = make<MoveBy>(duration, by);
    action->duration_ = toSeconds(duration);
    return action;
}

Action* MoveBy::clone() const {
    MoveBy* copy = make<MoveBy>(0.0f, by_);
    copy->duration_ = duration_;
    return copy;
}

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Taken at each start, so a repeated run goes on from where the node is then.
    start_ = previous_ = target->getPosition();
    delta_ = by_;
}

}  // namespace engine
