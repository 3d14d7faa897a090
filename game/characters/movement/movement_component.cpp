/*
 * Holds the moves, turns and queries that the movement classes build on. They look up their
 * objects at each call: the body for placing and turning, the controller for moving, the navigator
 * for what forward means, the lock target for aiming. Where one is empty, queries give a neutral
 * value and moves do nothing. Most turns end in MoveRotation, which takes the angle from the
 * wanted direction to the body's forward.
 */
#include "game/characters/movement/movement_component.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// defHeight and defCenter are the rest values that the collider correction works from. Without a
// controller defHeight keeps its initial value.
MovementComponent::MovementComponent(engine::CharacterController* controller_, float yCenter)
    : controller(controller_) {
    if (controller_) {
        cashedTransform = &controller_->gameObject();
        defHeight = newHeight = controller_->height();
    }
    defCenter = newCenter = yCenter;
    rotateSpeed = CharacterStaticInfo::Base_Rotate_Speed;
}

engine::Transform* MovementComponent::Body() const {
    engine::SceneObject* o = cashedTransform.get();
    return o ? &o->transform() : nullptr;
}

engine::Transform* MovementComponent::cashedTransformNode() const {
    return Body();
}

void MovementComponent::SetFootIk(FootIkLink link) {
    footIk = std::move(link);
    SupportFootIk = true;
    minCentrCollider = footIk.minCentr;
    maxCentrCollider = footIk.maxCentr;
}

void MovementComponent::SetNavigator(engine::Transform* nav) {
    navigator = nav ? &nav->gameObject() : nullptr;
}

engine::Transform* MovementComponent::GetNav() const {
    engine::SceneObject* o = navigator.get();
    return o ? &o->transform() : nullptr;
}

void MovementComponent::SetLockTarget(engine::Transform* target) {
    lockTarget = target ? &target->gameObject() : nullptr;
}

engine::Transform* MovementComponent::GetLockTarget() const {
    engine::SceneObject* o = lockTarget.get();
    return o ? &o->transform() : nullptr;
}

Vector3 MovementComponent::NavForward() const {
    const engine::Transform* n = GetNav();
    return n ? n->forward() : Vector3::forward();
}

Vector3 MovementComponent::NavRight() const {
    const engine::Transform* n = GetNav();
    return n ? n->right() : Vector3::right();
}

// The result is neither flattened nor normalised: a tilted navigator gives a tilted direction, and
// (1, 1) gives length 1.41. Zero axes give the zero vector, which callers have to expect.
Vector3 MovementComponent::NavDirection(float forward, float right) const {
    const engine::Transform* n = GetNav();
    if (!n) return Vector3::forward() * forward + Vector3::right() * right;
    // What Transform::forward() and right() work out, from one rotation.
    const Quaternion q = n->rotation();
    return (q * Vector3::forward()) * forward + (q * Vector3::right()) * right;
}

// Queries.

Vector3 MovementComponent::CurrentPosition() const {
    const engine::Transform* b = Body();
    return b ? b->position() : Vector3::zero();
}

Quaternion MovementComponent::CurrentRotation() const {
    const engine::Transform* b = Body();
    return b ? b->localRotation() : Quaternion::identity();
}

// Without a target this is the body's own position, so the offset in GetXcorBase comes out as zero
// and is caught there.
Vector3 MovementComponent::GetLockTargetPos() const {
    const engine::Transform* t = GetLockTarget();
    return t ? t->position() : CurrentPosition();
}

Vector3 MovementComponent::GetLookPoint() const {
    return NavDirection(vertAxis, horAxis);
}

bool MovementComponent::IsGround() const {
    const auto* c = controller.get();
    return c && c->isGrounded();
}

float MovementComponent::CheckVelocityVertical() const {
    const auto* c = controller.get();
    return c ? c->velocity().y : 0.0f;
}

bool MovementComponent::CheckExtremalVelocity() const {
    const auto* c = controller.get();
    return c && c->velocity().y < CharacterStaticInfo::Average_Velocity && !c->isGrounded();
}

// The distance is squared: 3 units give 9, so limits have to be squared too.
float MovementComponent::CheckDistanceToPoint(const Vector3& point) const {
    return (CurrentPosition() - point).sqrMagnitude();
}

