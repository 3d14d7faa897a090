#include "engine/physics/character_controller.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/bullet/capsule_sweeper.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/move_memo.h"
#include "engine/physics/bullet/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/value_checks.h"

namespace engine {

using namespace physics_detail;

namespace {

// Every move backs off this far from what it touched, so the next sweep starts just clear.
constexpr float kContactOffset = 1e-3f;
// Collide-and-slide gives up after this many contacts in one move (a corner, a crevice).
constexpr int kMaxSlides = 4;
// Room round a move's reach for the pushes out of overlaps and the contact offsets, in
// metres; a sweep that still leaves the gathered box asks the world itself.
constexpr float kGatherSlack = 0.05f;
// A move with less horizontal motion than this (squared, m^2) is vertical only and never
// steps up: standing still must not lift the capsule onto what it touches.
constexpr float kMinHorizontalMotionSq = 1e-12f;
// A capsule resting on an edge touches it at a slant while standing on the face beyond; but
// when the touch is nearly side-on it hangs there by its flank, so it must slip off instead.
constexpr float kEdgeSupportY = 0.3f;

enum class Pass { Side, Down };

struct Slide {
    Vector3 center;
    CollisionFlags flags = CollisionFlags::None;
    // The lift by the step offset got it somewhere a step must not lead: onto something
    // higher than the step offset, or higher up ground too steep to stand on.
    bool badStep = false;
};

struct Mover {
    const CapsuleSweeper& sweeper;
    float walkableY;  // cosine of the slope limit
    float bottom;     // from the capsule's centre down to its lowest point, skin included

    bool Walkable(const Vector3& normal) const { return normal.y >= walkableY - 1e-4f; }
    bool Supports(const CapsuleSweeper::Hit& hit, const Vector3& center) const {
        return Walkable(hit.normal) ||
               (hit.normal.y >= kEdgeSupportY && Walkable(sweeper.SurfaceNormal(hit, center)));
    }

    // Collide and slide: moves until the motion is spent, blocked, or out of slides.
    // `landing` is where the down pass touched ground; `steepLanding` that it met ground too
    // steep to stand on.
    Vector3 Along(Vector3 c, const Vector3& motion, Pass pass, CollisionFlags& flags,
                  Vector3& landing, bool& steepLanding) const {
        Vector3 remaining = motion;
        for (int i = 0; i < kMaxSlides; ++i) {
            const float length = remaining.magnitude();
            if (length < 1e-6f) break;
            const Vector3 dir = remaining / length;
            const CapsuleSweeper::Hit hit = sweeper.Sweep(c, remaining);
            if (!hit.hit) return c + remaining;
            const float travel = std::max(hit.distance - kContactOffset, 0.0f);
            c += dir * travel;
            const Vector3 left = dir * (length - travel);
            const Vector3 n = hit.normal;
            if (pass == Pass::Down) {
                if (Supports(hit, c)) {
                    flags |= CollisionFlags::Below;
                    landing = hit.point;
                    break;
                }
                // Too steep to stand on: keep falling, down along the slope.
                flags |= CollisionFlags::Sides;
                steepLanding = true;
                remaining = Vector3::ProjectOnPlane(left, n);
                if (remaining.y > -1e-6f) break;
                continue;
            }
            if (n.y < -1e-3f) {
                // Facing down: a ceiling when flat enough to stand on upside down.
                flags |= Walkable(-n) ? CollisionFlags::Above : CollisionFlags::Sides;
                remaining = Vector3::ProjectOnPlane(left, n);
            } else if (Walkable(n)) {
                remaining = Vector3::ProjectOnPlane(left, n);
            } else {
                flags |= CollisionFlags::Sides;
                // A wall or a steep slope: slide along it without climbing it.
                Vector3 across(n.x, 0.0f, n.z);
                across = across.normalized();
                if (across == Vector3::zero()) across = n;
                remaining = left - across * Vector3::Dot(left, across);
            }
            if (Vector3::Dot(remaining, motion) <= 0.0f) break;
        }
        return c;
    }

    // Follows ground no further than `snap` below down to it, unless already on the ground.
    Vector3 Snap(Vector3 c, float snap, CollisionFlags& flags) const {
        if (!(snap > 0.0f) || Any(flags & CollisionFlags::Below)) return c;
        const CapsuleSweeper::Hit hit = sweeper.Sweep(c, Vector3::down() * snap);
        if (hit.hit && Supports(hit, c)) {
            c.y -= std::max(hit.distance - kContactOffset, 0.0f);
            flags |= CollisionFlags::Below;
        }
        return c;
    }

