#pragma once
// The desktop host on SDL2: a real window (or, headless, an off-screen software renderer and
// no audio device), input turned into touches and keys, and the paced fixed-step frame loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Renderer.h"
#include "engine/Runtime.h"

namespace engine::sdl {

struct DesktopOptions {
    bool headless = false;
    /// Window size in pixels; 0 x 0: the 750:1134 aspect at about 85 % of the display height.
    /// Headless: the off-screen picture's size (0 x 0: the design size, 750 x 1134).
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    /// Headless: no audio device is opened (the null audio engine records calls instead).
    bool audio = true;
    /// The window's focus is not reported (onFocusLost / onFocusGained are never called): a
    /// scripted run stands for the player itself, and scripted windows run side by side.
    bool ignoreFocus = false;
    /// The window's renderer: "auto" (OpenGL on a GPU, SDL's software renderer when the only
    /// OpenGL draws on the processor), "software" or "gl"; "" reads REDHOOD_RENDERER, else auto.
    std::string renderer;
};

/// Owns the window, the renderer and the audio engine, installs them in the Runtime, and runs
/// the frame loop. One per process.
class DesktopHost : public Host {
public:
    DesktopHost();
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Creates the window (titled with the view's name) or the off-screen surface, the renderer
    /// and the audio engine, and installs them (and this host) in the Runtime. Call after the
    /// application has set its view and context attributes. False when nothing could be made
    /// (a window was asked for and there is no display): the message is logged.
    bool init(const DesktopOptions& options);
    /// init in two steps, so the game can build its first scene while the window opens:
    /// prepare installs the renderer's front, the audio engine and this host without the
    /// window (pictures loaded now are sized from their headers, and the first scene's are
    /// decoded on helper threads at once); open then creates the window and its renderer.
    /// Anything that needs the renderer before (a text, a picture made from pixels, a frame)
    /// opens the window there and then. Headless, prepare does everything and open nothing.
    /// open is false when the window cannot be made (no display: the message is logged).
    bool prepare(const DesktopOptions& options);
    bool open();

    /// Runs frames until quit(), the window is closed or a quit signal came (QuitSignals). Before each fixed
    /// 1/60 s step, beforeStep(frame) runs (a script or the autoplay bot queues input there); it returns
    /// false to stop. Windowed: steps are paced to the real clock (vsync or a precise sleep),
    /// a stall catches up at most 6 steps and drops the rest, and each step is drawn.
    /// Headless: steps run as fast as possible and nothing is drawn unless asked for.
    /// Returns the process exit code.
    int run(const std::function<bool(std::uint64_t frame)>& beforeStep);
    void quit();
    /// Full screen on or off, as F11 does (a window only). Full screen keeps the design
    /// aspect, with bars outside it; leaving it gives the window its place and size back.
    void toggleFullscreen();
    bool isFullscreen() const;

    /// Draws the current frame and writes it to a PNG (works headless too).
    bool screenshot(const std::string& path);

    bool isHeadless() const;
    Renderer* renderer() const;
    AudioEngine* audio() const;

    /// Called when the window is minimised / comes back (the app's hooks).
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;
    /// Called when the window loses the keyboard focus (the player clicked elsewhere) / gets it
    /// back, while it is not minimised; the loop keeps running.
    std::function<void()> onFocusLost;
    std::function<void()> onFocusGained;

    // Host
    void messageBox(const std::string& text, const std::string& title) override;
    bool openURL(const std::string& url) override;
    void callFromPlatform(std::function<void()> fn) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
