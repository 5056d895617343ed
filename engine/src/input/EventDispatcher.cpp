/*
 * Keeps the registered listeners and passes touches and keys to them. A dispatch takes a list of
 * references from servingOrder() and checks each listener again just before calling it, because
 * handlers may add, remove or disable listeners. dispatchTouch() records a touch at Began and
 * looks it up for the later phases, which go to the one-by-one listeners that claimed it. A
 * swallowed touch does not reach the all-at-once listeners. Registration numbers from one counter
 * tell which listeners existed when a touch began.
 */
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "scene/NodeAccess.h"

namespace engine {

// Fixed at registration. Listeners of kind Other are stored, but no dispatch here serves them.
enum class ListenerKind { OneByOne, AllAtOnce, Keyboard, Other };

struct EventDispatcher::Impl {
    struct Entry {
        Ptr<Listener> listener;
        ListenerKind kind;
    };
    /// In registration order.
    std::vector<Entry> entries;
    /// Touches that began and have not ended, by id.
    std::map<int, Touch> touches;
    /// For each of them, the registration count when it began: listeners registered since
    /// (at or above it) do not take part in it.
    std::map<int, std::uint64_t> touchLimits;
    /// The next listener's registration number.
    std::uint64_t nextRegistration = 1;

    // Numbers only rise, so a listener removed and added again gets a new one and counts as new
    // for touches under way.
    void registerListener(Listener* l, ListenerKind kind) {
        l->registration_ = nextRegistration++;
        entries.push_back({Ptr<Listener>(l), kind});
    }

    static ListenerKind kindOf(Listener* l) {
        if (dynamic_cast<TouchOneByOneListener*>(l)) return ListenerKind::OneByOne;
        if (dynamic_cast<TouchAllAtOnceListener*>(l)) return ListenerKind::AllAtOnce;
        if (dynamic_cast<KeyboardListener*>(l)) return ListenerKind::Keyboard;
        return ListenerKind::Other;
    }

    std::vector<Ptr<Listener>> servingOrder(ListenerKind kind) const;

    bool contains(const Listener* l) const {
        return std::any_of(entries.begin(), entries.end(),
                           [l](const Entry& e) { return e.listener.get() == l; });
    }
};

namespace {

// The running scene's nodes that have listeners, in draw order (children below zero first,
// then the node, then the other children), then stably by global z-order.
void collectInDrawOrder(Node* node, std::vector<Node*>& out) {
    const std::vector<Node*>& children = node->getChildren();
    std::size_t i = 0;
    // Needs the children sorted by local z-order: the first one at zero or above ends this run.
    // Children at -1, 0 and 2 give -1, the node, 0, 2.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectInDrawOrder(children[i], out);
    if (NodeAccess::hasListeners(*node)) out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawOrder(children[i], out);
}

void collectSubtree(Node* node, std::unordered_set<const Node*>& out) {
    out.insert(node);
    for (Node* child : node->getChildren()) collectSubtree(child, out);
}

}  // namespace

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addListenerWithSceneGraphPriority(Listener* listener, Node* node) {
    if (!listener || !node) return;
    if (impl_->contains(listener)) {
        Log::warn("Events", "a listener was added twice; the second registration is ignored");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // Lets a listener that was removed earlier serve again; dispatches skip those with the flag
    // set.
    listener->removed_ = false;
    // collectInDrawOrder() finds the node by this flag; without it the listener would be stored
    // but not served.
    NodeAccess::hasListeners(*node) = true;
    impl_->registerListener(listener, Impl::kindOf(listener));
}

void EventDispatcher::addListenerWithFixedPriority(Listener* listener, int priority) {
    if (!listener) return;
    if (impl_->contains(listener)) {
        Log::warn("Events", "a listener was added twice; the second registration is ignored");
        return;
    }
    // No node marks a fixed-priority listener; servingOrder() and isLive() both test for this.
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->removed_ = false;
    impl_->registerListener(listener, Impl::kindOf(listener));
}

void EventDispatcher::removeListener(Listener* listener) {
    if (!listener) return;
    auto& entries = impl_->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->listener.get() != listener) continue;
        // A dispatch that still has this listener in its list sees the flag and skips it.
        listener->removed_ = true;
        // Otherwise a listener registered again could still hold a claim on an old touch.
        if (auto* one = dynamic_cast<TouchOneByOneListener*>(listener)) one->claimed_.clear();
        entries.erase(it);  // a dispatch under way holds its own references
        return;
    }
}

