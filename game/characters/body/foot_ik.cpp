#include "game/characters/body/foot_ik.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/time.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {

namespace {

using engine::Vector3;

const int kLossGround = engine::Animator::StringToHash("lossGround");
const int kOnFire = engine::Animator::StringToHash("ONFIRE");
const int kMovement = engine::Animator::StringToHash("Movement");
const int kWithOutBody = engine::Animator::StringToHash("WithOutBody");

}  // namespace

float FootIK::AppliedWeight(int tagHash, float groundWeight, float previous, float k) {
    float target = previous;
    if (tagHash == kWithOutBody || tagHash == kMovement)
        target = kMovementTarget;
    else if (tagHash == kOnFire)
        target = kAttackTarget;
    else if (tagHash == kLossGround)
        target = kLostGroundTarget;
    return groundWeight + (target - groundWeight) * k;
}

void FootIK::Execute(int layerIndex) {
    (void)layerIndex;  // the feet always follow the base layer
    Step(engine::Time::deltaTime());
}

void FootIK::GroundFeet(float speed) {
    // Both feet asked in one look at the world: they lie within a stride of each other.
    constexpr std::array<engine::AvatarIKGoal, 2> kFeet{engine::AvatarIKGoal::LeftFoot,
                                                        engine::AvatarIKGoal::RightFoot};
    std::array<engine::Ray, 2> rays;
    for (size_t i = 0; i < kFeet.size(); ++i) {
        rays[i].origin = animator->GetIKPosition(kFeet[i]) + Vector3::up() * kRayStartAboveFoot;
        // Straight down is unit length already: the constructor's normalising gives it back.
        rays[i].direction = Vector3::down();
    }
    const std::array<float, 2> lengths{kFootRayLength, kFootRayLength};
    std::array<engine::RaycastHit, 2> hits;
    std::array<bool, 2> found{};
    engine::Physics::RaycastEach(rays, lengths, hits, found, rayLayer,
                                 engine::QueryTriggerInteraction::Ignore);
    std::array<float, 2> weights{};
    for (size_t i = 0; i < kFeet.size(); ++i) {
        if (!found[i]) continue;
        animator->SetIKPosition(kFeet[i], hits[i].point + footOffsets);
        weights[i] = 1 - speed;
    }
    curWeightFootL = weights[0];
    curWeightFootR = weights[1];
}

void FootIK::Step(float deltaTime) {
    if (!animator) return;
    engine::Animator& a = *animator;
    currentTag = a.GetCurrentAnimatorStateInfo(0).tagHash;
    inptVelocity =
        std::clamp(a.GetFloat(CharacterStaticInfo::VELOCITY_MOVEMENT), 0.0f, kMaxSpeedParameter);
    GroundFeet(inptVelocity);
    const float k = std::clamp(deltaTime * smoothCorrectWeightIK, 0.0f, 1.0f);
    lpWeightFootL = AppliedWeight(currentTag, curWeightFootL, lpWeightFootL, k);
    lpWeightFootR = AppliedWeight(currentTag, curWeightFootR, lpWeightFootR, k);
    a.SetIKPositionWeight(engine::AvatarIKGoal::LeftFoot, lpWeightFootL);
    a.SetIKRotationWeight(engine::AvatarIKGoal::LeftFoot, lpWeightFootL);
    a.SetIKPositionWeight(engine::AvatarIKGoal::RightFoot, lpWeightFootR);
    a.SetIKRotationWeight(engine::AvatarIKGoal::RightFoot, lpWeightFootR);
}

Vector3 FootIK::FixedColliderCorrection(const Vector3& castPoint, float& height,
                                        float& center) const {
    // The ground under the probe point and under each foot, asked in one look at the world:
    // they lie within a stride of each other.
    const Vector3 lift = Vector3::up() * kRayStartAboveFoot;
    std::array<engine::Ray, 3> rays{engine::Ray{castPoint + lift, Vector3::down()}};
    std::array<float, 3> lengths{kProbeRayLength};
    size_t count = 1;
    // By address: a list of the handles themselves would copy each, and a copy counts its
    // share of the object's life flag up and down again.
    for (const engine::Ref<engine::SceneObject>* handle : {&footR, &footL}) {
        engine::SceneObject* foot = handle->get();
        if (!foot) continue;
        rays[count] = engine::Ray{foot->transform().position() + lift, Vector3::down()};
        lengths[count++] = kDropRayLength;
    }
    std::array<engine::RaycastHit, 3> hits;
    std::array<bool, 3> found{};
    engine::Physics::RaycastEach(std::span(rays.data(), count), std::span(lengths.data(), count),
                                 hits, found, rayLayer, engine::QueryTriggerInteraction::Ignore);
    if (!found[0]) {
        height = 0;
        center = 0;
        return castPoint;
    }
    float drop = 0;
    for (size_t i = 1; i < count; ++i)
        if (found[i]) drop = std::max(drop, std::fabs(hits[i].point.y - hits[0].point.y));
    center = drop;
    height = drop * 0.5f;
    return hits[0].point;
}

}  // namespace tharnvale
