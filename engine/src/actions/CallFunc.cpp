#include "engine/Action.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> fn) {
    return make<CallFunc>(std::move(fn));
}

Action* CallFunc::clone() const {
    return make<CallFunc>(fn_);
}

void CallFunc::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

double CallFunc::step(double dt) {
    if (!done_) {
        done_ = true;
        // The call-back may remove the node and stop this action: nothing is destroyed
        // before the end of the frame, so this object outlives the call.
        if (fn_) fn_();
    }
    return dt;
}

}  // namespace engine
