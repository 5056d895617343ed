#pragma once
// Plain value types: points, sizes, rectangles, affine transforms, colours, blend modes.
// Coordinates are design units with the origin at the bottom left and y pointing up.

#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const;
    float distance(Vec2 o) const;
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;  ///< bottom-left corner
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    /// Edges included.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    /// Two rectangles intersect unless one lies wholly left, right, above or below the other;
    /// touching edges intersect.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

/// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static constexpr Transform identity() { return {}; }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const {
        const Vec2 c0 = apply(Vec2(r.minX(), r.minY())), c1 = apply(Vec2(r.maxX(), r.minY()));
        const Vec2 c2 = apply(Vec2(r.minX(), r.maxY())), c3 = apply(Vec2(r.maxX(), r.maxY()));
        const float minX = lesser(lesser(lesser(c0.x, c1.x), c2.x), c3.x);
        const float maxX = greater(greater(greater(c0.x, c1.x), c2.x), c3.x);
        const float minY = lesser(lesser(lesser(c0.y, c1.y), c2.y), c3.y);
        const float maxY = greater(greater(greater(c0.y, c1.y), c2.y), c3.y);
        return {minX, minY, maxX - minX, maxY - minY};
    }
    /// this * o: first o, then this.
    Transform operator*(const Transform& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Transform inverse() const;
    bool operator==(const Transform&) const = default;

private:
    // Inline here: scene walks, hit tests and the bot combine and apply transforms many times a
    // frame.
    static constexpr float lesser(float x, float y) { return y < x ? y : x; }
    static constexpr float greater(float x, float y) { return x < y ? y : x; }
};

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Color3B&) const = default;
};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color4F&) const = default;
};

/// How a quad is blended with what is below it.
enum class BlendMode : std::uint8_t {
    Normal,    ///< premultiplied-free alpha blending (src alpha, one minus src alpha)
    Additive,  ///< glow (src alpha, one)
};

}  // namespace engine
