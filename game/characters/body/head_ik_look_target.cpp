/*
 * Turns the look-at of a humanoid's animator toward a target, or straight ahead when there is
 * none. Each Step picks a wanted point and weight set, then eases the applied values toward them,
 * so a change of target or state never snaps unless the frame is long. Init must run first,
 * because Step does nothing without the animator and body it stores.
 */
#include "game/characters/body/head_ik_look_target.h"

#include <algorithm>

#include "engine/core/time.h"

namespace tharnvale {

namespace {

using engine::Vector3;

const int kMovement = engine::Animator::StringToHash("Movement");
const int kWithOutBody = engine::Animator::StringToHash("WithOutBody");

// The order here is head, body, overall, while SetLookAtWeight takes overall, body, head.
constexpr HeadIKLookTarget::Weights kBowAim{0.15f, 0.99f, 0.99f};
constexpr HeadIKLookTarget::Weights kNoLook{0, 0, 0};
constexpr HeadIKLookTarget::Weights kLookMoving{0.85f, 0.25f, 0.99f};
constexpr HeadIKLookTarget::Weights kLookStanding{0.85f, 0, 0.99f};
constexpr HeadIKLookTarget::Weights kLookBusy{0.85f, 0.1f, 0.15f};

float Toward(float from, float to, float t) {
    return from + (to - from) * t;
}

}  // namespace

void HeadIKLookTarget::Init(engine::Animator& a) {
    IterationIK::Init(a);
    _bodyTransform = &a.gameObject();
    engine::Transform* head = a.GetBoneTransform(engine::HumanBodyBones::Head);
    _head = head ? &head->gameObject() : nullptr;
}

void HeadIKLookTarget::Execute(int layerIndex) {
    (void)layerIndex;
    Step(engine::Time::deltaTime());
}

void HeadIKLookTarget::Step(float deltaTime) {
    if (!animator || !_bodyTransform) return;
    engine::Animator& a = *animator;
    a.SetLookAtWeight(fullweightMult, _weights.x, _weights.y);

    const engine::Transform& body = _bodyTransform->transform();
    // The layer count is tested first, so a controller with fewer than five layers simply counts
    // as bow down.
    const bool bowUp = a.layerCount() > kBowLayer && a.GetLayerWeight(kBowLayer) > kBowLayerUp;
    Weights to = kNoLook;
    if (!_target) {
        if (bowUp) {
            dir = body.position() + body.forward() * kLookAhead + body.right() -
                  body.up() * kBowAimDrop;
            to = kBowAim;
        } else {
            dir = body.position() + body.forward() * kLookAhead;
        }
    } else {
        const Vector3 targetPosition = _target->transform().position();
        // Local z is the distance along the body's forward axis, so 0 or less means beside or
        // behind.
        if (body.InverseTransformPoint(targetPosition).z <= 0) {
            to = kNoLook;  // behind: keep the last point
        } else if (bowUp) {
            dir = targetPosition + body.right() * kBowTargetSideShift;
            to = kBowAim;
        } else {
            dir = targetPosition;
            const int tag = a.GetCurrentAnimatorStateInfo(0).tagHash;
            to = tag == kMovement ? kLookMoving : tag == kWithOutBody ? kLookStanding : kLookBusy;
        }
    }
    // With smooth 12, a step of 1/60 s gives t = 0.2; from 1/12 s upward t is 1 and the gap closes
    // at once.
    const float t = std::clamp(deltaTime * smooth, 0.0f, 1.0f);
    _weights.y = Toward(_weights.y, to.head, t);
    _weights.x = Toward(_weights.x, to.body, t);
    fullweightMult = Toward(fullweightMult, to.overall, t);
    lDir = Vector3::Lerp(lDir, dir, t);
    a.SetLookAtPosition(lDir);
}

}  // namespace tharnvale
