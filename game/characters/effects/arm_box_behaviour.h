#pragma once
// A spell's hit volume carried on the caster's hand or hands for the length of the spell. It
// draws a trail while active and reports each enemy body once per activation, through any of
// its hit boxes, to every handler in OnCollisedWrapper.
//
// A two-hand box (hand 2) has its left-hand volume as a child of the template (secondHand).
// The left volume belongs to the box: it reports its hits through the box's own handlers and
// hit list, so a body is reported once for both hands and handlers added after the box was
// enabled hear the left hand too; it runs no life-time wait of its own and is never pooled
// alone: the box's Disable takes it back under the box and switches it off.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/fx/weapon_trail.h"
#include "engine/physics/collider.h"
#include "game/characters/effects/effect_object.h"

namespace tharnvale {

class EntityWrapper;

class ArmBoxBehaviour : public EffectObject {
public:
    static constexpr int kRightHand = 0;
    static constexpr int kLeftHand = 1;
    static constexpr int kBothHands = 2;
    // The trail goes out this long before the box ends.
    static constexpr float kTrailEarlyEnd = 0.2f;

    using BodyHandler = std::function<void(EntityWrapper&)>;

    std::vector<BodyHandler> OnCollisedWrapper;
    int hand = kRightHand;
    engine::Ref<ArmBoxBehaviour> secondHand;
    // Owner ids already reported in this activation.
    std::vector<std::string> cashedGuids;
    // The caster's side: bodies of this side are passed through.
    bool target = false;
    engine::Ref<engine::Collider> HitboxCollider;
    engine::Ref<engine::WeaponTrail> trail;

    void Init() override;
    void Enable() override;
    void Disable() override;
    void FixedMove() override;

    void Target(bool ally);
    void EnableCollider(bool enabled);
    // The left-hand volume of a two-hand box, or null.
    ArmBoxBehaviour* SecondHand() const { return hand == kBothHands ? secondHand.get() : nullptr; }

    // The trigger entry, also reachable by tests without a physics step.
    void Touch(engine::Collider& other);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnTriggerEnter(engine::Collider& other) override { Touch(other); }

private:
    // The box whose handlers and hit list this volume reports to: itself, or for a left-hand
    // volume the box it belongs to.
    ArmBoxBehaviour& Reporter();
    // Shows the left-hand volume as part of this box: no wait of its own.
    void EnableAsSecondHand(ArmBoxBehaviour& owner);
    void DisableAsSecondHand();

    engine::Ref<ArmBoxBehaviour> owner_;
};

}  // namespace tharnvale
