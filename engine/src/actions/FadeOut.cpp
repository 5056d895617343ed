/*
 * Creates and copies FadeOut actions, their length held in double seconds.
 */
#include "core/Seconds.h"
#include "engine/Action.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    FadeOut* action = make<FadeOut>(duration);
    action->duration_ = toSeconds(duration);
    return action;
}

Action* FadeOut::clone() const {
    FadeOut* copy = make<FadeOut>(0.0f);
    // Copied as a double, with no second rounding.
    copy->duration_ = duration_;
    return copy;
}

}  // namespace engine