// True when the two rotations are close. Their dot is the cosine of half the angle between them, 1
// when equal and 0.71 at 90 degrees. The absolute value is needed because q and -q are the same
// rotation.
bool MovementComponent::DontSeeObject(const Vector3& direction) const {
    return std::fabs(Quaternion::Dot(Quaternion::LookRotation(direction), CurrentRotation())) >
           kFacingDotThreshold;
}

float MovementComponent::GetXcorBase() const {
    const Vector3 offset = GetLockTargetPos() - CurrentPosition();
    if (offset == Vector3::zero()) return 0.0f;
    float pitch = Quaternion::LookRotation(offset).eulerAngles().x;
    // Brings a negative pitch into the range up to 360: -10 becomes 350.
    if (pitch < 0.0f) pitch += 360.0f;
    return pitch;
}

Quaternion MovementComponent::GetFromEuler(float xcorr) const {
    const engine::Transform* n = GetNav();
    const engine::Transform* b = Body();
    const float navPitch = n ? n->localEulerAngles().x : 0.0f;
    const Vector3 body = b ? b->localEulerAngles() : Vector3::zero();
    return Quaternion::Euler(navPitch + xcorr, body.y, body.z);
}

Vector2 MovementComponent::ColliderHeight() const {
    const auto* c = controller.get();
    return c ? Vector2{c->center().y, c->height()} : Vector2::zero();
}

// Takes the pair as ColliderHeight returns it, so a saved value can be put back; the centre's x
// and z become 0.
void MovementComponent::SetColliderHeight(const Vector2& centreAndHeight) {
    if (auto* c = controller.get()) {
        c->SetCenter({0.0f, centreAndHeight.x, 0.0f});
        c->SetHeight(centreAndHeight.y);
    }
}

// Placement.

void MovementComponent::ForceSetPosition(const Vector3& position) {
    if (auto* b = Body()) b->SetPosition(position);
}

void MovementComponent::LerpingForceSetPosition(const Vector3& position) {
    if (auto* b = Body())
        b->SetPosition(Vector3::Lerp(b->position(), position,
                                     engine::Time::fixedDeltaTime() * kLerpPositionPerStep));
}

void MovementComponent::ForceSetEulerAngles(const Vector3& euler) {
    if (auto* b = Body()) b->SetLocalEulerAngles(euler);
}

// k multiplies the share turned per step here, so a larger k turns faster; in MoveRotation it
// divides, and a larger k turns slower.
void MovementComponent::RotateTransform(const Quaternion& rotation, float k) {
    if (auto* b = Body())
        b->SetLocalRotation(Quaternion::Lerp(b->localRotation(), rotation,
                                             rotateSpeed * engine::Time::fixedDeltaTime() * k));
}

// Primitives.

void MovementComponent::MoveTo(const Vector3& direction, float speed) {
    // The direction is not normalised, so its length scales the speed.
    if (auto* c = controller.get()) c->SimpleMove(direction * speed);
}

void MovementComponent::MoveByACertainDirection(const Vector3& direction, float speed) {
    MoveTo(direction, speed);
}

void MovementComponent::MoveForward(float speed) {
    if (const auto* b = Body()) MoveTo(b->forward(), speed);
}

void MovementComponent::MoveForwardWithSide(float v, float h, float speed) {
    if (const auto* b = Body()) MoveTo(b->forward() * v + b->right() * h, speed);
}

// Turns around the world's up axis by a share of the angle per call. No step time enters, so the
// turning speed depends on how often it is called. The minus fits the callers' order: a direction
// 40 degrees to the right gives -40 in LookTransform, and k = 4 turns the body 10 degrees to the
// right.
void MovementComponent::MoveRotation(float angle, float k) {
    if (auto* b = Body())
        b->SetRotation(Quaternion::AngleAxis(-angle / k, Vector3::up()) * b->rotation());
}

void MovementComponent::LookTransform(const Vector3& direction, float k) {
    if (const auto* b = Body())
        MoveRotation(Vector3::SignedAngle(direction, b->forward(), Vector3::up()), k);
}

void MovementComponent::LookTransform(float k) {
    LookTransform(NavForward(), k);
}

