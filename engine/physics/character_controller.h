#pragma once
// A character's body: an upright capsule moved by collide-and-slide rather than by forces.
//
// The capsule (`center`, `height` end to end, `radius`) is a solid collider in the world,
// so queries hit it, triggers see it enter and other controllers bump into it. Move sweeps
// it through the world and never lets it pass through anything solid, however fast it goes
// or however thin the wall: it stops on contact and slides along what it touched. It keeps
// `skinWidth` away from every surface (it stands that far above the floor), steps up onto
// ledges no higher than `stepOffset` while grounded (and follows the ground down as far,
// so it stays grounded walking down slopes and steps), and does not walk up slopes steeper
// than `slopeLimit` degrees (it slides down them instead). A controller that starts a move
// inside geometry is pushed out first.
//
// What it collides with: solid colliders and other controllers, per the layer collision
// matrix (its object's layer against theirs); never triggers, and never colliders on its
// own object or below it in the hierarchy (its hit boxes and held weapons).
//
// The controller reads its object's position at every move, so setting the position
// teleports it, and writes the result back. The capsule ignores the object's rotation;
// its size follows the object's scale (height with y, radius with the larger of x and z).

#include <cstdint>
#include <memory>

#include "engine/anim/animator_receivers.h"

#include "engine/physics/collider.h"

namespace engine {

namespace physics_detail {
class MoveMemo;
}

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
constexpr bool Any(CollisionFlags f) {
    return f != CollisionFlags::None;
}

// Animated root motion reaches the world through Move, so an animated step collides and
// slides like any other.
class CharacterController : public Collider, public RootMotionReceiver {
public:
    CharacterController();
    ~CharacterController() override;

    void ApplyRootMotion(const Vector3& deltaPosition, const Quaternion& deltaRotation) override;

    // Moves by `motion` (world units, this call) and reports what the capsule touched:
    // Below when it ends on walkable ground, Sides for walls, steep slopes and other bodies,
    // Above for a ceiling that stopped upward motion. A disabled controller does not move
    // and reports None; a motion shorter than `minMoveDistance` is not made (the capsule is
    // only pushed out of anything it overlaps) and reports None; a non-finite motion is
    // refused with a logged error.
    CollisionFlags Move(const Vector3& motion);
    // Moves at `speed` (units per second) over the current delta time, ignoring speed.y:
    // gravity (Physics::gravity()) is added by the controller itself, accumulating while the
    // character is airborne and starting again from rest on landing. True when grounded.
    bool SimpleMove(const Vector3& speed);

    // Of the last move.
    bool isGrounded() const { return isGrounded_; }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    // Distance actually travelled by the last move over the delta time it ran in.
    Vector3 velocity() const { return velocity_; }

    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value);
    float height() const { return height_; }
    void SetHeight(float value);
    float radius() const { return radius_; }
    void SetRadius(float value);
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float value);
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float value);
    float minMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float value);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void BuildShape(physics_detail::ColliderBody& body, const Vector3& scale) const override;
    Vector3 localCenter() const override { return center_; }
    bool followsRotation() const override { return false; }
    bool canBeTrigger() const override { return false; }

private:
    struct Dimensions;
    Dimensions ScaledDimensions() const;
    bool SetNonNegative(float& field, float value, const char* what);

    Vector3 center_ = Vector3::zero();
    float height_ = 2.0f;
    float radius_ = 0.5f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;

    bool isGrounded_ = false;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_ = Vector3::zero();
    Vector3 fallVelocity_ = Vector3::zero();  // SimpleMove's gravity, while airborne
    // The last move and what it met.
    std::unique_ptr<physics_detail::MoveMemo> lastMove_;
};

}  // namespace engine
