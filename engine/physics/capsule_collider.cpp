/*
 * Holds a capsule's measures and turns them into a Bullet shape. The setters and field reading put
 * values through the same checks, store them only afterwards and then call ShapeChanged;
 * BuildShape works from what was stored and the scale it is handed.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/value_checks.h"

namespace engine {

using namespace physics_detail;

namespace {
std::string AxisProblem(int axis) {
    // BuildShape indexes the scale with this axis, so nothing outside 0 to 2 may reach direction_.
    return axis >= 0 && axis <= 2 ? std::string()
                                  : "must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(axis);
}
}  // namespace

void CapsuleCollider::SetCenter(const Vector3& value) {
    if (!AcceptValue(*this, "center", FiniteProblem(value))) return;
    center_ = value;
    // The centre is not part of the shape, but World::PoseBody recomputes its scaled centre only
    // when it builds one.
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    if (!AcceptValue(*this, "radius", SizeProblem(value))) return;
    radius_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    if (!AcceptValue(*this, "height", SizeProblem(value))) return;
    height_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (!AcceptValue(*this, "direction", AxisProblem(axis))) return;
    direction_ = axis;
    ShapeChanged();
}

void CapsuleCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    // The visitor works on copies, so values read in reach the members only after all four checks.
    Vector3 center = center_;
    float radius = radius_;
    float height = height_;
    int direction = direction_;
    visitor("center", center);
    visitor("radius", radius);
    visitor("height", height);
    visitor("direction", direction);
    if (!visitor.reading()) return;
    RequireField("center", FiniteProblem(center));
    RequireField("radius", SizeProblem(radius));
    RequireField("height", SizeProblem(height));
    RequireField("direction", AxisProblem(direction));
    center_ = center;
    radius_ = radius;
    height_ = height;
    direction_ = direction;
    ShapeChanged();
}

void CapsuleCollider::BuildShape(ColliderBody& body, const Vector3& scale) const {
    // A mirrored object has negative scale, while sizes must stay positive.
    const Vector3 s(std::abs(scale.x), std::abs(scale.y), std::abs(scale.z));
    const float across = direction_ == 0   ? std::max(s.y, s.z)
                         : direction_ == 1 ? std::max(s.x, s.z)
                                           : std::max(s.x, s.y);
    // With radius 0.5, height 2, direction 1 and scale (2, 3, 1), r is 1 and the straight part 6 -
    // 2 = 4; with y scale 0.5 it would be -1, so it is held at 0, a sphere.
    const float r = radius_ * across;
    // Bullet measures the straight part only; the caps come on top.
    const float straight = std::max(height_ * s[direction_] - 2.0f * r, 0.0f);
    if (direction_ == 0)
        body.shape = std::make_unique<btCapsuleShapeX>(r, straight);
    else if (direction_ == 1)
        body.shape = std::make_unique<btCapsuleShape>(r, straight);
    else
        body.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
}

ENGINE_COMPONENT(CapsuleCollider);

}  // namespace engine
