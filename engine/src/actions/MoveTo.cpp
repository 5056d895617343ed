#include "core/Seconds.h"
#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, Vec2 to) {
    MoveTo* action = make<MoveTo>(duration, to);
    action->duration_ = toSeconds(duration);
    return action;
}

Action* MoveTo::clone() const {
    MoveTo* copy = make<MoveTo>(0.0f, to_);
    copy->duration_ = duration_;
    return copy;
}

void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
    delta_ = to_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since the last step (its own per-frame descent, say)
    // shifts the path: the moves add up.
    start_ += target_->getPosition() - previous_;
    const Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

}  // namespace engine
