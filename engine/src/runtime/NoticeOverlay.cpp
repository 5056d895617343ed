#include "runtime/NoticeOverlay.h"

#include <algorithm>
#include <limits>

#include "engine/Runtime.h"

namespace engine {
namespace {

constexpr float kFontSize = 26;
constexpr float kMargin = 40;   // from the screen's sides
constexpr float kPadding = 24;  // between the panel's edge and the text
constexpr float kBottom = 120;  // the panel's lower edge above the screen's

}  // namespace

void NoticeOverlay::show(const std::string& title, const std::string& text, const std::string& fontFile,
                         double seconds) {
    const float width =
        std::max(100.0f, Runtime::instance().getDesignSize().width - 2 * (kMargin + kPadding));
    label_ = Label::createWithTTF(title.empty() ? text : title + "\n" + text, fontFile, kFontSize, width,
                                  TextAlign::Left);
    left_ = seconds;
}

void NoticeOverlay::step(double dt) {
    if (left_ <= 0) return;
    left_ -= dt;
    if (left_ <= 0) clear();
}

void NoticeOverlay::clear() {
    label_.reset();
    left_ = 0;
}

void NoticeOverlay::draw(RenderQueue& queue, Size design) {
    if (!isShown()) return;
    const Size text = label_->getContentSize();
    const float x0 = kMargin, x1 = design.width - kMargin;
    const float y0 = kBottom, y1 = kBottom + text.height + 2 * kPadding;
    const Color4B panel{20, 16, 24, 225};
    const Quad quad{
        {x0, y1, panel, 0, 0}, {x0, y0, panel, 0, 1}, {x1, y1, panel, 1, 0}, {x1, y0, panel, 1, 1}};
    // Over everything the scene drew, the fade included; the text over the panel.
    constexpr float kTop = std::numeric_limits<float>::infinity();
    queue.add(nullptr, BlendMode::Normal, quad, kTop);
    label_->setPosition(design.width / 2, (y0 + y1) / 2);
    label_->setGlobalZOrder(kTop);
    label_->visit(queue, Transform::identity(), 255, false);
}

}  // namespace engine
