/*
 * Moves a node's two scale factors in a straight line from their values at the start to the given
 * end values.
 */
#include "core/Seconds.h"
#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float s) {
    return create(duration, s, s);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    ScaleTo* action = make<ScaleTo>(duration, sx, sy);
    action->duration_ = toSeconds(duration);
    return action;
}

Action* ScaleTo::clone() const {
    ScaleTo* copy = make<ScaleTo>(0.0f, endX_, endY_);
    copy->duration_ = duration_;
    return copy;
}

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Read at each start, so a repeated run begins at the scale found then.
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // The end values are set directly, so rounding in the blend cannot leave them slightly off.
    if (t >= 1.0f)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

}  // namespace engine
