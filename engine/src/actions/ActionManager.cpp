#include "actions/ActionManager.h"

#include <new>

#include "scene/NodeAccess.h"

namespace engine {

ActionManager& ActionManager::instance() {
    // Never destroyed: nodes may be released during static teardown and call forget().
    alignas(ActionManager) static unsigned char storage[sizeof(ActionManager)];
    static ActionManager* const manager = ::new (storage) ActionManager();
    return *manager;
}

void ActionManager::track(Node* node) {
    int& index = NodeAccess::actionListIndex(*node);
    if (index >= 0) return;
    index = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
}

void ActionManager::forget(Node* node) {
    int& index = NodeAccess::actionListIndex(*node);
    if (index < 0) return;
    nodes_[static_cast<std::size_t>(index)] = nullptr;
    index = -1;
    nodesDirty_ = true;
}

void ActionManager::update(double dt) {
    walking_ = true;
    ++generation_;
    const std::size_t count = nodes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Node* node = nodes_[i];
        if (!node) continue;
        auto& slots = NodeAccess::actions(*node);
        if (NodeAccess::isActive(*node)) {
            // Indexes, not iterators: a step may add actions to this node (the vector grows)
            // or stop some (their slots are emptied, never erased during the walk).
            for (std::size_t j = 0; j < slots.size(); ++j) {
                Action* action = slots[j].action;
                if (!action || slots[j].generation == generation_) continue;
                action->step(dt);
                if (slots[j].action == action && action->isDone()) NodeAccess::stopSlot(*node, j);
                if (!NodeAccess::isActive(*node)) break;  // paused or removed from inside a step
            }
        }
        NodeAccess::compactActions(*node);
        if (slots.empty()) {
            nodes_[i] = nullptr;
            NodeAccess::actionListIndex(*node) = -1;
            nodesDirty_ = true;
        }
    }
    walking_ = false;
    if (nodesDirty_) {
        std::size_t kept = 0;
        for (Node* node : nodes_) {
            if (!node) continue;
            NodeAccess::actionListIndex(*node) = static_cast<int>(kept);
            nodes_[kept++] = node;
        }
        nodes_.resize(kept);
        nodesDirty_ = false;
    }
}

void ActionManager::stopAll() {
    const std::vector<Node*> nodes = nodes_;
    for (Node* node : nodes)
        if (node) node->stopAllActions();
}

std::size_t ActionManager::trackedNodes() const {
    std::size_t n = 0;
    for (Node* node : nodes_)
        if (node) ++n;
    return n;
}

}  // namespace engine
