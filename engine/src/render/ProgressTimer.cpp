#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"

namespace engine {
namespace {

struct UV {
    float u, v;
};

UV lerp(UV a, UV b, float t) {
    return {a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    ProgressTimer* timer = make<ProgressTimer>();
    timer->init();
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    timer->sprite_ = sprite;
    if (sprite) timer->setContentSize(sprite->getContentSize());
    return timer;
}

void ProgressTimer::setPercentage(float percent) {
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity) {
    Sprite* sprite = sprite_.get();
    SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
    Texture* texture = frame ? frame->getTexture() : nullptr;
    if (!texture || percent_ <= 0) return;

    // The shown part of the content box: along an axis with change rate r it is a fraction
    // r * percent + (1 - r) of the size, placed so that it grows out of the midpoint.
    const Size size = sprite->getContentSize();
    const float shown = percent_ / 100;
    auto span = [&](float mid, float rate, float length) {
        const float r = std::clamp(rate, 0.0f, 1.0f);
        const float extent = r * shown + (1 - r);
        const float start = std::clamp(mid, 0.0f, 1.0f) * (1 - extent) * length;
        return std::pair{start, start + extent * length};
    };
    const auto [x0, x1] = span(midpoint_.x, rate_.x, size.width);
    const auto [y0, y1] = span(midpoint_.y, rate_.y, size.height);

    // Where the (possibly trimmed) picture sits in the content box, and its corners' texture
    // coordinates, as the sprite draws it.
    const Rect& r = frame->getRect();
    const Size original = frame->getOriginalSize();
    const float left = original.width / 2 + frame->getOffset().x - r.size.width / 2;
    const float bottom = original.height / 2 + frame->getOffset().y - r.size.height / 2;
    const float right = left + r.size.width, top = bottom + r.size.height;
    const float tw = texture->width() > 0 ? static_cast<float>(texture->width()) : 1.0f;
    const float th = texture->height() > 0 ? static_cast<float>(texture->height()) : 1.0f;
    UV tl, bl, tr, br;
    if (!frame->isRotated()) {
        const float u0 = r.minX() / tw, u1 = r.maxX() / tw, v0 = r.minY() / th, v1 = r.maxY() / th;
        tl = {u0, v0}, bl = {u0, v1}, tr = {u1, v0}, br = {u1, v1};
    } else {
        // Stored a quarter turn clockwise: the picture's top-left is the stored top-right.
        const float u0 = r.minX() / tw, u1 = (r.minX() + r.size.height) / tw;
        const float v0 = r.minY() / th, v1 = (r.minY() + r.size.width) / th;
        tl = {u1, v0}, tr = {u1, v1}, bl = {u0, v0}, br = {u0, v1};
    }

    const float qx0 = std::max(x0, left), qx1 = std::min(x1, right);
    const float qy0 = std::max(y0, bottom), qy1 = std::min(y1, top);
    if (qx1 <= qx0 || qy1 <= qy0 || right <= left || top <= bottom) return;

    const Color3B& c = sprite->getColor();
    const Color4B color{c.r, c.g, c.b, static_cast<std::uint8_t>(opacity * sprite->getOpacity() / 255)};
    auto vertex = [&](float x, float y) {
        const float fx = (x - left) / (right - left), fy = (y - bottom) / (top - bottom);
        const UV uv = lerp(lerp(bl, br, fx), lerp(tl, tr, fx), fy);
        const Vec2 p = world.apply(Vec2(x, y));
        return Vertex{p.x, p.y, color, uv.u, uv.v};
    };
    const Quad q{vertex(qx0, qy1), vertex(qx0, qy0), vertex(qx1, qy1), vertex(qx1, qy0)};
    queue.add(texture, sprite->getBlendMode(), q, getGlobalZOrder());
}

}  // namespace engine