// Height is left out, so a target above or below does not tilt the body.
Vector3 MovementComponent::LockOffset() const {
    const Vector3 target = GetLockTargetPos();
    const engine::Transform* b = Body();
    const Vector3 local = b ? b->localPosition() : Vector3::zero();
    return {target.x - local.x, 0.0f, target.z - local.z};
}

void MovementComponent::LookLockTarget(float k) {
    // Adding the forward gives a usable direction even when the offset is zero, and softens near
    // turns: a target 1 unit away at 90 degrees gives a sum at 45, so k = 4 turns 11.25 degrees,
    // not 22.5.
    if (const auto* b = Body()) LookTransform(LockOffset() + b->forward(), k);
}

Vector3 MovementComponent::GetLookPointTarget() const {
    return LockOffset().normalized();
}

void MovementComponent::RotationAndMove(const Vector3& lookPoint, float speed) {
    MoveForward(speed);
    LookTransform(lookPoint, kBaseRollTurnDivisor);
}

// Utilities.

bool MovementComponent::CheckGroundDist() {
    // The zero vector stands for no known ground point. A hit is stored, so the next call can do
    // without a ray.
    if (latestGroundPos == Vector3::zero()) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(lerpedDirectionGround + Vector3::up() * kGroundProbeHeight,
                                     Vector3::down(), hit))
            latestGroundPos = hit.point;
    }
    return (latestGroundPos - lerpedDirectionGround).sqrMagnitude() > kGroundDriftSqrDistance;
}

bool MovementComponent::BigAngleLock() const {
    const Vector3 flat = LockOffset();
    return std::fabs(Quaternion::Dot(Quaternion::LookRotation(flat), CurrentRotation())) <
           kBigAngleDot;
}

bool MovementComponent::CalculateNearestTarget() const {
    return CheckDistanceToPoint(GetLockTargetPos()) < kNearTargetSqrDistance;
}

// The point lies one direction away from the body, so the measured offset is that direction
// itself.
float MovementComponent::DiffAngle(float v, float h, float axe) const {
    return DiffAngle(CurrentPosition() + NavDirection(v, h), axe, 1.0f);
}

// The angle is unsigned, so the side gives the sign: with axe 180, 90 degrees to the right gives
// 0.5 and to the left -0.5. A negative forwardScale measures from the back.
float MovementComponent::DiffAngle(const Vector3& point, float axe, float forwardScale) const {
    const engine::Transform* b = Body();
    if (!b) return 0.0f;
    const Vector3 offset = point - b->position();
    const float angle = Vector3::Angle(b->forward() * forwardScale, offset) / axe;
    return Vector3::Dot(b->right(), offset) > 0.0f ? angle : -angle;
}

float MovementComponent::AngleBeetwen(const Vector3& a, const Vector3& b) {
    return Vector3::SignedAngle(a, b, Vector3::up());
}

// The result runs from -1 to 1: 90 degrees to the right gives 0.5.
float MovementComponent::AngleBeetwenPntCashed(const Vector3& point) const {
    const engine::Transform* b = Body();
    if (!b) return 0.0f;
    return AngleBeetwen(b->forward(), point - b->position()) / 180.0f;
}

// The result is the point in the body's own space, not a unit vector.
Vector3 MovementComponent::GetDirection(const Vector3& point) const {
    const engine::Transform* b = Body();
    return b ? b->InverseTransformPoint(point) : point;
}

void MovementComponent::ForceSetLookRotation(const Vector3& point) {
    engine::Transform* b = Body();
    if (!b) return;
    Vector3 offset = point - b->position();
    offset.y = 0.0f;
    // A point straight above or below leaves no flat direction, so the rotation stays.
    if (offset != Vector3::zero()) b->SetRotation(Quaternion::LookRotation(offset));
}

void MovementComponent::MoveForwardWithFactor(float factor, float speed) {
    MoveForward(speed * factor);
}

void MovementComponent::LookTransform(engine::Transform& navigatorTransform, float k) {
    LookTransform(navigatorTransform.forward(), k);
}

void MovementComponent::SetRigidbody(engine::CharacterController* newController) {
    cashedTransform = newController ? &newController->gameObject() : nullptr;
}

}  // namespace tharnvale
