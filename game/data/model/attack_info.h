#pragma once
// Melee attack steps of a move set: the combo, the sprint attack and the dodge attack, each a
// series of timed hit windows.

#include <string>
#include <vector>

#include "game/data/json/json_fields.h"
#include "game/data/values/animation_curve.h"

namespace tharnvale {

struct HitSegment {
    // Which hit box is armed: 0 the weapon, 1 the second weapon object, others both.
    int WeaponBoxNumber = 0;
    float CollisionTime = 0.3f;
    float EndCollisionTime = 2;
    float DisableWallBreakTime = 0;
    float Duration = 0;
    AnimationCurve RotationCurve{};
    float multDmg = 1;
    float multDsbl = 1;
    float ProtectBalanceStartAt = 0.3f;
    float ShakeDuration = 0.1f;
    float ShakeStrength = 0.1f;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("WeaponBoxNumber", s.WeaponBoxNumber);
        v("CollisionTime", s.CollisionTime);
        v("EndCollisionTime", s.EndCollisionTime);
        v("DisableWallBreakTime", s.DisableWallBreakTime);
        v("Duration", s.Duration);
        v("RotationCurve", s.RotationCurve);
        v("multDmg", s.multDmg);
        v("multDsbl", s.multDsbl);
        v("ProtectBalanceStartAt", s.ProtectBalanceStartAt);
        v("ShakeDuration", s.ShakeDuration);
        v("ShakeStrength", s.ShakeStrength);
    }
};
THARNVALE_RECORD_JSON(HitSegment)

struct HitInfo {
    int StaminaCost = 20;
    std::vector<HitSegment> HSegments;
    float SoundDelay = 0;
    std::string SoundKey;
    float ExtraTimeOut = 0.3f;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("StaminaCost", s.StaminaCost);
        v("HSegments", s.HSegments);
        v("SoundDelay", s.SoundDelay);
        v("SoundKey", s.SoundKey);
        v("ExtraTimeOut", s.ExtraTimeOut);
    }
};
THARNVALE_RECORD_JSON(HitInfo)

struct AttackInfo {
    // Seconds within which the next press continues the combo.
    float ComboDelayBetweenAttacks = 0;
    std::vector<HitInfo> ComboHits;
    HitInfo SprintAttack;
    HitInfo DodgeAttack;
    // The first step is not repeated when the combo wraps.
    bool FirstUnique = false;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("ComboDelayBetweenAttacks", s.ComboDelayBetweenAttacks);
        v("ComboHits", s.ComboHits);
        v("SprintAttack", s.SprintAttack);
        v("DodgeAttack", s.DodgeAttack);
        v("FirstUnique", s.FirstUnique);
    }
};
THARNVALE_RECORD_JSON(AttackInfo)

}  // namespace tharnvale
