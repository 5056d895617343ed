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
