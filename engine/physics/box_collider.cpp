/*
 * Checks a box's centre and size before storing them, whether they come from a setter or a field
 * visitor, and calls ShapeChanged after each store; BuildShape makes the Bullet box from the
 * stored size and a scale.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/value_checks.h"

namespace engine {

using namespace physics_detail;

void BoxCollider::SetCenter(const Vector3& value) {
    if (!AcceptValue(*this, "center", FiniteProblem(value))) return;
    center_ = value;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& value) {
    if (!AcceptValue(*this, "size", SizeProblem(value))) return;
    size_ = value;
    ShapeChanged();
}

void BoxCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    Vector3 center = center_;
    Vector3 size = size_;
    visitor("center", center);
    visitor("size", size);
    // The visitor worked on copies, so a pass that isn't reading leaves the members alone, and a
    // reading one checks both values before assigning either.
    if (!visitor.reading()) return;
    RequireField("center", FiniteProblem(center));
    RequireField("size", SizeProblem(size));
    center_ = center;
    size_ = size;
    ShapeChanged();
}

void BoxCollider::BuildShape(ColliderBody& body, const Vector3& scale) const {
    const Vector3 half = Vector3::Scale(size_, scale) * 0.5f;
    // Mirroring scales keep positive half extents: size 2 at scale -3 gives -3, stored as 3. The
    // centre isn't baked in; localCenter() supplies it.
    auto box = std::make_unique<btBoxShape>(
        btVector3(std::abs(half.x), std::abs(half.y), std::abs(half.z)));
    // Bullet rounds a box's corners by its margin; queries want the corners where they are.
    box->setMargin(0.0f);
    body.shape = std::move(box);
}

ENGINE_COMPONENT(BoxCollider);

}  // namespace engine
