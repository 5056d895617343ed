#pragma once
// Intrusive reference counting with deferred release.
//
// Every engine object derives from Ref. A factory (make<T>) hands out an object whose one
// reference is "pending": it is dropped at the end of the frame (the release pool is drained)
// unless something retained it meanwhile (a parent node, a RefVector, a Ptr).
// When the count reaches zero the object is not deleted inside release(): it is queued and
// destroyed at the next drain, so a node may remove itself from inside its own action or
// call-back. An object retained again before the drain survives.

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    /// Adds one reference.
    void retain();
    /// Drops one reference; at zero the object is queued for destruction at the next drain.
    void release();
    /// Hands the caller's reference to the release pool: dropped at the end of the frame.
    Ref* autorelease();
    /// Current count, including a pending autorelease.
    unsigned refCount() const { return refs_; }

    /// Number of engine objects alive in the process (for leak and soak checks).
    static std::size_t liveObjects();
    /// Drops pending autoreleases and destroys every object whose count is zero.
    /// The runtime calls this at the end of every frame; tests may call it directly.
    static void drainReleasePool();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned refs_ = 1;
    bool queued_ = false;
    friend struct ReleasePoolAccess;
};

/// Allocates a T, puts it under automatic release and returns it (never null).
template <class T, class... Args>
T* make(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

/// A smart handle that keeps one reference to an engine object.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT(google-explicit-constructor)
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ptr() { reset(); }
    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }  // NOLINT(google-explicit-constructor)

private:
    T* p_ = nullptr;
};

/// An ordered list that keeps one reference to each element (game object lists).
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& o) : items_(o.items_) {
        for (T* p : items_) p->retain();
    }
    RefVector& operator=(const RefVector& o) {
        RefVector copy(o);
        std::swap(items_, copy.items_);
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* p) {
        if (p) {
            p->retain();
            items_.push_back(p);
        }
    }
    /// Removes the first occurrence of p and drops its reference.
    void eraseObject(T* p) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (*it == p) {
                items_.erase(it);
                p->release();
                return;
            }
    }
    /// Removes the element at i and drops its reference.
    void erase(std::size_t i) {
        T* p = items_[i];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        p->release();
    }
    /// Removes every element for which pred(element) is true, in one pass, in order, in place
    /// (no allocation: the game sweeps its lists every frame). pred must not touch the list.
    template <class Pred>
    void eraseIf(Pred pred) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            T* p = items_[i];
            if (pred(p))
                p->release();
            else
                items_[kept++] = p;
        }
        items_.resize(kept);
    }
    void clear() {
        auto old = std::move(items_);
        items_.clear();
        for (T* p : old) p->release();
    }
    T* at(std::size_t i) const { return items_[i]; }
    T* operator[](std::size_t i) const { return items_[i]; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(T* p) const {
        for (T* q : items_)
            if (q == p) return true;
        return false;
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
};

}  // namespace engine
