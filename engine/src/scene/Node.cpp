/*
 * Implements the scene tree: ownership of children, transforms, opacity, actions, callbacks and
 * the drawing walk. A parent holds one reference to each child, and onEnter(), onExit() and
 * cleanup() pass from a node down to its children. Transforms, bounding boxes and child order are
 * worked out only when asked for, behind flags that the setters change. Actions sit in slots of
 * the node and are tracked by ActionManager, while updates and timers are kept by Scheduler.
 * visit() draws a subtree, handing the world transform and opacity down as it goes.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "actions/ActionManager.h"
#include "core/Seconds.h"
#include "core/WorkCounters.h"
#include "engine/Action.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "runtime/Scheduler.h"
#include "scene/NodeAccess.h"

namespace engine {

namespace {

// Running number of addChild / setLocalZOrder calls: the tie-break between equal z-orders.
std::uint64_t gArrivalCounter = 0;

// Multiplies two opacities as fractions of 255, rounding to nearest: 128 and 128 give (16384 +
// 127) / 255 = 64. With 255 on one side the other value comes back unchanged.
std::uint8_t multiplyOpacity(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    // A child that someone else still holds outlives this node, so its parent pointer must be
    // cleared before the reference is given back. No onExit() or cleanup() is called on the
    // children here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    for (std::size_t i = 0; i < actions_.size(); ++i) NodeAccess::stopSlot(*this, i);
    actions_.clear();
    // ActionManager, Scheduler and the event system refer to nodes by plain pointer, so each has
    // to drop this one before its memory goes.
    ActionManager::instance().forget(this);
    Scheduler::instance().unscheduleUpdate(this);
    Scheduler::instance().unscheduleTimers(this);
    if (hasListeners_) Runtime::instance().events().removeListenersForNode(this);
}

Node* Node::create() {
    Node* node = make<Node>();
    node->init();
    return node;
}

bool Node::init() {
    return true;
}

// --- tree -----------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZ_);
}

// Takes a reference to the child and, if this node is running, makes the child enter at once. A
// child that already has a parent is left where it is, so moving one means removing it first.
void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    if (child == this || child->parent_) {
        Log::warn("Node", "addChild: '%s' already has a parent; not added", child->name_.c_str());
        return;
    }
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->orderOfArrival_ = ++gArrivalCounter;
    // An equal z-order needs no sort, because the newcomer has the highest arrival number and
    // belongs last anyway. After children at 0 and 5, adding another 5 keeps the order, while
    // adding 3 breaks it.
    if (!children_.empty() && !childrenDirty_ && children_.back()->localZ_ > localZOrder)
        childrenDirty_ = true;
    children_.push_back(child);
    if (running_) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZOrder);
}

Node* Node::getChildByName(const std::string& name) const {
    // Sorting first makes the lowest child in drawing order win when several share the name.
    sortChildren();
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // Arrival numbers differ between children, so the order is fully determined even though
    // std::sort is not stable.
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->localZ_ != r->localZ_ ? l->localZ_ < r->localZ_ : l->orderOfArrival_ < r->orderOfArrival_;
    });
    childrenDirty_ = false;
    ++WorkCounters::instance().childSorts;
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

// The parent gives up its reference here, so this node may no longer exist afterwards unless
// someone else holds it.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    // The hooks may change this node's children: find the child again afterwards.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a hook already removed the child, its reference was given back then, and a second release
    // would be one too many. The search result is tested before the child is followed, as the
    // child may be gone.
    if (it == children_.end() || child->parent_ != this) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// Works from a copy in two passes: the old children leave and are cleaned up first, and only then
// are references dropped. Unless a hook removes it, a child is thus still attached while its
// siblings' hooks run. Children that hooks add are not in the copy and stay.
void Node::removeAllChildren() {
    const std::vector<Node*> old = children_;
    for (Node* child : old) {
        if (child->parent_ != this) continue;
        if (child->running_) child->onExit();
        child->cleanup();
    }
    for (Node* child : old) {
        auto it = std::find(children_.begin(), children_.end(), child);
        if (it == children_.end() || child->parent_ != this) continue;
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    // A fresh arrival number puts the node last among siblings of equal z-order, even when z has
    // not changed.
    orderOfArrival_ = ++gArrivalCounter;
    if (parent_) parent_->childrenDirty_ = true;
}

// Climbs to the root of the tree; the result is null when that root is not a Scene, as for a
// detached subtree.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- transform ------------------------------------------------------------------------------

void Node::markTransformDirty() {
    transformDirty_ = true;
    boundingBoxValid_ = false;
}

// Setting a value a node already has leaves its transform valid: the game sets positions and
// scales every frame that often do not change.
void Node::setPosition(Vec2 p) {
    if (p == position_) return;
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 a) {
    if (a == anchor_) return;
    anchor_ = a;
    markTransformDirty();
}

void Node::setScale(float s) {
    setScale(s, s);
}

void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setScaleX(float sx) {
    setScale(sx, scaleY_);
}

void Node::setScaleY(float sy) {
    setScale(scaleX_, sy);
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setContentSize(const Size& s) {
    if (s == contentSize_) return;
    // The anchor is a fraction of the content size, so a new size shifts the node's origin and
    // makes the transform stale too.
    contentSize_ = s;
    markTransformDirty();
}

// Rebuilds the cached matrix from scale, rotation, anchor and position if a setter marked it
// stale. A rotation of 90 gives b = -1 and c = 1 at scale 1, which takes the point (1, 0) to (0,
// -1).
Transform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return localTransform_;
    double cs = 1, sn = 0;
    if (rotation_ != 0) {
        // Clockwise in a y-up space.
        const double rad = static_cast<double>(rotation_) * std::numbers::pi / 180.0;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    Transform& t = localTransform_;
    t.a = static_cast<float>(cs * scaleX_);
    t.b = static_cast<float>(-sn * scaleX_);
    t.c = static_cast<float>(sn * scaleY_);
    t.d = static_cast<float>(cs * scaleY_);
    // The translation is chosen so that the anchor point lands on position_. With size 100 x 50,
    // anchor (0.5, 0.5), scale 2 and no rotation, the node's origin lies 100 left of and 50 below
    // the position.
    const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    transformDirty_ = false;
    ++WorkCounters::instance().transformsRecomputed;
    return t;
}

Transform Node::getNodeToWorldTransform() const {
    Transform t = getNodeToParentTransform();
    // Each ancestor is applied on the left, from the nearest parent up to the root. The result is
    // not cached, so the cost grows with the depth of the node.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

// The box is in the parent's space and covers this node's own content size only, not its children.
Rect Node::getBoundingBox() const {
    if (!boundingBoxValid_) {
        boundingBox_ = getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
        boundingBoxValid_ = true;
    }
    return boundingBox_;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getNodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

// --- look -----------------------------------------------------------------------------------

void Node::setOpacity(std::uint8_t o) {
    opacity_ = o;
}

// Climbs for as long as each parent cascades its opacity, and stops at the first that does not.
// visit() applies the same rule from the top down, so the two must change together.
std::uint8_t Node::getDisplayedOpacity() const {
    if (parent_ && parent_->cascadeOpacity_) return multiplyOpacity(opacity_, parent_->getDisplayedOpacity());
    return opacity_;
}

// --- actions --------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    if (action->getTarget()) {
        // One action object steps one node at a time; clone() gives another.
        Log::warn("Node", "runAction: the action is already running; run a clone instead");
        return action;
    }
    // This reference belongs to the slot added below; NodeAccess::stopSlot() gives it back.
    action->retain();
    action->startWithTarget(this);
    ActionManager& manager = ActionManager::instance();
    actions_.push_back({action, manager.generationForNewAction()});
    manager.track(this);
    return action;
}

void Node::stopAllActions() {
    // The size is read again on each pass, as stopping an action may run code that starts another.
    // Slots are emptied rather than erased, so the index stays right.
    for (std::size_t i = 0; i < actions_.size(); ++i) NodeAccess::stopSlot(*this, i);
}

void Node::stopAction(Action* action) {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].action == action) {
            NodeAccess::stopSlot(*this, i);
            return;
        }
}

// Stops only the first match, which is the one started earliest. kInvalidTag never matches.
void Node::stopActionByTag(int tag) {
    if (tag == Action::kInvalidTag) return;
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].action && actions_[i].action->getTag() == tag) {
            NodeAccess::stopSlot(*this, i);
            return;
        }
}

void Node::stopAllActionsByTag(int tag) {
    if (tag == Action::kInvalidTag) return;
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].action && actions_[i].action->getTag() == tag) NodeAccess::stopSlot(*this, i);
}

Action* Node::getActionByTag(int tag) const {
    if (tag == Action::kInvalidTag) return nullptr;
    for (const ActionSlot& s : actions_)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    // Emptied slots remain until they are compacted, so the size of the vector could be too high.
    return static_cast<std::size_t>(std::count_if(actions_.begin(), actions_.end(),
                                                  [](const ActionSlot& s) { return s.action != nullptr; }));
}

std::size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return static_cast<std::size_t>(std::count_if(
        actions_.begin(), actions_.end(),
        [tag](const ActionSlot& s) { return s.action != nullptr && s.action->getTag() == tag; }));
}

// --- per-frame update and timers ------------------------------------------------------------

void Node::scheduleUpdate() {
    Scheduler::instance().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    Scheduler::instance().unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const {
    return NodeAccess::updateSlot(*this) >= 0;
}

void Node::update(float) {}

// One-time and repeating timers share their keys: using a key again replaces the node's earlier
// timer of either kind.
void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    Scheduler::instance().schedule(this, std::move(fn), toSeconds(delay), true, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    Scheduler::instance().schedule(this, std::move(fn), toSeconds(interval), false, key);
}

void Node::unschedule(const std::string& key) {
    Scheduler::instance().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    Scheduler::instance().unscheduleTimers(this);
}

// Affects this node alone, not its children, and does not stop it from being drawn. Its timers
// keep the time they have gathered and go on from there after resume().
void Node::pause() {
    paused_ = true;
}

void Node::resume() {
    paused_ = false;
}

// --- hooks ----------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so a child added by a hook enters through addChild();
    // the running_ test below then keeps it from entering twice.
    running_ = true;
    // A hook may add or remove children: walk a copy and skip those that left meanwhile.
    const std::vector<Node*> children = getChildren();
    for (Node* child : children)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onExit() {
    // Cleared first, so a child that a hook adds during the exit is not made to enter.
    running_ = false;
    const std::vector<Node*> children = getChildren();
    for (Node* child : children)
        if (child->parent_ == this && child->running_) child->onExit();
}

// Stops the activity of the whole subtree but leaves its nodes attached. Actions, callbacks and
// listeners dropped here do not return by themselves if the node enters again.
void Node::cleanup() {
    stopAllActions();
    unscheduleUpdate();
    unscheduleAllCallbacks();
    if (hasListeners_) Runtime::instance().events().removeListenersForNode(this);
    const std::vector<Node*> children = children_;
    for (Node* child : children)
        if (child->parent_ == this) child->cleanup();
}

// --- drawing --------------------------------------------------------------------------------

void Node::draw(RenderQueue&, const Transform&, std::uint8_t) {}

// Draws the subtree from back to front; an invisible node hides its descendants too. Passing the
// world transform down costs one multiplication per node instead of a climb to the root for each.
void Node::visit(RenderQueue& queue, const Transform& parentWorld, std::uint8_t parentOpacity,
                 bool parentCascades) {
    if (!visible_) return;
    const Transform world = parentWorld * getNodeToParentTransform();
    const std::uint8_t opacity = parentCascades ? multiplyOpacity(opacity_, parentOpacity) : opacity_;
    sortChildren();
    // Children with a negative z-order draw below their parent, the others above it.
    std::size_t i = 0;
    // The count and position are kept across the calls below, so draw() and the children's visits
    // must not add or remove children of this node.
    const std::size_t n = children_.size();
    for (; i < n && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(queue, world, opacity, cascadeOpacity_);
    draw(queue, world, opacity);
    for (; i < n; ++i) children_[i]->visit(queue, world, opacity, cascadeOpacity_);
}

}  // namespace engine
