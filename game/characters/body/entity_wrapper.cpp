/*
 * Connects a character's body model to the things around it: it hangs objects on the anchors,
 * manages the aggro box and turns trigger reports into calls to the owner. Contacts arrive by two
 * paths. The capsule's own entries come to OnTriggerEnter and can fire ForceDeadAction, while
 * those of the aggro box come through AggroVolume to OnAggroVolumeEntered and can fire
 * triggerBySelfCol. SetRadiusAgr has to run before EnableAgrCollider has any effect, since it
 * creates the box.
 */
#include "game/characters/body/entity_wrapper.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/body/render_mesh_caller.h"
#include "game/characters/entity_manager_hooks.h"

namespace tharnvale {

namespace {

constexpr const char* kAggroObjectName = "AggroVolume";

// Without an anchor the node stays under its present parent.
void Hold(const engine::Ref<engine::SceneObject>& anchor, engine::Transform& node) {
    if (anchor) SimpleWrapper::SetObjectInParent(anchor->transform(), node);
}

}  // namespace

engine::AudioSource* EntityWrapper::GetHandSource() const {
    return R_Hand_Anchor ? R_Hand_Anchor->GetComponent<engine::AudioSource>() : nullptr;
}

void EntityWrapper::SetOnRightHand(engine::Transform& node) {
    Hold(R_Hand_Anchor, node);
}

void EntityWrapper::SetOnLeftHand(engine::Transform& node) {
    Hold(L_Hand_Anchor, node);
}

void EntityWrapper::SetObjectOnHead(engine::Transform& node) {
    Hold(headTransform, node);
}

void EntityWrapper::SetRadiusAgr(float r) {
    if (!agrCollider) {
        engine::SceneObject& volume =
            gameObject().engine().CreateObject(kAggroObjectName, &transform());
        volume.SetLayer(kAggroVolumeLayer);
        KeepBodyPartsApart();
        // The back link is set before the box exists, so an entry reported by the box finds its
        // model.
        volume.AddComponent<AggroVolume>()->wrapper = this;
        engine::BoxCollider* box = volume.AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetEnabled(false);
        agrCollider = box;
    }
    // Later calls only resize the box and leave it enabled or disabled as it was. A radius of 5
    // gives 10 by 4 by 10, and the raised centre makes it span heights 0 to 4 above the model's
    // origin.
    agrCollider->SetSize({2 * r, kAggroHeight, 2 * r});
    agrCollider->SetCenter({0, kAggroHeight / 2, 0});
}

void EntityWrapper::EnableAgrCollider(bool enable) {
    if (agrCollider) agrCollider->SetEnabled(enable);
}

void EntityWrapper::SetNpcBody(bool npc) {
    engine::SceneObject& capsule = gameObject();
    // A capsule on neither body layer is left where it is, so a special layer given elsewhere is
    // not lost.
    if (IsBodyLayer(capsule.layer())) capsule.SetLayer(npc ? kNpcBodyLayer : kCharacterBodyLayer);
}

int EntityWrapper::BloodDamage(int index) const {
    // The sign is tested before the cast to an unsigned type. With 3 templates, indexes 0 to 2 are
    // valid and 3 gives -1.
    return index >= 0 && static_cast<size_t>(index) < bloodDamage.size()
               ? bloodDamage[static_cast<size_t>(index)]
               : -1;
}

void EntityWrapper::OnTriggerEnter(engine::Collider& other) {
    // Only the capsule lives on this object (see the header), so this entry is the capsule's.
    if (other.gameObject().layer() == kDeathZoneLayer && CharacterController &&
        &CharacterController->gameObject() == &gameObject())
        ForceDeadAction();
}

void EntityWrapper::OnAggroVolumeEntered(engine::Collider& other) {
    if (!triggerBySelfCol) return;
    engine::SceneObject& body = other.gameObject();
    // Lock spheres, hit boxes and NPC capsules drop out by their layer, and the model's own
    // capsule, which overlaps its box, by its address.
    if (body.layer() != kCharacterBodyLayer || &body == &gameObject()) return;
    const HumanoidWrapper* humanoid = body.GetComponent<HumanoidWrapper>();
    if (!humanoid) return;
    if (!EntityManagerHooks::IsLocalCharacter(humanoid->OwnerGUID))
        triggerBySelfCol(humanoid->OwnerGUID, false);
}

void EntityWrapper::Disable() {
    SimpleWrapper::Disable();
}

// The aggro box and the two callbacks are not visited, since they are set up while the game runs.
void EntityWrapper::VisitFields(engine::FieldVisitor& v) {
    SimpleWrapper::VisitFields(v);
    v("CharacterController", CharacterController);
    v("RenderMeshCaller", RenderMeshCaller);
    v("LockCollider", LockCollider);
    v("bloodDamage", bloodDamage);
    v("AudioDeathClip", AudioDeathClip);
    v("headTransform", headTransform);
    v("L_Hand_Anchor", L_Hand_Anchor);
    v("R_Hand_Anchor", R_Hand_Anchor);
    v("SpineTransform", SpineTransform);
    v("HitCollisions", HitCollisions);
}

void AggroVolume::OnTriggerEnter(engine::Collider& other) {
    if (wrapper) wrapper->OnAggroVolumeEntered(other);
}

ENGINE_COMPONENT(EntityWrapper);
ENGINE_COMPONENT(AggroVolume);

}  // namespace tharnvale
