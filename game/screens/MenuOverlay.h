#pragma once
// What the help and info overlays share: pausing the menu under them while they are open, and
// closing on a tap of their button or on Escape.

#include <functional>

#include <engine/Node.h>

class MenuOverlay {
public:
    /// Pauses (or resumes) the running scene's menu layer and everything in it.
    static void pauseMenu(bool pause);
    /// Ties to the overlay a touch listener that closes it on a tap inside the button, and a key
    /// listener that closes it on Escape. The closing tap is claimed: the menu resumes at once and
    /// must not take the same tap for the button lying under this one.
    static void addCloseListeners(engine::Node* overlay, engine::Node* button, std::function<void()> close);
};
