#pragma once
// Capsule collider: `center`, `radius`, `height` (end to end, caps included) and the
// `direction` axis it lies along (0 = x, 1 = y, 2 = z) in the object's local space. A height
// below twice the radius makes a sphere. The height scales with the object's scale along the
// axis, the radius with the larger of the other two.

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value);
    float radius() const { return radius_; }
    void SetRadius(float value);
    float height() const { return height_; }
    void SetHeight(float value);
    int direction() const { return direction_; }
    void SetDirection(int axis);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void BuildShape(physics_detail::ColliderBody& body, const Vector3& scale) const override;
    Vector3 localCenter() const override { return center_; }

private:
    Vector3 center_ = Vector3::zero();
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
