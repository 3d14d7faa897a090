#pragma once
// A weapon the pool hands out and a body holds: in the right hand, or the left when
// `Inverse`, with a second object (the off-hand blade of a pair) in the left hand when
// `useSecond`. The body places it; the character arms it during the hit windows of its
// attacks.
//
// While armed it finds characters two ways: each physics step two rays from where the tip
// was to where the tip and the base are now (so a fast swing cannot pass through a body
// between steps), and trigger contacts of its hit box. A collider on `hitBoxLayer` counts
// when it, or a parent, carries a body wrapper; the wrapper names the character and its side.
// Each character is reported once to `CollisedWrapper` until the hit-once list is cleared,
// which the character does when it opens a new hit window.
//
// The hit box is a trigger box, disabled at rest, on the weapon's own object or on a child
// along the blade. A trigger report reaches only the components of the colliding objects,
// so a box on a child gets a WeaponHitBox that hands its entries back to this weapon. The
// box belongs on layer 2, where other weapons, projectiles and body volumes pass it over
// unseen: on the hit-box layer other blades would take it for its bearer's body, and on
// any other layer it would strike sparks off every blade it crosses.
//
// The enchantment glow is an optional mesh on a child object, shown while the weapon is
// enchanted. Its renderer gets a copy of its material when the weapon is made, so setting
// one weapon's glow never shows on another made from the same template.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/fx/weapon_trail.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/mesh_renderer.h"
#include "game/data/pool/subject_entity.h"

namespace tharnvale {

class SimpleWrapper;

class WeaponObject : public SubjectEntity {
public:
    // Box numbers of the hit windows: the weapon, its second weapon, or (any other) both.
    static constexpr int kWeaponBox = 0;
    static constexpr int kSecondBox = 1;

    // What every physics step reads comes first and together, so that a resting weapon costs
    // a step few cache lines: whether a hit window is open, the trail it steps (and the sweep
    // an open window needs).
    bool castEnabled = false;
    engine::Ref<engine::WeaponTrail> weaponTrail;
    // [0] the blade's base, [1] its tip. Without both the weapon sweeps nothing.
    std::vector<engine::Ref<engine::SceneObject>> SchemePoints;
    engine::Vector3 previosUPPointCast;

    engine::Action<> OnWallBreaked;
    // Pool template of the missile it shoots (bows); 0 or less for melee weapons.
    int SubjectNukeID = 0;
    // Item id of the ammunition it uses; 0 for none.
    std::uint32_t MetaCheckID = 0;
    // Ids of the characters already hit in this window.
    std::vector<std::string> cashedGuids;
    // (target id, hit point, ignore shield): the owner's damage dealing.
    engine::Action<const std::string&, const engine::Vector3&, bool> CollisedWrapper;
    // The owner's own hit boxes, never hit.
    std::vector<engine::Ref<engine::Collider>> ignored;
    bool DisableWallBreak = false;
    // Hostile weapon: hits the player's side, and never characters simulated here.
    bool FF = false;
    bool Inverse = false;
    int hitBoxLayer = 16;
    // The weapon family; divided by 10 it names the move set.
    int WeaponType = 0;
    bool AttackWithNuke = false;
    // With this weapon in hand a worn shield goes onto the arm.
    bool CustomMark = false;
    engine::Ref<engine::BoxCollider> hitCollision;
    bool useSecond = false;
    engine::Ref<engine::SceneObject> secondWeaponObject;
    // Pool template of the spark shown where the weapon strikes the world; -1 for none.
    int sparkLink = -1;
    // Shader property ids of the glow's rim.
    static const int colorId;
    static const int rimId;
    static constexpr float kEnchantedRimWidth = 8.04f;
    static constexpr float kPlainRimWidth = 15.0f;
    // The glow; optional.
    engine::Ref<engine::MeshRenderer> EnchantEffect;

    static constexpr int kBowType = 81;
    bool IsBow() const { return WeaponType == kBowType; }

    bool GetCustomMark() const { return CustomMark; }
    engine::WeaponTrail* GetWeaponTrail() const { return weaponTrail.get(); }
    // The second object's own weapon component, when it has one.
    WeaponObject* SecondWeapon() const;
    // Whether box number `wBox` names a box this weapon has: 0 always, any other only with a
    // second weapon.
    bool HasBox(int wBox) const { return wBox == kWeaponBox || SecondWeapon() != nullptr; }

    void EnableCollision(bool enable);
    void ClearBeginEnable() { cashedGuids.clear(); }
    void SetIgnore(std::vector<engine::Ref<engine::Collider>> colliders) {
        ignored = std::move(colliders);
    }
    // Opens (a new hit-once list, armed) or closes a hit window on box `wBox`. A box the
    // weapon does not have is left alone, so a pair's numbers on a single weapon arm only it.
    void ArmBox(int wBox, bool enable);

    // One physics step of `tick` seconds while the weapon is held: trail, then the sweep.
    virtual void IUpdate(float tick);
    // The trail of box `wBox` for that many seconds (0 the weapon, 1 the second, else both).
    void ShowXTrail(float timeEnabled, int wBox);
    void SetEnchantValue(int state, const engine::Color& color);
    bool GlowShown() const;

    void Enable() override;
    void Disable() override;
    void VisitFields(engine::FieldVisitor& v) override;

    // A trigger entry of the hit box, wherever the box sits.
    void OnHitBoxEntered(engine::Collider& other);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    enum class Verdict { Skip, Stop, Hit };
    void RaySweep(const engine::Vector3& from, const engine::Vector3& to);
    Verdict Judge(const engine::Collider& collider, std::string& target) const;
    void Hit(const std::string& id, const engine::Vector3& point);
    void ShowSpark(const engine::Vector3& point) const;
    void ShowGlow(bool shown);
    // The sweeps' hits, kept so that a swing asks the heap for nothing once it has room.
    std::vector<engine::RaycastHit> sweepHits_;
};

// Hands the trigger entries of a hit box on a child object to its weapon; the weapon adds it
// when it is made.
class WeaponHitBox : public engine::Component {
public:
    engine::Ref<WeaponObject> weapon;

    void VisitFields(engine::FieldVisitor& v) override { v("weapon", weapon); }

protected:
    void OnTriggerEnter(engine::Collider& other) override {
        if (WeaponObject* w = weapon.get()) w->OnHitBoxEntered(other);
    }
};

// Keeps what an attack armed until the attack ends: however its data closes (or fails to
// close) the windows, and also when the attack is stopped midway, every box it armed is
// disarmed when this goes.
class WeaponSwing {
public:
    explicit WeaponSwing(WeaponObject* weapon) : weapon_(weapon) {}
    ~WeaponSwing() { End(); }
    WeaponSwing(const WeaponSwing&) = delete;
    WeaponSwing& operator=(const WeaponSwing&) = delete;

    void Arm(int wBox, bool enable);
    void End();

private:
    engine::Ref<WeaponObject> weapon_;
    bool armed_ = false;
};

}  // namespace tharnvale