// The recursive form walks the child lists as they are now, so it must run while the children are
// still attached.
void EventDispatcher::removeListenersForNode(Node* node, bool recursive) {
    if (!node) return;
    std::unordered_set<const Node*> nodes;
    if (recursive)
        collectSubtree(node, nodes);
    else
        nodes.insert(node);
    std::erase_if(impl_->entries, [&](const Impl::Entry& e) {
        Listener* l = e.listener.get();
        if (!l->node_ || !nodes.count(l->node_)) return false;
        l->removed_ = true;
        if (auto* one = dynamic_cast<TouchOneByOneListener*>(l)) one->claimed_.clear();
        return true;
    });
    // Only this node's flag is cleared. Flags left on descendants cost a failed lookup in
    // servingOrder(), nothing more.
    NodeAccess::hasListeners(*node) = false;
}

// Touch records stay, unlike in forgetTouches(), but listeners added later take no part in those
// touches.
void EventDispatcher::removeAllListeners() {
    for (auto& e : impl_->entries) {
        e.listener->removed_ = true;
        if (auto* one = dynamic_cast<TouchOneByOneListener*>(e.listener.get())) one->claimed_.clear();
    }
    impl_->entries.clear();
}

std::size_t EventDispatcher::listenerCount() const {
    return impl_->entries.size();
}

namespace {

bool isLive(const Listener& l) {
    if (!l.isEnabled()) return false;
    const Node* node = l.getNode();
    return !node || NodeAccess::isActive(*node);
}

}  // namespace

