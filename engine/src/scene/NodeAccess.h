#pragma once
// Engine-internal access to a node's bookkeeping (its actions, its places in the action
// manager's and scheduler's lists, its listener and timer flags).

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

class NodeAccess {
public:
    using ActionSlot = Node::ActionSlot;

    static std::vector<ActionSlot>& actions(Node& n) { return n.actions_; }
    static bool& actionsDirty(Node& n) { return n.actionsDirty_; }
    static int& actionListIndex(Node& n) { return n.actionListIndex_; }
    static int& updateSlot(Node& n) { return n.updateSlot_; }
    static int updateSlot(const Node& n) { return n.updateSlot_; }
    static bool& hasTimers(Node& n) { return n.hasTimers_; }
    static bool& hasListeners(Node& n) { return n.hasListeners_; }
    /// True when the node's actions, update, timers and listeners are live this frame.
    static bool isActive(const Node& n) { return n.running_ && !n.paused_; }

    /// Stops the action in slot i (if any) and drops the node's reference to it. The slot is
    /// emptied, not erased: a walk over the slots may be under way.
    static void stopSlot(Node& n, std::size_t i) {
        Action* a = n.actions_[i].action;
        if (!a) return;
        n.actions_[i].action = nullptr;
        n.actionsDirty_ = true;
        a->stop();
        a->release();
    }

    /// Erases emptied slots.
    static void compactActions(Node& n) {
        if (!n.actionsDirty_) return;
        std::erase_if(n.actions_, [](const ActionSlot& s) { return s.action == nullptr; });
        n.actionsDirty_ = false;
    }
};

}  // namespace engine
