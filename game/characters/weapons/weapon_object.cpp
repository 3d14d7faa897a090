/*
 * Finds what a held weapon strikes and reports each character once per hit window. ArmBox opens a
 * window; while it is open, IUpdate's rays and the trigger entries of the hit box both lead
 * through Judge to Hit, which share one hit-once list, so a body met both ways is still reported
 * once. Hits that are not on the hit-box layer only raise a spark. Enable and Disable reset the
 * weapon around its stay in the pool, carrying the second weapon along, and WeaponSwing closes
 * whatever an attack opened.
 */
#include "game/characters/weapons/weapon_object.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/physics/physics.h"
#include "game/characters/body/body_layers.h"
#include "game/characters/body/simple_wrapper.h"
#include "game/characters/effects/effect_object.h"
#include "game/characters/entity_manager_hooks.h"

namespace tharnvale {

namespace {

// Room for what one swing meets: the sweep's hits and the ids struck.
constexpr size_t kSweepHitsReserved = 8;

// A blade passes through the bodies' capsules (the physics engine's ignore-raycast layer)
// and the NPCs' aggro volumes; it strikes hit boxes and the level.
bool PassesThrough(const engine::SceneObject& node) {
    return IsBodyLayer(node.layer()) || node.layer() == kAggroVolumeLayer;
}

bool Contains(const std::vector<engine::Ref<engine::Collider>>& list, const engine::Collider& c) {
    return std::any_of(list.begin(), list.end(),
                       [&](const engine::Ref<engine::Collider>& r) { return r.get() == &c; });
}

}  // namespace

// Null also when the reference points back at this object. Enable, Disable and SetEnchantValue
// call themselves on the result, so a weapon naming itself as its second would otherwise recurse
// without end.
WeaponObject* WeaponObject::SecondWeapon() const {
    engine::SceneObject* second = secondWeaponObject.get();
    if (!useSecond || !second || second == &gameObject()) return nullptr;
    return second->GetComponent<WeaponObject>();
}

// --- arming ---

void WeaponObject::EnableCollision(bool enable) {
    // The stored cast point is reset on every call, so the first sweep of a window starts at the
    // weapon's present place and not where the tip was when the last window closed. It is the
    // box's position, or the weapon's own without a box; the tip takes over after the first step.
    castEnabled = enable;
    if (engine::BoxCollider* box = hitCollision.get()) {
        box->SetEnabled(enable);
        previosUPPointCast = box->transform().position();
    } else {
        previosUPPointCast = transform().position();
    }
}

// Box 0 arms this weapon only, 1 the second only, and any other number, such as 2, both. Opening
// clears the hit-once list before the box is switched on, so that no contact is judged against the
// old list; closing leaves the list as it is. Each weapon of a pair has its own list.
void WeaponObject::ArmBox(int wBox, bool enable) {
    auto arm = [enable](WeaponObject& weapon) {
        if (enable) weapon.ClearBeginEnable();
        weapon.EnableCollision(enable);
    };
    WeaponObject* second = SecondWeapon();
    if (wBox != kSecondBox) arm(*this);
    if (wBox != kWeaponBox && second) arm(*second);
}

// --- sweep ---

void WeaponObject::IUpdate(float tick) {
    // Ahead of the armed check, because a trail can still be running when no window is open.
    if (engine::WeaponTrail* trail = weaponTrail.get()) trail->Advance(tick);
    if (!castEnabled) return;
    if (SchemePoints.size() < 2) return;
    engine::SceneObject* base = SchemePoints[0].get();
    engine::SceneObject* tip = SchemePoints[1].get();
    if (!base || !tip) return;
    const engine::Vector3 tipNow = tip->transform().position();
    // Both rays start at the old tip, so the stored point may move on only after the second one.
    RaySweep(previosUPPointCast, tipNow);
    RaySweep(previosUPPointCast, base->transform().position());
    previosUPPointCast = tipNow;
}

void WeaponObject::RaySweep(const engine::Vector3& from, const engine::Vector3& to) {
    // A shift by a negative count or by 32 and more is undefined for a 32-bit int, so such a layer
    // sweeps nothing.
    if (hitBoxLayer < 0 || hitBoxLayer > 31) return;
    const engine::Vector3 delta = to - from;
    const float length = delta.magnitude();
    // Written as a negation so that a NaN length is turned away along with zero.
    if (!(length > 0.0f)) return;
    // Taken out while the hits are walked: a hit that leads to another sweep of this weapon
    // finds no buffer and makes its own.
    std::vector<engine::RaycastHit> hits = std::move(sweepHits_);
    // The mask has the one bit of the hit-box layer: layer 16 gives 65536. Trigger colliders are
    // asked for too.
    engine::Physics::RaycastAll(from, delta, length, 1 << hitBoxLayer,
                                engine::QueryTriggerInteraction::Collide, hits);
    std::string target;
    for (const engine::RaycastHit& hit : hits) {
        const engine::Collider* collider = hit.collider.get();
        if (!collider) continue;
        // Skip passes over one collider and goes on; Stop gives up the rest of this ray's list,
        // though hits already reported stand. The other ray of the step is judged afresh.
        const Verdict verdict = Judge(*collider, target);
        if (verdict == Verdict::Skip) continue;
        if (verdict == Verdict::Stop) break;
        Hit(target, hit.point);
    }
    // Hands the buffer back with its capacity for the next sweep, replacing one that a nested
    // sweep may have left.
    sweepHits_ = std::move(hits);
}

WeaponObject::Verdict WeaponObject::Judge(const engine::Collider& collider,
                                          std::string& target) const {
    // Comes first so that the owner's own boxes are passed over; judged further down, they could
    // end the ray at its start.
    if (Contains(ignored, collider)) return Verdict::Skip;
    const SimpleWrapper* wrapper = collider.gameObject().GetComponentInParent<SimpleWrapper>();
    if (!wrapper) return Verdict::Stop;
    // No friendly fire, and NPCs do not hit one another.
    if (wrapper->Ally && !FF) return Verdict::Stop;
    // With FF set, a wrapper that is not Ally stops the ray only if its owner is a local
    // character; otherwise it counts as a hit. With FF clear, such a wrapper is a hit without this
    // question. `target` is written only for a hit.
    if (!wrapper->Ally && FF && EntityManagerHooks::IsLocalCharacter(wrapper->OwnerGUID))
        return Verdict::Stop;
    target = wrapper->OwnerGUID;
    return Verdict::Hit;
}

void WeaponObject::Hit(const std::string& id, const engine::Vector3& point) {
    // The id is listed before the callback runs, so a callback that leads back here for the same
    // character finds it and ends.
    if (std::find(cashedGuids.begin(), cashedGuids.end(), id) != cashedGuids.end()) return;
    cashedGuids.push_back(id);
    CollisedWrapper(id, point, false);
}

void WeaponObject::OnTriggerEnter(engine::Collider& other) {
    // A box on a child reports through its WeaponHitBox; only the weapon's own box here.
    const engine::BoxCollider* box = hitCollision.get();
    if (box && &box->gameObject() == &gameObject()) OnHitBoxEntered(other);
}

void WeaponObject::OnHitBoxEntered(engine::Collider& other) {
    const engine::BoxCollider* box = hitCollision.get();
    // An entry that arrives while the box is off is dropped, so closing a window also silences
    // late reports.
    if (!box || !box->enabled()) return;
    if (PassesThrough(other.gameObject()) || Contains(ignored, other)) return;
    const engine::Vector3 point = other.ClosestPoint(transform().position());
    // Layers that a blade passes through were dropped above, so what remains off the hit-box layer
    // is treated as the world: a spark, and no damage.
    if (other.gameObject().layer() != hitBoxLayer) {
        ShowSpark(point);
        return;
    }
    std::string target;
    if (Judge(other, target) != Verdict::Hit) return;
    Hit(target, point);
}

void WeaponObject::ShowSpark(const engine::Vector3& point) const {
    // Template 0 is a valid spark; only negative numbers mean none.
    if (sparkLink < 0) return;
    // Spawn logs a template that is not an effect and shows nothing.
    EffectObject::Spawn(sparkLink, point);
}

// --- trail and glow ---

void WeaponObject::ShowXTrail(float timeEnabled, int wBox) {
    auto show = [timeEnabled](const WeaponObject* weapon) {
        if (!weapon) return;
        if (engine::WeaponTrail* trail = weapon->weaponTrail.get()) trail->ActivateFor(timeEnabled);
    };
    if (wBox != kSecondBox) show(this);
    if (wBox != kWeaponBox) show(SecondWeapon());
}

const int WeaponObject::colorId = engine::Shader::PropertyToID("_RimColor");
const int WeaponObject::rimId = engine::Shader::PropertyToID("_RimWidth");

void WeaponObject::SetEnchantValue(int state, const engine::Color& color) {
    engine::MeshRenderer* glow = EnchantEffect.get();
    if (!glow) return;
    if (WeaponObject* second = SecondWeapon()) second->SetEnchantValue(state, color);
    // material() is this renderer's own copy, made when the weapon was.
    engine::Material& material = glow->material();
    // The colour is written only for a nonzero state. State 0 hides the glow and resets the rim
    // width but leaves the last colour in the material.
    if (state != 0) {
        ShowGlow(true);
        material.SetFloat(rimId, kEnchantedRimWidth);
        material.SetColor(colorId, color);
    } else {
        ShowGlow(false);
        material.SetFloat(rimId, kPlainRimWidth);
    }
}

void WeaponObject::ShowGlow(bool shown) {
    engine::MeshRenderer* glow = EnchantEffect.get();
    if (!glow) return;
    // A glow on the weapon's own object hides with its renderer, not the whole weapon.
    if (&glow->gameObject() == &gameObject())
        glow->SetEnabled(shown);
    else
        glow->gameObject().SetActive(shown);
}

bool WeaponObject::GlowShown() const {
    const engine::MeshRenderer* glow = EnchantEffect.get();
    if (!glow) return false;
    // Reads the same switch that ShowGlow sets for each of the two placements, so the two must be
    // changed together.
    return &glow->gameObject() == &gameObject() ? glow->enabled() : glow->gameObject().activeSelf();
}

// --- pool ---

void WeaponObject::Enable() {
    // Closes a window left open by the previous use before the base class enables the object.
    if (engine::BoxCollider* box = hitCollision.get()) box->SetEnabled(false);
    castEnabled = false;
    if (WeaponObject* second = SecondWeapon()) second->Enable();
    ShowGlow(false);
    SubjectEntity::Enable();
}

void WeaponObject::Disable() {
    WeaponObject* second = SecondWeapon();
    if (second) second->Disable();
    // The callbacks belong to the holder that is letting go; kept, they would report the next
    // holder's hits to it.
    OnWallBreaked = nullptr;
    CollisedWrapper = nullptr;
    // Clearing keeps the vector's capacity, so the room reserved in Awake lasts through later
    // uses.
    cashedGuids.clear();
    ignored.clear();
    // It goes back to the pool with this weapon, whichever hand held it.
    if (second) second->transform().SetParent(&transform(), false);
    SubjectEntity::Disable();
}

void WeaponObject::Awake() {
    // Called for its effect alone: the renderer makes its material copy now and not at the first
    // enchantment.
    if (engine::MeshRenderer* glow = EnchantEffect.get()) glow->material();
    // Room for what a swing meets, made before the first swing rather than in it.
    sweepHits_.reserve(kSweepHitsReserved);
    cashedGuids.reserve(kSweepHitsReserved);
    if (engine::BoxCollider* box = hitCollision.get()) {
        engine::SceneObject& holder = box->gameObject();
        // Only a box on another object needs the forwarder; for a box on the weapon itself
        // OnTriggerEnter does the work, and having both would handle an entry twice.
        if (&holder != &gameObject()) holder.GetOrAddComponent<WeaponHitBox>()->weapon = this;
    }
}

void WeaponObject::OnEnable() {
    if (engine::WeaponTrail* trail = weaponTrail.get()) trail->Deactivate();
}

void WeaponObject::OnDisable() {
    if (engine::WeaponTrail* trail = weaponTrail.get()) trail->Clear();
}

// Lists the template's settings. The state of a swing, such as castEnabled, cashedGuids, ignored
// and the callbacks, stays out.
void WeaponObject::VisitFields(engine::FieldVisitor& v) {
    SubjectEntity::VisitFields(v);
    v("SubjectNukeID", SubjectNukeID);
    v("MetaCheckID", MetaCheckID);
    v("DisableWallBreak", DisableWallBreak);
    v("FF", FF);
    v("Inverse", Inverse);
    v("hitBoxLayer", hitBoxLayer);
    v("WeaponType", WeaponType);
    v("AttackWithNuke", AttackWithNuke);
    v("CustomMark", CustomMark);
    v("hitCollision", hitCollision);
    v("weaponTrail", weaponTrail);
    v("useSecond", useSecond);
    v("secondWeaponObject", secondWeaponObject);
    v("sparkLink", sparkLink);
    v("SchemePoints", SchemePoints);
    v("EnchantEffect", EnchantEffect);
}

ENGINE_COMPONENT(WeaponObject);
ENGINE_COMPONENT(WeaponHitBox);

// --- swing ---

void WeaponSwing::Arm(int wBox, bool enable) {
    WeaponObject* weapon = weapon_.get();
    if (!weapon) return;
    weapon->ArmBox(wBox, enable);
    // Stays set when a window closes, since closing one box says nothing about the other; End then
    // disarms both.
    if (enable) armed_ = true;
}

void WeaponSwing::End() {
    WeaponObject* weapon = weapon_.get();
    // A swing that armed nothing leaves the weapon alone, and a second End, such as the
    // destructor's after an explicit one, does nothing.
    if (!armed_ || !weapon) return;
    armed_ = false;
    // Both boxes, whichever the windows named.
    weapon->EnableCollision(false);
    if (WeaponObject* second = weapon->SecondWeapon()) second->EnableCollision(false);
}

}  // namespace tharnvale
