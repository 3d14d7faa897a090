/*
 * Carries a spell's hit volume through one activation: Enable starts the trail and joins the
 * fixed-step list, FixedMove advances the trail, Touch filters contacts and calls the handlers,
 * and Disable resets it all for the next use. A two-hand box drives its left volume through these
 * same calls, and both share one handler list and one list of reported owners. Handlers are
 * dropped on Disable, so each activation must add its own.
 */
#include "game/characters/effects/arm_box_behaviour.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/time.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/entity_manager_hooks.h"

namespace tharnvale {

// FixedMove advances the trail by the fixed step, so its per-frame advance is turned off; with
// both, it would run too fast.
void ArmBoxBehaviour::Init() {
    if (engine::WeaponTrail* t = trail.get()) {
        t->advanceEachFrame = false;
        t->Deactivate();
        t->Clear();
    }
}

void ArmBoxBehaviour::Enable() {
    // A box living 1 s shows its trail for 0.8 s.
    if (engine::WeaponTrail* t = trail.get()) t->ActivateFor(lifeTime - kTrailEarlyEnd);
    EntityManagerHooks::AddSubjectForFixedMove(*this);
    if (ArmBoxBehaviour* left = SecondHand()) left->EnableAsSecondHand(*this);
    cashedGuids.clear();
    EffectObject::Enable();
}

// Skips EffectObject::Enable on purpose, since that would start a separate wait and could return
// the left volume alone. The owner's life time sets its trail.
void ArmBoxBehaviour::EnableAsSecondHand(ArmBoxBehaviour& owner) {
    owner_ = &owner;
    cashedGuids.clear();
    gameObject().SetActive(true);
    if (engine::WeaponTrail* t = trail.get()) t->ActivateFor(owner.lifeTime - kTrailEarlyEnd);
    if (pSystem) {
        pSystem->gameObject().SetActive(true);
        pSystem->Play(true);
    }
}

void ArmBoxBehaviour::DisableAsSecondHand() {
    if (engine::WeaponTrail* t = trail.get()) t->Clear();
    EnableCollider(false);
    ignored.clear();
    cashedGuids.clear();
    if (pSystem) pSystem->Stop(true);
    gameObject().SetActive(false);
}

void ArmBoxBehaviour::Disable() {
    if (engine::WeaponTrail* t = trail.get()) t->Clear();
    EntityManagerHooks::RemoveSubjectForFixedMove(*this);
    if (ArmBoxBehaviour* left = SecondHand()) {
        // The left volume may have been moved onto the other hand, so it is taken back and zeroed
        // before the box itself is put away.
        left->transform().SetParent(&transform(), false);
        left->transform().SetLocalPosition(engine::Vector3::zero());
        left->transform().SetLocalRotation(engine::Quaternion::identity());
        left->DisableAsSecondHand();
    }
    cashedGuids.clear();
    OnCollisedWrapper.clear();
    if (engine::Collider* c = HitboxCollider.get()) c->SetEnabled(false);
    ignored.clear();
    EffectObject::Disable();
}

void ArmBoxBehaviour::FixedMove() {
    const float dt = engine::Time::fixedDeltaTime();
    if (engine::WeaponTrail* t = trail.get()) t->Advance(dt);
    if (ArmBoxBehaviour* left = SecondHand())
        if (engine::WeaponTrail* t = left->trail.get()) t->Advance(dt);
}

void ArmBoxBehaviour::Target(bool ally) {
    if (ArmBoxBehaviour* left = SecondHand()) left->target = ally;
    target = ally;
}

void ArmBoxBehaviour::EnableCollider(bool enabled) {
    if (ArmBoxBehaviour* left = SecondHand()) left->EnableCollider(enabled);
    if (engine::Collider* c = HitboxCollider.get()) c->SetEnabled(enabled);
}

// The owner reference is not cleared on disable, so it counts only while that box still names this
// volume as its second hand.
ArmBoxBehaviour& ArmBoxBehaviour::Reporter() {
    ArmBoxBehaviour* owner = owner_.get();
    return owner && owner->SecondHand() == this ? *owner : *this;
}

void ArmBoxBehaviour::Touch(engine::Collider& other) {
    const engine::Collider* own = HitboxCollider.get();
    if (!own || !own->enabled()) return;
    engine::SceneObject& node = other.gameObject();
    if (IsBodyLayer(node.layer())) return;
    if (std::any_of(ignored.begin(), ignored.end(),
                    [&other](const engine::Ref<engine::Collider>& r) { return r.get() == &other; }))
        return;
    EntityWrapper* body = node.GetComponentInParent<EntityWrapper>();
    if (!body || body->Ally == target) return;
    ArmBoxBehaviour& box = Reporter();
    // Tested before the body is recorded, so a touch with no handler does not use up its one
    // report.
    if (box.OnCollisedWrapper.empty()) return;
    if (std::find(box.cashedGuids.begin(), box.cashedGuids.end(), body->OwnerGUID) !=
        box.cashedGuids.end())
        return;
    // Recorded before the handlers run, so a second hit box of the same owner, touched by either
    // hand, is dropped.
    box.cashedGuids.push_back(body->OwnerGUID);
    // A handler may end the box; walk a copy.
    const std::vector<BodyHandler> handlers = box.OnCollisedWrapper;
    // A reference, so the remaining handlers are skipped if one of them destroys the body.
    const engine::Ref<EntityWrapper> hit = body;
    for (const BodyHandler& h : handlers)
        if (h && hit) h(*hit);
}

void ArmBoxBehaviour::VisitFields(engine::FieldVisitor& v) {
    EffectObject::VisitFields(v);
    v("hand", hand);
    v("secondHand", secondHand);
    v("HitboxCollider", HitboxCollider);
    v("trail", trail);
}

ENGINE_COMPONENT(ArmBoxBehaviour);

}  // namespace tharnvale
