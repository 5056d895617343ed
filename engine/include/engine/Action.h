#pragma once
// Timed actions run on a node. Each factory returns an autoreleased action; runAction keeps
// it while it runs. Time is handed on exactly: a step that finishes an action gives its
// unused time back to the next step of a sequence or repeat, so chained delays never drift
// (a 0.7 s delay repeated forever fires at 0.7, 1.4, 2.1 ... to the frame).

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Sprite;
class SpriteFrame;

/// Base of every action.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    Node* getTarget() const { return target_; }

    /// A fresh, unstarted copy (tags are not copied).
    virtual Action* clone() const = 0;
    /// Binds to the node and captures start values. Called by runAction and by composites.
    virtual void startWithTarget(Node* target);
    /// Advances by dt seconds; returns the part of dt left over once the action is done
    /// (0 while it is still running).
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    /// Called when the action is stopped or removed from its node.
    virtual void stop();
    /// Total seconds (0 for instant actions, negative for endless ones).
    virtual double getDuration() const = 0;

protected:
    Action() = default;
    Node* target_ = nullptr;

private:
    int tag_ = kInvalidTag;
};

/// An action that runs for a fixed time and maps progress 0..1 through update(t).
class IntervalAction : public Action {
public:
    double step(double dt) override;
    bool isDone() const override;
    double getDuration() const override { return duration_; }
    void startWithTarget(Node* target) override;
    /// Applies the action at progress t in [0, 1].
    virtual void update(float t) = 0;

protected:
    explicit IntervalAction(double duration) : duration_(duration) {}
    double duration_;
    double elapsed_ = 0;
    bool first_ = true;
};

/// Moves the node to a point. Stackable: it moves by its remaining delta from wherever the
/// node is, so it adds up with the node's own per-frame moves.
class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float duration, Vec2 to);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    MoveTo(float d, Vec2 to) : IntervalAction(d), to_(to) {}
    Vec2 to_, start_, delta_, previous_;
};

/// Moves the node by an offset (stackable like MoveTo).
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, Vec2 by);
    Action* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    MoveBy(float d, Vec2 by) : MoveTo(d, by), by_(by) {}
    Vec2 by_;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    ScaleTo(float d, float sx, float sy) : IntervalAction(d), endX_(sx), endY_(sy) {}
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float duration, float degrees);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    RotateBy(float d, float deg) : IntervalAction(d), by_(deg) {}
    float by_, start_ = 0;
};

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    FadeTo(float d, std::uint8_t o) : IntervalAction(d), to_(o) {}
    std::uint8_t to_, from_ = 255;
};

/// Fades to opacity 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    Action* clone() const override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

/// Fades to opacity 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    Action* clone() const override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float duration);
    Action* clone() const override;
    void update(float) override {}

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    explicit DelayTime(float d) : IntervalAction(d) {}
};

/// Runs a function once, instantly.
class CallFunc : public Action {
public:
    static CallFunc* create(std::function<void()> fn);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    double getDuration() const override { return 0; }

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool done_ = false;
};

/// Removes the node from its parent (with clean-up of its actions by default).
class RemoveSelf : public CallFunc {
public:
    static RemoveSelf* create(bool cleanup = true);
    Action* clone() const override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    explicit RemoveSelf(bool cleanup);
    bool cleanup_;
};

/// Runs actions one after another.
class Sequence : public Action {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    double getDuration() const override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    Sequence() = default;
    RefVector<Action> actions_;
    std::size_t current_ = 0;
};

/// Runs actions at the same time; done when all are.
class Spawn : public Action {
public:
    static Spawn* create(std::initializer_list<Action*> actions);
    static Spawn* create(const std::vector<Action*>& actions);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    double getDuration() const override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    Spawn() = default;
    RefVector<Action> actions_;
};

/// Runs an action n times.
class Repeat : public Action {
public:
    static Repeat* create(Action* action, unsigned times);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    double getDuration() const override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    Repeat(Action* a, unsigned n) : inner_(a), times_(n) {}
    Ptr<Action> inner_;
    unsigned times_;
    unsigned done_ = 0;
};

/// Runs an action again and again; never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    double getDuration() const override { return -1; }

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    explicit RepeatForever(Action* a) : inner_(a) {}
    Ptr<Action> inner_;
};

/// Sine ease-out of an interval action's progress.
class EaseSineOut : public IntervalAction {
public:
    static EaseSineOut* create(IntervalAction* action);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    explicit EaseSineOut(IntervalAction* a);
    Ptr<IntervalAction> inner_;
};

/// Frames shown one after another, delayPerFrame seconds each, loops times.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame,
                             unsigned loops = 1);
    const RefVector<SpriteFrame>& frames() const { return frames_; }
    float delayPerFrame() const { return delay_; }
    unsigned loops() const { return loops_; }

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    Animation() = default;
    RefVector<SpriteFrame> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
};

/// Plays an Animation on a sprite; the last frame stays when it ends.
class Animate : public IntervalAction {
public:
    static Animate* create(Animation* animation);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    explicit Animate(Animation* a);
    Ptr<Animation> animation_;
    int lastIndex_ = -1;

private:
    Sprite* sprite_ = nullptr;
};

}  // namespace engine
