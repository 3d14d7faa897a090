#pragma once
// Box collider: `center` and `size` in the object's local space.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value);
    Vector3 size() const { return size_; }
    // A size with a negative or non-finite part is refused with a logged error.
    void SetSize(const Vector3& value);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void BuildShape(physics_detail::ColliderBody& body, const Vector3& scale) const override;
    Vector3 localCenter() const override { return center_; }

private:
    Vector3 center_ = Vector3::zero();
    Vector3 size_ = Vector3::one();
};

}  // namespace engine
