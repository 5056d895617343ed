#pragma once
// What other threads (and the host) hand to the next frame: input events and call-backs.
// Guarded by a mutex; the frame takes everything queued so far, in order.

#include <functional>
#include <mutex>
#include <vector>

#include "engine/Input.h"

namespace engine {

class FrameQueue {
public:
    struct InputEvent {
        bool isKey;
        TouchPhase phase;
        int id;
        Vec2 location;
        Key key;
        bool pressed;
    };

    void pushInput(const InputEvent& e);
    void post(std::function<void()> fn);
    std::vector<InputEvent> takeInput();
    std::vector<std::function<void()>> takePosts();
    void clear();

private:
    std::mutex mutex_;
    std::vector<InputEvent> input_;
    std::vector<std::function<void()>> posts_;
};

}  // namespace engine
