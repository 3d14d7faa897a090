#pragma once
// A weapon the pool hands out and a body holds: in the right hand, or the left when
// `Inverse`, with a second object (the off-hand blade of a pair) in the left hand when
// `useSecond`. The body places it. The hit sweep of its attacks and its trail belong to the
// weapons code; until that lands, IUpdate only counts the steps it was given and the enchant
// glow is only remembered, so the character code that drives both can be seen to.

#include <string>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "game/data/pool/subject_entity.h"

namespace tharnvale {

class WeaponObject : public SubjectEntity {
public:
    bool Inverse = false;
    bool useSecond = false;
    engine::Ref<engine::SceneObject> secondWeaponObject;
    // The weapon family (WeaponType); divided by 10 it names the move set.
    int WeaponType = 0;
    // With this weapon in hand a worn shield goes onto the arm.
    bool CustomMark = false;
    // Pool template of the missile it shoots (bows); 0 or less for melee weapons.
    int SubjectNukeID = 0;

    bool GetCustomMark() const { return CustomMark; }
    // The second object's own weapon component, when it has one.
    WeaponObject* SecondWeapon() const;

    // One physics step of `tick` seconds while the weapon is held.
    virtual void IUpdate(float tick);
    void SetEnchantValue(int state, const engine::Color& color);

    int steppedCount() const { return steppedCount_; }
    int enchantState() const { return enchantState_; }
    engine::Color enchantColor() const { return enchantColor_; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    int steppedCount_ = 0;
    int enchantState_ = 0;
    engine::Color enchantColor_;
};

}  // namespace tharnvale
