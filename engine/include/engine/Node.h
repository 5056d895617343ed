#pragma once
// The scene-graph node: transform, children, actions, per-frame update, enter/leave hooks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Action;
class RenderQueue;
class Scene;
struct Touch;

/// A plain node. Parents own their children (one reference each).
/// Position is where the anchor point sits in the parent's space. The anchor of a plain
/// node, layer and scene is (0, 0); of a sprite, label, progress timer the centre (0.5, 0.5).
/// Rotation is in degrees, clockwise. Children draw by local z-order, equal z-orders in
/// insertion order; children with a negative z-order draw below their parent.
/// A node's actions, update, timers and tied listeners work only while it is in the running
/// scene (isRunning) and not paused; they wait, keeping their state, at other times.
class Node : public Ref {
public:
    static Node* create();
    /// Base set-up; derived classes call it first. Returns false on failure.
    virtual bool init();

    // --- identity -------------------------------------------------------------------------
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    // --- tree -----------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, const std::string& name);
    /// First child with that name, null when absent (direct children only).
    Node* getChildByName(const std::string& name) const;
    /// Children in draw order (z-order, then insertion).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    /// Removes this node from its parent; cleanup stops its actions and updates (and its
    /// children's) and removes the touch listeners tied to them.
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren();
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    /// Draw order across the whole scene: higher global z-orders draw later (on top).
    /// Nodes with the same global z-order (default 0) keep the tree order.
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }
    /// The scene this node is in (null when not in a scene).
    Scene* getScene() const;
    /// True while the node is in the running scene (between onEnter and onExit).
    bool isRunning() const { return running_; }

    // --- transform ------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }
    /// Anchor as a fraction of the content size.
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    /// Uniform scale (the x scale when they differ).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    /// Unscaled size of the node's content.
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    /// The transformed content rectangle's bounding box, in the parent's space.
    Rect getBoundingBox() const;
    /// Node space to parent space.
    Transform getNodeToParentTransform() const;
    /// Node space to world (scene) space.
    Transform getNodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    /// The touch's current location in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- look -----------------------------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    /// 0 to 255.
    virtual void setOpacity(std::uint8_t o);
    std::uint8_t getOpacity() const { return opacity_; }
    /// Own opacity times the parent's displayed opacity when cascading is on for the parent.
    std::uint8_t getDisplayedOpacity() const;
    /// When on, this node's displayed opacity multiplies into its children's.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // --- actions --------------------------------------------------------------------------
    /// Starts the action on this node and returns it. The node keeps it until it ends.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    /// Stops the first running action with that tag.
    void stopActionByTag(int tag);
    /// Stops every running action with that tag.
    void stopAllActionsByTag(int tag);
    /// A running action with that tag, or null.
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;
    std::size_t getNumberOfRunningActionsByTag(int tag) const;

    // --- per-frame update and timers ------------------------------------------------------
    /// Switches the per-frame update on: update(dt) runs every frame, in the order updates
    /// were switched on, while the node is not paused.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    /// Called every frame while scheduled; dt in seconds.
    virtual void update(float dt);
    /// Runs fn once after delay seconds (keyed; scheduling the same key again replaces it).
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    /// Runs fn every interval seconds (0: every frame).
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();

    /// Pausing stops this node's actions, update, timers and tied touch listeners;
    /// resume restarts them. Not recursive.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // --- hooks ----------------------------------------------------------------------------
    /// The node (or an ancestor) entered the running scene. Overrides call the base first.
    virtual void onEnter();
    /// The node (or an ancestor) is leaving the running scene. Overrides call the base first.
    virtual void onExit();
    /// Stops actions, update and timers of this node and its descendants; removes their
    /// tied listeners.
    virtual void cleanup();

    // --- drawing --------------------------------------------------------------------------
    /// Emits this node's own quads (not its children's) with the given world transform and
    /// displayed opacity. Plain nodes draw nothing.
    virtual void draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity);
    /// Walks this subtree in draw order, calling draw on each visible node.
    void visit(RenderQueue& queue, const Transform& parentWorld, std::uint8_t parentOpacity,
               bool parentCascades);

protected:
    Node();
    ~Node() override;

private:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    void sortChildren() const;
    void markTransformDirty();
    void detachChild(std::size_t index, bool cleanup);

    std::string name_;
    int tag_ = -1;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    std::uint64_t orderOfArrival_ = 0;
    int localZ_ = 0;
    float globalZ_ = 0;
    bool running_ = false;
    bool paused_ = false;
    bool visible_ = true;
    bool cascadeOpacity_ = false;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Size contentSize_;
    mutable Transform localTransform_;
    mutable bool transformDirty_ = true;
    /// The bounding box as last computed; valid until the transform or the size changes (tap
    /// tests and the bot ask for the same boxes many times a frame).
    mutable Rect boundingBox_;
    mutable bool boundingBoxValid_ = false;

    /// An action this node runs; emptied when it stops, compacted by the action manager.
    /// generation: the action walk it was added during (it first steps in the next one).
    struct ActionSlot {
        Action* action;
        std::uint64_t generation;
    };
    std::vector<ActionSlot> actions_;
    bool actionsDirty_ = false;
    int actionListIndex_ = -1;  ///< place in the action manager's list, -1 when not listed
    int updateSlot_ = -1;       ///< place in the scheduler's update list, -1 when off
    bool hasTimers_ = false;
    bool hasListeners_ = false;

    friend class NodeAccess;  // engine internals (scheduler, action manager, dispatcher)
};

}  // namespace engine