    // Lift by the step offset, move sideways, then settle down again: a ledge no higher than
    // the lift is stepped onto, a taller one blocks the sideways move. Ground no further than
    // `snap` below is followed down, so walking down a slope or a step stays grounded.
    Slide Run(Vector3 c, const Vector3& motion, float stepUp, float snap) const {
        Slide out;
        const float startY = c.y;
        const float vertical = motion.y;
        const Vector3 horizontal(motion.x, 0.0f, motion.z);
        if (horizontal.sqrMagnitude() < kMinHorizontalMotionSq) stepUp = 0.0f;
        // Nothing in the way at the current height means no ledge to climb: the lift, the
        // sideways slide and the settle by the lift come to the same place as moving straight
        // there, so one sweep stands for three (walking in the open is most of all moves).
        if (stepUp > 0.0f && vertical <= 0.0f && !sweeper.Sweep(c, horizontal).hit) {
            c += horizontal;
            bool steep = false;
            Vector3 landing;
            if (vertical < 0.0f)
                c = Along(c, Vector3::up() * vertical, Pass::Down, out.flags, landing, steep);
            out.center = Snap(c, snap, out.flags);
            return out;
        }
        const float rise = stepUp + std::max(vertical, 0.0f);
        float lifted = 0.0f;
        if (rise > 0.0f) {
            const CapsuleSweeper::Hit hit = sweeper.Sweep(c, Vector3::up() * rise);
            lifted = hit.hit ? std::max(hit.distance - kContactOffset, 0.0f) : rise;
            if (hit.hit && vertical > 0.0f) out.flags |= CollisionFlags::Above;
            c.y += lifted;
        }
        bool steep = false;
        Vector3 landing(0.0f, Mathf::NegativeInfinity, 0.0f);
        c = Along(c, horizontal, Pass::Side, out.flags, landing, steep);
        const float drop = std::min(stepUp, lifted) + std::max(-vertical, 0.0f);
        if (drop > 0.0f)
            c = Along(c, Vector3::down() * drop, Pass::Down, out.flags, landing, steep);
        if (vertical <= 0.0f) c = Snap(c, snap, out.flags);
        out.center = c;
        out.badStep = stepUp > 0.0f && ((steep && c.y > startY + kContactOffset) ||
                                        landing.y > startY - bottom + stepUp + kContactOffset);
        return out;
    }
};

}  // namespace

struct CharacterController::Dimensions {
    float radius;
    float height;
    float straight;  // the cylinder between the end spheres
    Vector3 offset;  // from the object's position to the capsule's centre
};

CharacterController::Dimensions CharacterController::ScaledDimensions() const {
    const Vector3 s = transform().lossyScale();
    Dimensions d;
    d.radius = radius_ * std::max(std::abs(s.x), std::abs(s.z));
    d.height = std::max(height_ * std::abs(s.y), 2.0f * d.radius);
    d.straight = d.height - 2.0f * d.radius;
    d.offset = Vector3::Scale(center_, s);
    return d;
}

// The memo is made with the controller: a body's first move may come in the middle of a
// fight, which asks the heap for nothing.
CharacterController::CharacterController() : lastMove_(std::make_unique<MoveMemo>()) {}
CharacterController::~CharacterController() = default;

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!isActiveAndEnabled()) return CollisionFlags::None;
    if (!IsFinite(motion)) {
        Log::Error("CharacterController on '" + name() + "': Move with a non-finite motion");
        return CollisionFlags::None;
    }
    Engine& engine = gameObject().engine();
    World& world = engine.System<Physics>().world();
    Transform& t = transform();
    // The sweeps pass through this body's own colliders (see CapsuleSweeper::Blocks), and
    // meet only solid colliders on the layers that meet this one (CapsuleSweeper::Trees):
    // the rest may wait.
    world.SyncBut(&t, world.TreesMeeting(gameObject().layer(), false));
    const Dimensions d = ScaledDimensions();
    const Vector3 start = t.position();
    CapsuleSweeper sweeper(world, *this, d.radius + skinWidth_, d.straight);
    // A move goes out along the motion, up by the step offset and down again, and then down
    // by it once more to follow the ground: look once at what lies within that reach.
    sweeper.Gather(start + d.offset, 2.0f * (motion.magnitude() + stepOffset_) + kGatherSlack);
    const Mover mover{sweeper, Mathf::Cos(slopeLimit_ * Mathf::Deg2Rad),
                      d.straight / 2 + d.radius + skinWidth_};

    MoveInputs inputs;
    inputs.solidChanges = world.solidChanges();
    inputs.start = start;
    inputs.motion = motion;
    inputs.offset = d.offset;
    inputs.radius = d.radius + skinWidth_;
    inputs.straight = d.straight;
    inputs.skinWidth = skinWidth_;
    inputs.slopeLimit = slopeLimit_;
    inputs.stepOffset = stepOffset_;
    inputs.minMoveDistance = minMoveDistance_;
    inputs.layer = gameObject().layer();
    inputs.grounded = isGrounded_ ? 1u : 0u;
    const bool reuse = world.reuseUnchangedMoves;
    Vector3 c;
    CollisionFlags flags = CollisionFlags::None;
    if (reuse && lastMove_->Matches(inputs, sweeper)) {
        c = lastMove_->center();
        flags = lastMove_->flags();
        ++world.moveCounts.reused;
    } else {
        c = sweeper.Depenetrate(start + d.offset);
        if (motion.magnitude() >= minMoveDistance_) {
            const float stepUp = isGrounded_ ? stepOffset_ : 0.0f;
            Slide slide = mover.Run(c, motion, stepUp, stepUp);
            if (slide.badStep) slide = mover.Run(c, motion, 0.0f, stepUp);
            c = slide.center;
            flags = slide.flags;
        }
        // Only a move that ends where it began can be the next one's: the next starts where
        // this one ends.
        if (reuse && c - d.offset == start)
            lastMove_->Keep(inputs, sweeper, c, flags);
        else
            lastMove_->Forget();
    }
    ++world.moveCounts.made;
    const Vector3 end = c - d.offset;
    if (end != start) t.SetPosition(end);
    const float dt = engine.time().deltaTime;
    velocity_ = dt > 0.0f ? (end - start) / dt : Vector3::zero();
    collisionFlags_ = flags;
    isGrounded_ = Any(flags & CollisionFlags::Below);
    return flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    if (!isActiveAndEnabled()) return false;
    if (!IsFinite(speed)) {
        Log::Error("CharacterController on '" + name() + "': SimpleMove with a non-finite speed");
        return isGrounded_;
    }
    const float dt = gameObject().engine().time().deltaTime;
    const Vector3 g = gameObject().engine().System<Physics>().world().gravity;
    fallVelocity_ = (isGrounded_ ? Vector3::zero() : fallVelocity_) + g * dt;
    Move(Vector3(speed.x, 0.0f, speed.z) * dt + fallVelocity_ * dt);
    if (isGrounded_) fallVelocity_ = Vector3::zero();
    return isGrounded_;
}

