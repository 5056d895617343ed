/*
 * Runs the per-frame callbacks of nodes: update() walks the updates first, then the timers, and
 * skips nodes that are not active. A node's update slot and timer flag live in the node itself, so
 * switching an update off needs no search. Removal during a walk only marks entries, and compact()
 * takes them out once the walk ends, so the indexes in use stay valid.
 */
#include "runtime/Scheduler.h"

#include <algorithm>
#include <new>

#include "core/Seconds.h"
#include "scene/NodeAccess.h"

namespace engine {

Scheduler& Scheduler::instance() {
    // Never destroyed: nodes may be released during static teardown and unschedule.
    alignas(Scheduler) static unsigned char storage[sizeof(Scheduler)];
    static Scheduler* const scheduler = ::new (storage) Scheduler();
    return *scheduler;
}

void Scheduler::scheduleUpdate(Node* node) {
    int& slot = NodeAccess::updateSlot(*node);
    if (slot >= 0) return;
    slot = static_cast<int>(updates_.size());
    updates_.push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) {
    int& slot = NodeAccess::updateSlot(*node);
    if (slot < 0) return;
    // Emptying the slot leaves the other entries where they are, so the slot numbers stored in
    // their nodes hold until compact() renumbers them.
    updates_[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    updatesDirty_ = true;
    if (!walking_) compact();
}

void Scheduler::schedule(Node* node, std::function<void(float)> fn, double interval, bool once,
                         const std::string& key) {
    unschedule(node, key);
    NodeAccess::hasTimers(*node) = true;
    timers_.push_back(std::make_unique<Timer>(Timer{node, key, std::move(fn), interval, 0.0, once, false}));
}

void Scheduler::unschedule(Node* node, const std::string& key) {
    for (auto& t : timers_) {
        if (t->dead || t->node != node || t->key != key) continue;
        t->dead = true;
        timersDirty_ = true;
    }
    if (!walking_) compact();
}

void Scheduler::unscheduleTimers(Node* node) {
    // The flag may still be true when no live timer is left, since unschedule() does not clear it;
    // that costs one scan.
    if (!NodeAccess::hasTimers(*node)) return;
    for (auto& t : timers_) {
        if (t->node != node) continue;
        t->dead = true;
        timersDirty_ = true;
    }
    NodeAccess::hasTimers(*node) = false;
    if (!walking_) compact();
}

void Scheduler::update(double dt) {
    walking_ = true;
    // The count is fixed before the walk, so an update switched on by a callback first runs in the
    // next frame. The timers below work the same way.
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        Node* node = updates_[i];
        if (node && NodeAccess::isActive(*node)) node->update(static_cast<float>(dt));
    }
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer* t = timers_[i].get();
        // dead is tested first because the node of a dead timer may already be destroyed.
        if (t->dead || !NodeAccess::isActive(*t->node)) continue;
        t->elapsed += dt;
        if (t->interval <= 0) {
            if (t->once) t->dead = timersDirty_ = true;
            t->fn(static_cast<float>(dt));
            continue;
        }
        // A long frame fires a short timer several times; the remainder carries over so a
        // repeating timer never drifts.
        while (!t->dead && reached(t->elapsed, t->interval) && NodeAccess::isActive(*t->node)) {
            // With an interval of 0.1, a frame of 0.25 s fires twice and leaves about 0.05 for the
            // next one.
            t->elapsed = std::max(0.0, t->elapsed - t->interval);
            if (t->once) t->dead = timersDirty_ = true;
            t->fn(static_cast<float>(t->interval));
        }
    }
    walking_ = false;
    compact();
}

void Scheduler::compact() {
    if (updatesDirty_) {
        std::size_t kept = 0;
        for (Node* node : updates_) {
            if (!node) continue;
            NodeAccess::updateSlot(*node) = static_cast<int>(kept);
            updates_[kept++] = node;
        }
        updates_.resize(kept);
        updatesDirty_ = false;
    }
    if (timersDirty_) {
        std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->dead; });
        timersDirty_ = false;
    }
}

void Scheduler::clear() {
    // A node that lives on needs its slot back at -1, or scheduleUpdate() would take it for
    // scheduled and ignore it.
    for (Node* node : updates_)
        if (node) NodeAccess::updateSlot(*node) = -1;
    updates_.clear();
    for (auto& t : timers_)
        if (!t->dead) NodeAccess::hasTimers(*t->node) = false;
    timers_.clear();
    updatesDirty_ = timersDirty_ = false;
}

}  // namespace engine
