#pragma once
// Turns SDL input events into the engine's touches and keys: the left mouse button is touch 0,
// each finger a touch of its own (ids from 1 up, so they never collide with the mouse), all in
// design coordinates through the view's stretch; keys become engine keys. Everything is
// queued on the runtime for the start of the next frame.

#include <SDL.h>

#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine::sdl {

class SdlInput {
public:
    /// Handles one event; false when it is not an input event this class knows. Positions are
    /// mapped with the view's frame size, which the host keeps equal to the window's size.
    bool handle(const SDL_Event& event);
    /// Ends every touch in progress (the window lost the mouse or the app went away).
    void cancelAll();
    /// The engine key for an SDL key, Unknown when the game has no use for it.
    static Key keyFor(SDL_Keycode code);
    /// A window position (origin top left, y down) in design units, through the view's stretch.
    static Vec2 toDesign(Vec2 window);
    /// The view's frame size (the window's size), the design size when there is no view.
    static Size windowSize();

private:
    struct Finger {
        SDL_FingerID finger;
        int id;
        Vec2 last;
    };
    Finger* find(SDL_FingerID finger);

    bool mouseDown_ = false;
    Vec2 lastMouse_;
    std::vector<Finger> fingers_;
};

}  // namespace engine::sdl
