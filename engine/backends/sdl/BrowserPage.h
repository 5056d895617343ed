#pragma once
// What the SDL host needs only in a browser page: the page's animation frames drive the loop,
// a browser timer stands in for a platform thread, and the saved files are copied on to the
// browser's lasting storage (IndexedDB) after each write. Built only for the web.

#include <functional>
#include <string>

namespace engine::sdl {

class BrowserPage {
public:
    BrowserPage() = delete;

    /// Calls frame() on every animation frame of the page from now on. Does not come back:
    /// the page's own event loop takes over (the caller's locals stay where they are). frame
    /// must live as long as the page.
    static void runFrames(std::function<void()>& frame);
    /// No more frames.
    static void stopFrames();
    /// Runs fn from a browser timer, after the code running now and before the next frame.
    static void later(std::function<void()> fn);
    /// Asks the page's script (its Module.keepSavedFiles) to copy the saved-data folder on to
    /// lasting storage; the page copies writes that come meanwhile after it, and tells the
    /// application of a failure itself.
    static void keepFiles();
};

}  // namespace engine::sdl
