/*
 * Paints simple shapes in memory and turns them into sprites, so that boxes and a close button
 * need no image files. For each pixel a shape gives a signed distance to its edge, the distance
 * becomes a coverage between 0 and 1, and the colours are blended by that coverage, which smooths
 * the edges. The finished pixels are then uploaded as a texture.
 */
#include "platform/StandInPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <engine/Runtime.h>

namespace {

// Channels run from 0 to 1, and the colour is not multiplied by alpha.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba fromColor(engine::Color4B c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Paints `top` with coverage over `below` (straight alpha).
Rgba over(Rgba top, float coverage, Rgba below) {
    const float a = top.a * coverage;
    const float outA = a + below.a * (1 - a);
    // Nothing visible in either layer: return clear, as mix would divide by zero.
    if (outA <= 0) return {};
    const auto mix = [&](float t, float b) { return (t * a + b * below.a * (1 - a)) / outA; };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), outA};
}

// Signed distance from a pixel centre to a rounded rectangle centred in w x h (negative inside).
float roundedBoxDistance(float x, float y, float w, float h, float radius) {
    // For a 600 x 104 box with radius 22, the pixel centre (0.5, 52) gives qx = 299.5 - 278 = 21.5
    // and qy = -30, so the distance is 21.5 + 0 - 22 = -0.5, half a pixel inside.
    const float qx = std::abs(x - w / 2) - (w / 2 - radius);
    const float qy = std::abs(y - h / 2) - (h / 2 - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A ramp one pixel wide: -0.5 or less is fully covered, 0 is half covered, 0.5 or more is not
// covered.
float coverageOf(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Distance from p to the segment a-b.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // The clamp measures from the nearer end beyond the segment, which gives strokes round ends.
    // The two ends must differ, or this divides by zero.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Expects w * h pixels, row by row. Without a renderer, or if it gives no texture, an empty
// texture of the same size stands in, so callers still get a sprite.
engine::Sprite* spriteFrom(int w, int h, const std::vector<Rgba>& pixels) {
    engine::Renderer* renderer = engine::Runtime::instance().renderer();
    engine::Texture* texture = nullptr;
    if (renderer) {
        std::vector<std::uint8_t> rgba(pixels.size() * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            rgba[4 * i] = byte(pixels[i].r);
            rgba[4 * i + 1] = byte(pixels[i].g);
            rgba[4 * i + 2] = byte(pixels[i].b);
            rgba[4 * i + 3] = byte(pixels[i].a);
        }
        texture = renderer->createTexture(w, h, rgba.data());
    }
    if (!texture) texture = engine::make<engine::Texture>(w, h, "", nullptr, nullptr);
    return engine::Sprite::createWithTexture(texture);
}

}  // namespace

engine::Sprite* StandInPictures::roundedBox(int w, int h, int radius, engine::Color4B fill,
                                            engine::Color4B border, int borderWidth) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The radius is capped at half the shorter side, where the ends become half circles, as on an
    // 18-high bar with radius 9.
    const float r = static_cast<float>(std::clamp(radius, 0, std::min(w, h) / 2));
    const Rgba inside = fromColor(fill), edge = fromColor(border);
    std::vector<Rgba> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d =
                roundedBoxDistance(x + 0.5f, y + 0.5f, static_cast<float>(w), static_cast<float>(h), r);
            Rgba pixel = over(edge, coverageOf(d), {});
            // Adding the border's width moves the fill's edge inwards. With a border of 6, a pixel
            // 3 deep has d + 6 = 3 and keeps the border colour, while one 10 deep has -4 and takes
            // the fill.
            pixel = over(inside, coverageOf(d + static_cast<float>(borderWidth)), pixel);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                pixel;
        }
    return spriteFrom(w, h, pixels);
}

engine::Sprite* StandInPictures::closeButton(int diameter, engine::Color4B disc, engine::Color4B cross) {
    const int n = std::max(diameter, 8);
    const float size = static_cast<float>(n), centre = size / 2;
    // stroke is half the line's thickness: at 64 across, each line is about 7.7 wide.
    const float arm = 0.22f * size, stroke = 0.06f * size;
    const Rgba back = fromColor(disc), mark = fromColor(cross);
    std::vector<Rgba> pixels(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The 1 makes the disc's radius a pixel smaller than half the picture, so its soft rim
            // is not cut off at the sides.
            Rgba pixel = over(back, coverageOf(std::hypot(px - centre, py - centre) - centre + 1), {});
            // Taking the nearer of the two lines paints the cross as one shape, so a translucent
            // colour does not get denser where they meet.
            const float d =
                std::min(segmentDistance(px, py, centre - arm, centre - arm, centre + arm, centre + arm),
                         segmentDistance(px, py, centre - arm, centre + arm, centre + arm, centre - arm));
            pixel = over(mark, coverageOf(d - stroke), pixel);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)] =
                pixel;
        }
    return spriteFrom(n, n, pixels);
}
