/*
 * Latches on the first entry through `triggered`, then spawns the effect at the foot's own
 * position, unrotated. The latch is set before the tag is read, so both kinds of surface hold it
 * until Exit.
 */
#include "game/characters/effects/step_collision.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "game/characters/effects/effect_object.h"

namespace tharnvale {

void StepCollision::Enter(engine::Collider& other) {
    if (triggered) return;
    triggered = true;
    const std::string& tag = other.gameObject().tag();
    if (tag == "Untagged") return;
    EffectObject::Spawn(stepVieha, transform().position(), engine::Quaternion::identity(), &tag);
}

void StepCollision::VisitFields(engine::FieldVisitor& v) {
    v("triggered", triggered);
    v("stepVieha", stepVieha);
}

ENGINE_COMPONENT(StepCollision);

}  // namespace tharnvale
