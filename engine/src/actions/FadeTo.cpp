/*
 * Moves a node's opacity in a straight line from its value at the start to a set end value.
 */
#include <cmath>

#include "core/Seconds.h"
#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    FadeTo* action = make<FadeTo>(duration, opacity);
    action->duration_ = toSeconds(duration);
    return action;
}

Action* FadeTo::clone() const {
    FadeTo* copy = make<FadeTo>(0.0f, to_);
    copy->duration_ = duration_;
    return copy;
}

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Read at each start, so a repeated run fades from the opacity found then.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setOpacity(to_);
        return;
    }
    // From 200 to 100, t = 0.25 gives 175.
    const float o = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(o)));
}

}  // namespace engine
