#pragma once
// Per-node frame updates and timers. Updates run in the order they were switched on; timers
// in the order they were made. Entries are emptied, not erased, while a walk runs, so a node
// may switch itself (or others) off, or be removed, from inside its own update or timer.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    static Scheduler& instance();

    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    /// A timer of the node under key, replacing one with the same key. interval 0: every
    /// frame; once: fires a single time after interval seconds.
    void schedule(Node* node, std::function<void(float)> fn, double interval, bool once,
                  const std::string& key);
    void unschedule(Node* node, const std::string& key);
    /// Every timer of the node (its update stays).
    void unscheduleTimers(Node* node);
    /// Updates of active nodes, then their timers.
    void update(double dt);
    /// Drops everything (the runtime's reset).
    void clear();

private:
    Scheduler() = default;
    struct Timer {
        Node* node;
        std::string key;
        std::function<void(float)> fn;
        double interval;
        double elapsed;
        bool once;
        bool dead;
    };
    void compact();

    std::vector<Node*> updates_;
    // Held by pointer: a timer's function must not move while it runs and adds timers.
    std::vector<std::unique_ptr<Timer>> timers_;
    bool updatesDirty_ = false;
    bool timersDirty_ = false;
    bool walking_ = false;
};

}  // namespace engine
