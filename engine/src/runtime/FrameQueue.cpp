/*
 * Passes input and call-backs between threads under one mutex. Each take swaps the whole list out,
 * so the lock is held briefly and call-backs run without it: one that posts again does not
 * deadlock, but waits for the next take.
 */
#include "runtime/FrameQueue.h"

namespace engine {

void FrameQueue::pushInput(const InputEvent& e) {
    std::lock_guard lock(mutex_);
    input_.push_back(e);
}

void FrameQueue::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    posts_.push_back(std::move(fn));
}

std::vector<FrameQueue::InputEvent> FrameQueue::takeInput() {
    std::vector<InputEvent> taken;
    std::lock_guard lock(mutex_);
    taken.swap(input_);
    return taken;
}

std::vector<std::function<void()>> FrameQueue::takePosts() {
    std::vector<std::function<void()>> taken;
    std::lock_guard lock(mutex_);
    taken.swap(posts_);
    return taken;
}

void FrameQueue::clear() {
    std::lock_guard lock(mutex_);
    input_.clear();
    posts_.clear();
}

}  // namespace engine
