#pragma once
// Touches, keys and their listeners.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Node;

/// One finger (or the mouse, id 0). Locations are in design units (world space).
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
    Vec2 getLocation() const { return location; }
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Keys the desktop host reports (letters by their lower-case character).
enum class Key {
    Unknown,
    Escape,
    Space,
    Return,
    Backspace,
    F11,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
};

/// Parses "escape", "space", "return", "f11", "d", "1" ...; Unknown when not a key name.
Key keyFromName(const std::string& name);

/// Base of listeners. While its node is paused (or not in the running scene) a node-tied
/// listener receives nothing.
class Listener : public Ref {
public:
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    Listener() = default;

private:
    bool enabled_ = true;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool removed_ = false;
    /// When it was registered (the dispatcher's running count): a listener takes part only
    /// in touches that began, and keys pressed, after it was added.
    std::uint64_t registration_ = 0;
    friend class EventDispatcher;
};

/// One touch at a time: onTouchBegan claims a touch by returning true; a claimed touch's
/// later events go only to this listener. With swallowing on, a claimed touch is hidden
/// from every later listener.
class TouchOneByOneListener : public Listener {
public:
    static TouchOneByOneListener* create();
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    TouchOneByOneListener() = default;

private:
    bool swallow_ = false;
    std::vector<int> claimed_;
    friend class EventDispatcher;
};

/// Receives every touch that no swallowing listener claimed, grouped per event.
class TouchAllAtOnceListener : public Listener {
public:
    static TouchAllAtOnceListener* create();
    std::function<void(const std::vector<Touch*>&)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&)> onTouchesCancelled;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    TouchAllAtOnceListener() = default;
};

/// Key presses. A handler that returns true consumes the key: later listeners miss it.
class KeyboardListener : public Listener {
public:
    static KeyboardListener* create();
    std::function<bool(Key)> onKeyPressed;
    std::function<bool(Key)> onKeyReleased;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    KeyboardListener() = default;
};

/// Delivers touches and keys to listeners: those tied to a node first, topmost node first
/// (reverse draw order), then those with a fixed priority, lowest value first.
/// Adding or removing listeners during a dispatch is safe. Removal takes effect at once; a
/// listener added while a touch or key is being delivered does not get it: it takes part
/// from the next touch that begins (none of the phases of a touch that began before it was
/// added reach it) and the next key. No input is delivered during a fade.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Ties the listener to a node (priority by the scene graph). Keeps a reference.
    void addListenerWithSceneGraphPriority(Listener* listener, Node* node);
    /// A listener at a fixed priority (served after node-tied ones, lowest first).
    void addListenerWithFixedPriority(Listener* listener, int priority);
    void removeListener(Listener* listener);
    /// Every listener tied to node (and, if recursive, to its descendants).
    void removeListenersForNode(Node* node, bool recursive = false);
    void removeAllListeners();
    std::size_t listenerCount() const;

    /// Delivers one touch event now (the runtime calls this for queued input).
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    /// Delivers one key event now.
    void dispatchKey(Key key, bool pressed);
    /// Forgets every touch in progress and its claims: their later events are ignored. The
    /// runtime calls this when a fade starts.
    void forgetTouches();

private:
    struct Impl;
    Impl* impl() { return impl_.get(); }
    const Impl* impl() const { return impl_.get(); }
    std::unique_ptr<Impl> impl_;
    friend class Runtime;
};

}  // namespace engine
