#include "engine/Runtime.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

ContextAttributes gContextAttributes;

}  // namespace

View* View::create(const std::string& name) {
    // The runtime owns every view: it takes this one over at once.
    View* view = new View(name);
    Runtime::instance().setView(view);
    return view;
}

Rect View::designArea(Size frame) const {
    const Rect whole(0, 0, frame.width, frame.height);
    if (!keepAspect_ || design_.width <= 0 || design_.height <= 0 || frame.width <= 0 || frame.height <= 0)
        return whole;
    const float scale = std::min(frame.width / design_.width, frame.height / design_.height);
    const float w = std::round(design_.width * scale), h = std::round(design_.height * scale);
    // A window sized to the design aspect in whole pixels is off by a fraction: fill it.
    if (frame.width - w <= 1 && frame.height - h <= 1) return whole;
    return Rect(std::floor((frame.width - w) / 2), std::floor((frame.height - h) / 2), w, h);
}

Vec2 View::windowToDesign(Vec2 pixel) const {
    const Rect area = designArea(frame_);
    const float sx = area.size.width > 0 ? design_.width / area.size.width : 1.0f;
    const float sy = area.size.height > 0 ? design_.height / area.size.height : 1.0f;
    return {(pixel.x - area.origin.x) * sx, design_.height - (pixel.y - area.origin.y) * sy};
}

void View::setContextAttributes(const ContextAttributes& a) {
    gContextAttributes = a;
}

ContextAttributes View::contextAttributes() {
    return gContextAttributes;
}

}  // namespace engine
