#pragma once
// An axis-aligned rectangle in some widget's or root's plane.

#include "engine/core/math.h"

namespace engine {

struct UIRect {
    Vector2 min;
    Vector2 max;

    static UIRect FromPivot(const Vector2& size, const Vector2& pivot) {
        const Vector2 lo(-pivot.x * size.x, -pivot.y * size.y);
        return {lo, lo + size};
    }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vector2 center() const { return (min + max) * 0.5f; }
    // Edges count as inside, so a point on the border of two widgets hits one of them.
    bool Contains(const Vector2& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    UIRect Union(const UIRect& o) const {
        return {Vector2::Min(min, o.min), Vector2::Max(max, o.max)};
    }
    UIRect Offset(const Vector2& by) const { return {min + by, max + by}; }
};

}  // namespace engine
