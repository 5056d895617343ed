#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Vec2::length() const {
    return std::hypot(x, y);
}

float Vec2::distance(Vec2 o) const {
    return (*this - o).length();
}

Rect Transform::apply(const Rect& r) const {
    const Vec2 corners[4] = {apply(Vec2(r.minX(), r.minY())), apply(Vec2(r.maxX(), r.minY())),
                             apply(Vec2(r.minX(), r.maxY())), apply(Vec2(r.maxX(), r.maxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Transform Transform::operator*(const Transform& o) const {
    Transform t;
    t.a = a * o.a + c * o.b;
    t.b = b * o.a + d * o.b;
    t.c = a * o.c + c * o.d;
    t.d = b * o.c + d * o.d;
    t.tx = a * o.tx + c * o.ty + tx;
    t.ty = b * o.tx + d * o.ty + ty;
    return t;
}

Transform Transform::inverse() const {
    const float det = a * d - b * c;
    // A node scaled to zero has no inverse; everything maps to its origin then.
    if (det == 0.0f) return {0, 0, 0, 0, 0, 0};
    const float inv = 1.0f / det;
    Transform t;
    t.a = d * inv;
    t.b = -b * inv;
    t.c = -c * inv;
    t.d = a * inv;
    t.tx = (c * ty - d * tx) * inv;
    t.ty = (b * tx - a * ty) * inv;
    return t;
}

}  // namespace engine
