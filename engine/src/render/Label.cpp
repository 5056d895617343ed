/*
 * Shows a text as one textured quad. Creating a label or changing its text or alignment has the
 * renderer make the texture at once, and the content size follows from it. Without a texture the
 * size is estimated instead, so layout still works. Drawing makes the texture again if the
 * runtime's renderer is no longer the one last used.
 */
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/Files.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

// Without a renderer there are no glyphs to measure: an average glyph is about this wide.
constexpr float kGlyphWidth = 0.55f;

// UTF-8 continuation bytes have the form 10xxxxxx and are left out, so a two-byte letter counts
// once.
std::size_t codePoints(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            float lineWidth, TextAlign align) {
    Label* label = make<Label>();
    label->init();
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->text_ = text;
    label->font_ = fontFile;
    label->size_ = fontSize;
    // A negative width becomes 0, which the size estimate takes as no wrapping.
    label->lineWidth_ = std::max(0.0f, lineWidth);
    label->align_ = align;
    label->refresh();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    refresh();
}

void Label::setAlignment(TextAlign a) {
    if (a == align_) return;
    align_ = a;
    refresh();
}

void Label::refresh() {
    ++renders_;
    Renderer* renderer = Runtime::instance().renderer();
    // Recorded even when null, so that draw notices a renderer that arrives later.
    madeBy_ = renderer;
    texture_.reset();
    if (renderer && !text_.empty()) {
        const std::string path = Files::instance().fullPath(font_);
        // A font that is not found among the files is passed on by the name it was given.
        texture_ = renderer->renderText(path.empty() ? font_ : path, size_, text_, align_, lineWidth_);
    }
    if (texture_) {
        setContentSize(Size(static_cast<float>(texture_->width()), static_cast<float>(texture_->height())));
        return;
    }
    if (text_.empty()) {
        setContentSize(Size(lineWidth_, 0));
        return;
    }
    // An estimate keeps layout sane when nothing can be measured (headless, or no font).
    float widest = 0;
    std::size_t lines = 0;
    std::string_view rest = text_;
    while (true) {
        const std::size_t end = rest.find('\n');
        const float width = kGlyphWidth * size_ * static_cast<float>(codePoints(rest.substr(0, end)));
        if (lineWidth_ > 0) {
            // An empty line still takes one line of height. At size 20, 30 letters measure 0.55 *
            // 20 * 30 = 330, which in a line width of 100 makes 4 lines, 80 high.
            lines += std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(width / lineWidth_)));
        } else {
            ++lines;
            widest = std::max(widest, width);
        }
        // Tested after counting, so the text behind the last newline is a line too, even when
        // empty: "a\n" gives two.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    setContentSize(Size(lineWidth_ > 0 ? lineWidth_ : widest, size_ * static_cast<float>(lines)));
}

void Label::draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity) {
    // The renderer came or changed after the text was set (a host started later): make it again.
    if (Runtime::instance().renderer() != madeBy_) refresh();
    if (!texture_) return;
    // Read after the refresh above, which may have changed the size.
    const Size s = getContentSize();
    const Color3B& tint = getColor();
    // Channels multiply as fractions of 255, rounded down: 200 with a tint of 128 gives 100, and
    // 255 leaves a channel unchanged.
    const Color4B color{static_cast<std::uint8_t>(textColor_.r * tint.r / 255),
                        static_cast<std::uint8_t>(textColor_.g * tint.g / 255),
                        static_cast<std::uint8_t>(textColor_.b * tint.b / 255),
                        static_cast<std::uint8_t>(textColor_.a * opacity / 255)};
    Quad q;
    // Each corner is transformed by itself, so rotation and scale carry over. The top edge lies at
    // y = height in the node but at v = 0 in the texture.
    const Vec2 tl = world.apply(Vec2(0, s.height)), bl = world.apply(Vec2(0, 0));
    const Vec2 tr = world.apply(Vec2(s.width, s.height)), br = world.apply(Vec2(s.width, 0));
    q.tl = {tl.x, tl.y, color, 0, 0};
    q.bl = {bl.x, bl.y, color, 0, 1};
    q.tr = {tr.x, tr.y, color, 1, 0};
    q.br = {br.x, br.y, color, 1, 1};
    queue.add(texture_.get(), BlendMode::Normal, q, getGlobalZOrder());
}

}  // namespace engine
