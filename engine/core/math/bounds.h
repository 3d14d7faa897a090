#pragma once
// Axis-aligned box stored as centre and half-size. An aggregate: Bounds{center, extents}.
// Faces count as inside for Contains and Intersects.

#include "engine/core/math/vector3.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size on each axis; not negative

    static constexpr Bounds FromCenterSize(const Vector3& center, const Vector3& size) {
        return {center, size * 0.5f};
    }
    static constexpr Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        const Vector3 extents = (max - min) * 0.5f;
        return {min + extents, extents};
    }

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetMinMax(const Vector3& min, const Vector3& max) {
        *this = FromMinMax(min, max);
    }

    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    // Point itself when inside, else the nearest point on the surface.
    Vector3 ClosestPoint(const Vector3& point) const;
    // 0 when inside.
    float SqrDistance(const Vector3& point) const;

    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    // Grows the size (not the extents) by amount on every axis.
    void Expand(float amount);
    void Expand(const Vector3& amount);

    friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