// Listeners of one kind in serving order: node-tied ones of the running scene, topmost
// node first; then fixed priorities, lowest first (registration order breaks ties). The
// list holds references, so listeners removed during the dispatch stay valid until it ends.
std::vector<Ptr<Listener>> EventDispatcher::Impl::servingOrder(ListenerKind kind) const {
    std::vector<Ptr<Listener>> out;
    std::unordered_map<const Node*, std::vector<Listener*>> byNode;
    std::vector<Listener*> fixed;
    for (const auto& e : entries) {
        if (e.kind != kind) continue;
        Listener* l = e.listener.get();
        if (l->getNode())
            byNode[l->getNode()].push_back(l);
        else
            fixed.push_back(l);
    }
    // Node-tied listeners are left out when no scene runs or their node is not in the running one.
    if (!byNode.empty()) {
        if (Scene* scene = Runtime::instance().runningScene()) {
            std::vector<Node*> nodes;
            collectInDrawOrder(scene, nodes);
            // Stable, so equal global z-orders keep draw order. Nodes drawn A, B, C with global z
            // 0, 1, 0 sort to A, C, B and are served B, C, A.
            std::stable_sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
                return a->getGlobalZOrder() < b->getGlobalZOrder();
            });
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
                auto found = byNode.find(*it);
                if (found == byNode.end()) continue;
                for (Listener* l : found->second) out.emplace_back(l);
            }
        }
    }
    // Priorities 5, -1, 5 are served as -1, then both 5s in the order they were registered.
    std::stable_sort(fixed.begin(), fixed.end(), [](const Listener* a, const Listener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    for (Listener* l : fixed) out.emplace_back(l);
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    // A scene change through a fade takes no input: touches are dropped, not delayed.
    if (Runtime::instance().isTransitioning()) return;
    Impl& im = *impl_;
    auto known = im.touches.find(id);
    if (phase == TouchPhase::Began) {
        if (known != im.touches.end()) {
            // The same finger began again without ending: the old touch is forgotten.
            for (auto& e : im.entries)
                if (auto* one = dynamic_cast<TouchOneByOneListener*>(e.listener.get()))
                    std::erase(one->claimed_, id);
        }
        im.touches[id] = Touch{id, location, location, location};
        im.touchLimits[id] = im.nextRegistration;
    } else {
        if (known == im.touches.end()) return;  // never began (or began during a fade)
        // Saved before the new location overwrites it; the other way round both would be the same
        // point.
        known->second.previousLocation = known->second.location;
        known->second.location = location;
    }
    // A copy, because a handler may clear the records through forgetTouches(). Handlers get its
    // address, which is good only during the call.
    Touch touch = im.touches[id];
    // Listeners added from here on, by the handlers of this touch or of any other event since
    // it began, are not part of it.
    const std::uint64_t limit = im.touchLimits[id];
    // If the counter stood at 7 at Began, listeners 1 to 6 take part and the next one added,
    // number 7, does not.
    const auto tookPart = [limit](const Listener& l) { return l.registration_ < limit; };
    const bool ends = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    // Erased before any handler runs, so a handler that begins a new touch with the same id does
    // not lose it afterwards.
    if (ends) {
        im.touches.erase(id);
        im.touchLimits.erase(id);
    }

    bool swallowed = false;
    for (const Ptr<Listener>& p : im.servingOrder(ListenerKind::OneByOne)) {
        auto* l = static_cast<TouchOneByOneListener*>(p.get());
        if (l->removed_ || !tookPart(*l)) continue;
        if (phase == TouchPhase::Began) {
            // A listener that is not live at Began cannot claim the touch, so it misses the later
            // phases even if enabled in between.
            if (!isLive(*l) || !l->onTouchBegan) continue;
            if (!l->onTouchBegan(&touch)) continue;
            // The handler may have removed its own listener, which must not be left with a claim.
            if (!l->removed_) l->claimed_.push_back(id);
            // Reached only after the handler returned true: a listener that declines a touch
            // cannot swallow it.
            if (l->swallow_) {
                swallowed = true;
                break;
            }
            continue;
        }
        auto claim = std::find(l->claimed_.begin(), l->claimed_.end(), id);
        if (claim == l->claimed_.end()) continue;
        // Done before the handler, which may change claimed_ and so invalidate the iterator, and
        // also for a listener no longer live, so that no claim outlasts the touch.
        if (ends) l->claimed_.erase(claim);
        if (isLive(*l)) {
            const auto& handler = phase == TouchPhase::Moved   ? l->onTouchMoved
                                  : phase == TouchPhase::Ended ? l->onTouchEnded
                                                               : l->onTouchCancelled;
            if (handler) handler(&touch);
        }
        // Holds even if the listener is no longer live: the listeners after it did not get the
        // Began and must not get a later phase alone.
        if (l->swallow_) {
            swallowed = true;
            break;
        }
    }
    if (swallowed) return;

    // Holds just this touch, even while other fingers are down.
    const std::vector<Touch*> touches{&touch};
    for (const Ptr<Listener>& p : im.servingOrder(ListenerKind::AllAtOnce)) {
        auto* l = static_cast<TouchAllAtOnceListener*>(p.get());
        if (l->removed_ || !tookPart(*l) || !isLive(*l)) continue;
        const auto& handler = phase == TouchPhase::Began   ? l->onTouchesBegan
                              : phase == TouchPhase::Moved ? l->onTouchesMoved
                              : phase == TouchPhase::Ended ? l->onTouchesEnded
                                                           : l->onTouchesCancelled;
        if (handler) handler(touches);
    }
}

// Drops records and claims without calling any handler. Later phases of these touches are ignored
// until a new Began.
void EventDispatcher::forgetTouches() {
    impl_->touches.clear();
    impl_->touchLimits.clear();
    for (auto& e : impl_->entries)
        if (auto* one = dynamic_cast<TouchOneByOneListener*>(e.listener.get())) one->claimed_.clear();
}

void EventDispatcher::dispatchKey(Key key, bool pressed) {
    if (Runtime::instance().isTransitioning()) return;
    const std::uint64_t limit = impl_->nextRegistration;  // listeners added by the handlers miss it
    for (const Ptr<Listener>& p : impl_->servingOrder(ListenerKind::Keyboard)) {
        auto* l = static_cast<KeyboardListener*>(p.get());
        if (l->removed_ || l->registration_ >= limit || !isLive(*l)) continue;
        const auto& handler = pressed ? l->onKeyPressed : l->onKeyReleased;
        // The first handler that returns true ends the dispatch; a missing handler or false passes
        // the key on.
        if (handler && handler(key)) return;
    }
}

}  // namespace engine
