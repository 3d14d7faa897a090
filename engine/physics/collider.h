#pragma once
// Base of every collision shape on a scene object. A collider takes part in the physics
// world while it is enabled and its object is active in the hierarchy; its layer is the
// object's layer, read at every query, and its pose follows the object's world transform
// (position, rotation and scale, including every parent's motion), so hit boxes on bones
// follow the animation. The trigger rules are in physics.h.
//
// `center` offsets are in the object's local space and scale with it.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

namespace physics_detail {
class World;
struct ColliderBody;
}  // namespace physics_detail

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    // Marks static geometry the navigation mesh is built from.
    bool walkable() const { return walkable_; }
    void SetWalkable(bool value) { walkable_ = value; }

    // The object the collider belongs to: queries report it through the collider.
    SceneObject& attachedObject() const { return gameObject(); }
    // World-space box around the collider at its object's current pose; a collider without
    // a shape (an empty mesh) gives a zero-size box at the object's position.
    Bounds bounds() const;
    // The point of the collider nearest to `position`: `position` itself when it lies inside
    // a solid (convex) collider. Triangle meshes are surfaces, so the answer is always on
    // one of their triangles. A collider without a shape answers `position`.
    Vector3 ClosestPoint(const Vector3& position) const;
    // The ray against this collider alone, whatever its layer, trigger flag or enabled state.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
    // Makes ready, while the collider is off, what its first switching on would otherwise
    // ask the heap for in the middle of play (a weapon's hit box at its first swing): its
    // shape at the object's scale now, its place in the world's watch, and room for it in the
    // lists the world keeps of what lies under each transform above it. The collider stays
    // out of the world until it is enabled: no query, move or trigger meets it. Does nothing
    // for a collider that is on, or in an engine without physics.
    void Prepare();

    void VisitFields(FieldVisitor& visitor) override;

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;

    // Called by subclasses whenever a field that shapes the collider changes.
    void ShapeChanged();
    // Makes the Bullet shape for the given world scale into `body`; leaves it empty when the
    // collider has nothing to collide with.
    virtual void BuildShape(physics_detail::ColliderBody& body, const Vector3& scale) const = 0;
    virtual Vector3 localCenter() const = 0;
    // Character capsules stay upright whatever their object's rotation.
    virtual bool followsRotation() const { return true; }
    virtual bool canBeTrigger() const { return true; }

private:
    friend class physics_detail::World;

    std::unique_ptr<physics_detail::ColliderBody> body_;
    physics_detail::World* world_ = nullptr;  // set while the collider is in the world
    size_t worldIndex_ = 0;
    // The world's list of colliders on this one's transform, noted when the world last
    // looked it up, so a pooled collider switched on and off does not look it up each
    // time. It holds while the world has erased no entry since (`watchErasures_`).
    std::vector<Collider*>* watchList_ = nullptr;
    uint64_t watchErasures_ = 0;
    bool wantsWorld_ = false;  // between OnEnable and OnDisable
    bool prepared_ = false;    // counted once among the colliders a world may see come
    bool isTrigger_ = false;
    bool walkable_ = false;
};

}  // namespace engine
