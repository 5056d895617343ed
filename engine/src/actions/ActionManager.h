#pragma once
// Steps every running action once per frame. Actions belong to their node (Node keeps them
// in slots); the manager keeps the list of nodes that have actions, in the order they got
// their first one, so every run steps actions in the same order.

#include <cstdint>
#include <vector>

namespace engine {

class Node;

class ActionManager {
public:
    static ActionManager& instance();

    /// Makes sure the node is in the list (it just got an action).
    void track(Node* node);
    /// The node is being destroyed: it leaves the list.
    void forget(Node* node);
    /// One step of dt seconds for every action of every active node. Actions started during
    /// the walk first step in the next frame.
    void update(double dt);
    /// The generation an action added now gets (equal to the running walk's while one runs).
    std::uint64_t generationForNewAction() const { return walking_ ? generation_ : 0; }
    /// Stops every action of every node (the runtime's reset).
    void stopAll();
    std::size_t trackedNodes() const;

private:
    ActionManager() = default;
    std::vector<Node*> nodes_;
    std::uint64_t generation_ = 0;
    bool walking_ = false;
    bool nodesDirty_ = false;
};

}  // namespace engine
