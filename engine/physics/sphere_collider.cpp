/*
 * Checks and stores a sphere's centre and radius, from setters or scene fields, and announces each
 * accepted change through ShapeChanged. BuildShape turns the radius into a Bullet sphere; the
 * centre goes to the base class through localCenter.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/value_checks.h"

namespace engine {

using namespace physics_detail;

void SphereCollider::SetCenter(const Vector3& value) {
    if (!AcceptValue(*this, "center", FiniteProblem(value))) return;
    center_ = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    if (!AcceptValue(*this, "radius", SizeProblem(value))) return;
    radius_ = value;
    ShapeChanged();
}

void SphereCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    // Read into locals first: a FieldError for either value then leaves both members as they were.
    Vector3 center = center_;
    float radius = radius_;
    visitor("center", center);
    visitor("radius", radius);
    if (!visitor.reading()) return;
    RequireField("center", FiniteProblem(center));
    RequireField("radius", SizeProblem(radius));
    center_ = center;
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::BuildShape(ColliderBody& body, const Vector3& scale) const {
    // Absolute values keep a mirrored axis from giving a negative radius: scale (1, -3, 2) with
    // radius 0.5 gives 1.5.
    const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    body.shape = std::make_unique<btSphereShape>(radius_ * s);
}

ENGINE_COMPONENT(SphereCollider);

}  // namespace engine
