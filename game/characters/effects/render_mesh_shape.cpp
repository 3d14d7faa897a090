/*
 * Turns frame time into a blend shape weight: LateUpdate feeds Step, where `time` measures the
 * pause and `reversedTime` the two climbs, and both are cleared together when the pulse ends.
 */
#include "game/characters/effects/render_mesh_shape.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/time.h"

namespace tharnvale {

float RenderMeshShape::Step(float deltaTime) {
    time += deltaTime;
    if (!(time > endTime)) return -1;
    float weight = 0;
    if (reversedTime <= kClimb) {
        reversedTime += deltaTime;
        weight = kRate * reversedTime;
    } else if (reversedTime <= 2 * kClimb) {
        reversedTime += deltaTime;
        weight = kSecondClimbBase + kRate * (reversedTime - kClimb);
    } else {
        // From the default 2.653 the pause becomes 3.653, which is not below kPauseSwitch, so the
        // next pulse brings it back to 2.653.
        endTime += endTime < kPauseSwitch ? 1.0f : -1.0f;
        time = 0;
        reversedTime = 0;
        weight = 0;
    }
    if (engine::SkinnedMeshRenderer* r = render.get()) r->SetBlendShapeWeight(indexShape, weight);
    return weight;
}

void RenderMeshShape::LateUpdate() {
    Step(engine::Time::deltaTime());
}

void RenderMeshShape::VisitFields(engine::FieldVisitor& v) {
    v("render", render);
    v("indexShape", indexShape);
    v("endTime", endTime);
}

ENGINE_COMPONENT(RenderMeshShape);

}  // namespace tharnvale
