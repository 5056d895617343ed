#include "engine/Runtime.h"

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

Vec2 View::windowToDesign(Vec2 pixel) const {
    const float sx = frame_.width > 0 ? design_.width / frame_.width : 1.0f;
    const float sy = frame_.height > 0 ? design_.height / frame_.height : 1.0f;
    return {pixel.x * sx, design_.height - pixel.y * sy};
}

void View::setContextAttributes(const ContextAttributes& a) {
    gContextAttributes = a;
}

ContextAttributes View::contextAttributes() {
    return gContextAttributes;
}

}  // namespace engine
