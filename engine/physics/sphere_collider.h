#pragma once
// Sphere collider: `center` and `radius`; the radius scales with the largest axis of the
// object's scale, so the sphere stays round.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value);
    float radius() const { return radius_; }
    // A negative or non-finite radius is refused with a logged error.
    void SetRadius(float value);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void BuildShape(physics_detail::ColliderBody& body, const Vector3& scale) const override;
    Vector3 localCenter() const override { return center_; }

private:
    Vector3 center_ = Vector3::zero();
    float radius_ = 0.5f;
};

}  // namespace engine
