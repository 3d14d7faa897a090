#pragma once
// A body model with the parts of a character: the movement capsule, the lock-on collider,
// the hit boxes, the anchors things are held by (head, hands, spine), the hit-effect
// templates, the death sound, the NPC aggro volume and the death-zone reaction.
//
// Colliders. The capsule (CharacterController) is the only collider on the model's own
// object; the lock collider, the hit boxes and the aggro volume sit on child objects. A
// trigger report names only the other collider, so this is what lets the model tell its
// capsule entering a death zone (layer 10, the owner's ForceDeadAction) from an aggro box or
// a hit box overlapping one: those are heard by the children, never here.
//
// The aggro volume (SetRadiusAgr, made once per model and kept across pooling) reports
// bodies of other players walking into it: colliders on layer 2 other than this model, with
// a HumanoidWrapper whose owner is registered and not simulated here. It sits on a layer of
// its own that meets only the bodies' layer (body_layers.h); weapons pass through it as they
// pass through bodies, and searches for bodies still find it. The capsule of a body that
// serves an NPC (SetNpcBody) sits on the NPC bodies' layer, which those volumes do not meet:
// they would pass over it anyway.

#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "game/characters/body/body_layers.h"
#include "game/characters/body/simple_wrapper.h"

namespace tharnvale {

class RenderMeshCaller;

class EntityWrapper : public SimpleWrapper {
public:
    engine::Ref<engine::CharacterController> CharacterController;
    // (owner id of the body that came in, false); installed by an NPC.
    engine::Action<const std::string&, bool> triggerBySelfCol;
    engine::Ref<tharnvale::RenderMeshCaller> RenderMeshCaller;
    engine::Ref<engine::BoxCollider> agrCollider;
    engine::Ref<engine::Collider> LockCollider;
    // Hit-effect pool templates, by the wearer's hit-effect index.
    std::vector<int> bloodDamage;
    std::string AudioDeathClip;
    engine::Ref<engine::SceneObject> headTransform;
    engine::Ref<engine::SceneObject> L_Hand_Anchor;
    engine::Ref<engine::SceneObject> R_Hand_Anchor;
    engine::Ref<engine::SceneObject> SpineTransform;
    std::vector<engine::Ref<engine::Collider>> HitCollisions;
    engine::Action<> ForceDeadAction;

    static constexpr float kAggroHeight = 4.0f;  // units

    // The emitter on the right-hand anchor (attack sounds); null without one.
    engine::AudioSource* GetHandSource() const;
    void SetOnRightHand(engine::Transform& node);
    void SetOnLeftHand(engine::Transform& node);
    void SetObjectOnHead(engine::Transform& node);
    // Makes the aggro box on first use (disabled), then sizes it (2r, 4, 2r) around (0, 2, 0).
    void SetRadiusAgr(float r);
    void EnableAgrCollider(bool enable);
    // Puts the capsule on the NPC bodies' layer (true) or back on the bodies' layer (false).
    void SetNpcBody(bool npc);
    // Pool template of hit effect `index`; -1 outside the list.
    int BloodDamage(int index) const;

    // From the aggro volume on a child object.
    void OnAggroVolumeEntered(engine::Collider& other);

    void Disable() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

// Sits beside the aggro box on its own child object and passes what enters to the model.
class AggroVolume : public engine::Component {
public:
    engine::Ref<EntityWrapper> wrapper;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace tharnvale
