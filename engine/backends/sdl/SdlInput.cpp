/*
 * Translates SDL mouse, finger and key events into touches and keys queued on the Runtime.
 * handle() maps each position through toDesign(), checks the event against the presses it
 * remembers, and queues only what fits them. mouseDown_ and fingers_ hold what is pressed now, so
 * a move or end is queued only after its start and under the same id. cancelAll() closes whatever
 * that state still holds open, then empties it.
 */
#include "SdlInput.h"

#include <algorithm>

#include "engine/Runtime.h"

namespace engine::sdl {

Size SdlInput::windowSize() {
    const View* view = Runtime::instance().view();
    return view ? view->getFrameSize() : Runtime::instance().getDesignSize();
}

// Without a view only y is flipped and nothing is scaled: with a design height of 640, window y
// 100 becomes 540.
Vec2 SdlInput::toDesign(Vec2 window) {
    if (const View* view = Runtime::instance().view()) return view->windowToDesign(window);
    const Size design = Runtime::instance().getDesignSize();
    return {window.x, design.height - window.y};
}

// The pointer leads into fingers_, so it must not be used after a push_back or erase.
SdlInput::Finger* SdlInput::find(SDL_FingerID finger) {
    auto it =
        std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.finger == finger; });
    return it == fingers_.end() ? nullptr : &*it;
}

bool SdlInput::handle(const SDL_Event& e) {
    Runtime& rt = Runtime::instance();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touch screens also send mouse events made up from the fingers: those come below.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            const Vec2 at = toDesign({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouseDown_) return true;  // a press or release the window did not see begin
            mouseDown_ = down;
            lastMouse_ = at;
            rt.queueTouch(down ? TouchPhase::Began : TouchPhase::Ended, 0, at);
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return true;
            lastMouse_ = toDesign({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            rt.queueTouch(TouchPhase::Moved, 0, lastMouse_);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Size window = windowSize();
            // SDL gives finger positions as fractions of the window, so they are scaled to window
            // units first: 0.5 across a width of 800 is 400.
            const Vec2 at = toDesign({e.tfinger.x * window.width, e.tfinger.y * window.height});
            Finger* f = find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (f) return true;
                // Takes the lowest id not in use: with 1 and 3 held, the new finger gets 2. Ids
                // are reused once a finger lifts.
                int id = 1;
                while (std::any_of(fingers_.begin(), fingers_.end(),
                                   [&](const Finger& g) { return g.id == id; }))
                    ++id;
                fingers_.push_back({e.tfinger.fingerId, id, at});
                rt.queueTouch(TouchPhase::Began, id, at);
            } else if (f && e.type == SDL_FINGERMOTION) {
                f->last = at;
                rt.queueTouch(TouchPhase::Moved, f->id, at);
            } else if (f) {
                // Queued before the erase, which would leave f pointing at another finger or past
                // the end.
                rt.queueTouch(TouchPhase::Ended, f->id, at);
                fingers_.erase(fingers_.begin() + (f - fingers_.data()));
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            const Key key = keyFor(e.key.keysym.sym);
            if (key != Key::Unknown) rt.queueKey(key, e.type == SDL_KEYDOWN);
            return true;
        }
        default:
            return false;
    }
}

// A cancel has no event position, so the last known ones are sent. With the state cleared, a late
// release matches nothing in handle() and is dropped.
void SdlInput::cancelAll() {
    Runtime& rt = Runtime::instance();
    if (mouseDown_) rt.queueTouch(TouchPhase::Cancelled, 0, lastMouse_);
    mouseDown_ = false;
    for (const Finger& f : fingers_) rt.queueTouch(TouchPhase::Cancelled, f.id, f.last);
    fingers_.clear();
}

Key SdlInput::keyFor(SDL_Keycode code) {
    // Relies on Key listing its letters, and below its digits, in SDL's order: SDLK_c gives Key::A
    // + 2.
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    // SDL numbers keypad 0 after keypad 9, so the range starts at 1 and 0 has its own case below.
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDLK_KP_1));
    switch (code) {
        case SDLK_KP_0:
            return Key::Num0;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_F11:
            return Key::F11;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        default:
            return Key::Unknown;
    }
}

}  // namespace engine::sdl
