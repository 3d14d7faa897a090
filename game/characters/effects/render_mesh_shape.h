#pragma once
// A blink-like pulse of one blend shape: after `endTime` seconds the weight climbs for
// 0.08 s, restarts at 100 and climbs again for 0.08 s, then drops to 0; the pause before the
// next pulse alternates between endTime and one second more (or less). Runs after all
// updates, by frame time.
//
// The second climb goes on from 100 to about 196 as the pulse has always been drawn; weights
// above 100 are written as they are.

#include "engine/core/component.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace tharnvale {

class RenderMeshShape : public engine::Component {
public:
    static constexpr float kClimb = 0.08f;
    static constexpr float kRate = 1200;
    static constexpr float kSecondClimbBase = 100;
    static constexpr float kPauseSwitch = 3;

    engine::Ref<engine::SkinnedMeshRenderer> render;
    int indexShape = 0;
    float time = 0;
    float reversedTime = 0;
    float endTime = 2.653f;

    // One frame of `deltaTime` seconds; the weight written, or a negative value when none.
    float Step(float deltaTime);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void LateUpdate() override;
};

}  // namespace tharnvale
