/*
 * Creates and copies a timed wait whose length is kept in double seconds.
 */
#include "core/Seconds.h"
#include "engine/Action.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    DelayTime* action = make<DelayTime>(duration);
    action->duration_ = toSeconds(duration);
    return action;
}

Action* DelayTime::clone() const {
    DelayTime* copy = make<DelayTime>(0.0f);
    // Copied as a double, with no second rounding.
    copy->duration_ = duration_;
    return copy;
}

}  // namespace engine
