#pragma once
// The head, and partly the upper body, turned toward a target. Each pass first applies the
// weights the previous pass left, then moves the three weights (overall, body, head) and the
// wanted look point by the case below, and eases the applied point toward the wanted one;
// every blend closes clamp01(dt x smooth) of the gap.
//
//   case (bow layer 4 above 0.1 is tested first)   look point                    head body all
//   no target, bow up           body + 10 forward + right - 0.3 up                0.15 0.99 0.99
//   no target, bow down         body + 10 forward                                 0    0    0
//   target behind the body      unchanged (the last point)                        0    0    0
//   target in front, bow up     target + 0.9 right                                0.15 0.99 0.99
//   in front, "Movement"        target                                            0.85 0.25 0.99
//   in front, "WithOutBody"     target                                            0.85 0    0.99
//   in front, any other state   target                                            0.85 0.1  0.15

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "game/characters/body/iteration_ik.h"

namespace tharnvale {

class HeadIKLookTarget : public IterationIK {
public:
    static constexpr int kBowLayer = 4;
    static constexpr float kBowLayerUp = 0.1f;
    static constexpr float kLookAhead = 10.0f;          // units in front of the body
    static constexpr float kBowAimDrop = 0.3f;          // units below the straight line
    static constexpr float kBowTargetSideShift = 0.9f;  // units to the body's right

    struct Weights {
        float head, body, overall;
    };

    void Init(engine::Animator& animator) override;
    void SetTarget(engine::Transform* target) {
        _target = target ? &target->gameObject() : nullptr;
    }
    engine::SceneObject* target() const { return _target.get(); }
    void Execute(int layerIndex) override;
    void Step(float deltaTime);

    float smooth = 12;
    engine::Vector2 _weights{0, 0};  // x body, y head
    float fullweightMult = 0.55f;
    engine::Ref<engine::SceneObject> _bodyTransform;
    engine::Ref<engine::SceneObject> _head;
    engine::Ref<engine::SceneObject> _target;
    engine::Vector3 dir;
    engine::Vector3 lDir;
};

}  // namespace tharnvale
