#pragma once
// Both feet fitted to the ground under them, and the numbers the movement fits the capsule
// with on uneven ground.
//
// Each pass reads animator layer 0 whatever layer it runs for. A ray from 1 unit above each
// foot goal, 4 units down against `rayLayer`, gives the foot its ground weight (1 - speed,
// the speed parameter kept within 0..0.8) and moves the goal to the hit point plus
// `footOffsets`; a miss gives weight 0 and leaves the goal. The applied weight then blends
// toward the state's target, k = clamp01(dt x smoothCorrectWeightIK):
//     w = ground + (T - ground) x k,   T by layer 0's tag: "WithOutBody", "Movement" 1,
//     "ONFIRE" 0.2, "lossGround" 0.1, any other state the foot's previous applied weight.
//
// FixedColliderCorrection: the ground point under the probe (3 units down), and each foot's
// drop from it (2 units down from 1 above the foot). A probe that finds no ground gives no
// correction: height and center 0 and the probe point itself, so the capsule never shrinks
// toward a ground that is not there.

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "game/characters/body/iteration_ik.h"

namespace tharnvale {

class FootIK : public IterationIK {
public:
    static constexpr float kRayStartAboveFoot = 1.0f;  // units
    static constexpr float kFootRayLength = 4.0f;      // units
    static constexpr float kProbeRayLength = 3.0f;     // units
    static constexpr float kDropRayLength = 2.0f;      // units
    static constexpr float kMaxSpeedParameter = 0.8f;
    static constexpr float kMovementTarget = 1.0f;
    static constexpr float kAttackTarget = 0.2f;
    static constexpr float kLostGroundTarget = 0.1f;

    void Execute(int layerIndex) override;
    // One pass with an explicit step length (the animator's update delta).
    void Step(float deltaTime);
    // The applied weight after one pass, for a tag hash of layer 0's state.
    static float AppliedWeight(int tagHash, float groundWeight, float previous, float k);

    engine::Vector3 FixedColliderCorrection(const engine::Vector3& castPoint, float& height,
                                            float& center) const;

    int rayLayer = engine::Physics::AllLayers;
    float smoothCorrectWeightIK = 10;
    engine::Vector3 footOffsets{0, 0.1f, 0};
    engine::Ref<engine::SceneObject> footR;
    engine::Ref<engine::SceneObject> footL;
    float minCentr = 1.15f;
    float maxCentr = 1.27f;
    float curWeightFootR = 0;
    float curWeightFootL = 0;
    float lpWeightFootL = 0;
    float lpWeightFootR = 0;
    int currentTag = 0;
    float inptVelocity = 0;

private:
    // Each foot's ground weight; a foot whose ray meets ground has its goal moved there.
    void GroundFeet(float speed);
};

}  // namespace tharnvale
