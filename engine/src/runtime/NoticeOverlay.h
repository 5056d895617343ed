#pragma once
// A notice drawn over the running scene for a while (the desktop's stand-in for a message box):
// a dark panel with the title and the text, in the lower part of the screen. It never stops the
// frame loop; the game runs on under it and it goes by itself.

#include <string>

#include "engine/Label.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"

namespace engine {

class NoticeOverlay {
public:
    /// Shows title and text (replacing a notice already shown) for `seconds` of frame time.
    void show(const std::string& title, const std::string& text, const std::string& fontFile, double seconds);
    /// Counts the notice's time down by one frame's dt.
    void step(double dt);
    /// Adds the panel and the text over everything already in the queue.
    void draw(RenderQueue& queue, Size design);
    bool isShown() const { return left_ > 0 && label_; }
    void clear();

private:
    Ptr<Label> label_;
    double left_ = 0;
};

}  // namespace engine
