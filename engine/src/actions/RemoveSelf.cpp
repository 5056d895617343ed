/*
 * Removes its target from the parent through the call-back of CallFunc.
 */
#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

RemoveSelf::RemoveSelf(bool cleanup) : CallFunc(nullptr), cleanup_(cleanup) {
    // Captures this, so clone() builds a new object instead of copying fn_.
    fn_ = [this] {
        if (Node* node = target_) node->removeFromParentAndCleanup(cleanup_);
    };
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return make<RemoveSelf>(cleanup);
}

Action* RemoveSelf::clone() const {
    return make<RemoveSelf>(cleanup_);
}

}  // namespace engine