bool CharacterController::SetNonNegative(float& field, float value, const char* what) {
    if (!AcceptValue(*this, what, SizeProblem(value))) return false;
    field = value;
    return true;
}

// Bodies ease their capsule towards a target every step; once there, the same value comes
// again and again, and rebuilding the shape for it would be wasted.
void CharacterController::SetCenter(const Vector3& value) {
    if (value == center_ || !AcceptValue(*this, "center", FiniteProblem(value))) return;
    center_ = value;
    ShapeChanged();
}
void CharacterController::SetHeight(float value) {
    if (value != height_ && SetNonNegative(height_, value, "height")) ShapeChanged();
}
void CharacterController::SetRadius(float value) {
    if (value != radius_ && SetNonNegative(radius_, value, "radius")) ShapeChanged();
}
void CharacterController::SetSlopeLimit(float degrees) {
    SetNonNegative(slopeLimit_, degrees, "slopeLimit");
}
void CharacterController::SetStepOffset(float value) {
    SetNonNegative(stepOffset_, value, "stepOffset");
}
void CharacterController::SetSkinWidth(float value) {
    SetNonNegative(skinWidth_, value, "skinWidth");
}
void CharacterController::SetMinMoveDistance(float value) {
    SetNonNegative(minMoveDistance_, value, "minMoveDistance");
}

void CharacterController::VisitFields(FieldVisitor& visitor) {
    Vector3 center = center_;
    float height = height_, radius = radius_, slope = slopeLimit_, step = stepOffset_,
          skin = skinWidth_, minMove = minMoveDistance_;
    visitor("center", center);
    visitor("height", height);
    visitor("radius", radius);
    visitor("slopeLimit", slope);
    visitor("stepOffset", step);
    visitor("skinWidth", skin);
    visitor("minMoveDistance", minMove);
    if (!visitor.reading()) return;
    RequireField("center", FiniteProblem(center));
    RequireField("height", SizeProblem(height));
    RequireField("radius", SizeProblem(radius));
    RequireField("slopeLimit", SizeProblem(slope));
    RequireField("stepOffset", SizeProblem(step));
    RequireField("skinWidth", SizeProblem(skin));
    RequireField("minMoveDistance", SizeProblem(minMove));
    center_ = center;
    height_ = height;
    radius_ = radius;
    slopeLimit_ = slope;
    stepOffset_ = step;
    skinWidth_ = skin;
    minMoveDistance_ = minMove;
    ShapeChanged();
}

void CharacterController::BuildShape(ColliderBody& body, const Vector3&) const {
    const Dimensions d = ScaledDimensions();
    body.shape = std::make_unique<btCapsuleShape>(d.radius, d.straight);
}

ENGINE_COMPONENT(CharacterController);

void CharacterController::ApplyRootMotion(const Vector3& deltaPosition,
                                          const Quaternion& deltaRotation) {
    Move(deltaPosition);
    Transform& t = transform();
    t.SetRotation(deltaRotation * t.rotation());
}

}  // namespace engine
