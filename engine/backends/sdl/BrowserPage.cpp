#ifdef __EMSCRIPTEN__

#include "BrowserPage.h"

#include <emscripten.h>

#include <memory>

namespace engine::sdl {
namespace {

void callFrame(void* frame) {
    (*static_cast<std::function<void()>*>(frame))();
}

void callOnce(void* fn) {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(fn));
    (*owned)();
}

}  // namespace

void BrowserPage::runFrames(std::function<void()>& frame) {
    // 0 frames a second: the browser's animation frames, which stop while the page is hidden.
    emscripten_set_main_loop_arg(callFrame, &frame, 0, 1);
}

void BrowserPage::stopFrames() {
    emscripten_cancel_main_loop();
}

void BrowserPage::later(std::function<void()> fn) {
    emscripten_async_call(callOnce, std::make_unique<std::function<void()>>(std::move(fn)).release(), 0);
}

void BrowserPage::keepFiles() {
    // The page mounts the folder and knows how to copy it.
    EM_ASM({
        if (Module.keepSavedFiles) Module.keepSavedFiles();
    });
}

}  // namespace engine::sdl

#endif
