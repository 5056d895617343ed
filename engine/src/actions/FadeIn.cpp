/*
 * Creates and copies FadeIn actions, their length held in double seconds.
 */
#include "core/Seconds.h"
#include "engine/Action.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    FadeIn* action = make<FadeIn>(duration);
    action->duration_ = toSeconds(duration);
    return action;
}

Action* FadeIn::clone() const {
    FadeIn* copy = make<FadeIn>(0.0f);
    // Copied as a double, with no second rounding.
    copy->duration_ = duration_;
    return copy;
}

}  // namespace engine
