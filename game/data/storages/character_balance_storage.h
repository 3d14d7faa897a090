/*
 * Keeps the tuning numbers as one plain record whose initialisers supply the defaults, so a
 * default-built record already has usable speeds, times and an experience table. Curves, classes
 * and parameters have no defaults here beyond what their own types give. The Fields template hands
 * every member to a visitor under a text key, and the same list works on a constant or a mutable
 * record. CharacterStaticInfo takes its balance values from a shared instance of this record.
 */
#pragma once
// Movement, timing and progression balance of every character, the result tables and the
// starting classes.

#include <cstdint>
#include <vector>

#include "game/data/json/json_fields.h"
#include "game/data/model/class_info.h"
#include "game/data/values/animation_curve.h"

namespace tharnvale {

// Experience needed to leave each level 1 to 80: n² × K / 27 rounded, with K stepping up
// every twenty levels.
std::vector<std::uint32_t> DefaultExpTable();

// CharacterStaticInfo views the move speeds, the parameters and the experience table through
// spans. Resizing those vectors after Init would leave the spans dangling, while a later change to
// a scalar would go unnoticed because scalars are copied.
struct CharacterBalanceStorage {
    // Walk, run and sprint.
    std::vector<float> Base_Move_Speed = {1.45f, 4.0f, 5.6f};
    float Base_Rotate_Speed = 10;
    float Average_Velocity = 45;
    float Medium_Time_Falling = 0.25f;
    float After_Hard_Land_Time = 2.2f;
    float After_Land_Time = 0.7f;
    float WallBreakTime = 0.5f;
    float DisBalanceTime = 1.5f;
    float OpenDoorTime = 1;
    float ResTime = 1;
    AnimationCurve RollCurve;
    float Rolling_Time = 1.3f;
    AnimationCurve DodgeSpeedCurve;
    float Dodge_Time = 0.9f;
    float AttackAfterDodgeTime = 0.2f;
    int RollStaminaCost = 20;
    float MultSprintValue = 1.5f;
    int SprintStaminaCost = 1;
    float SprintStaminaTick = 0.1f;
    // The type is qualified because the member has the same name; a bare ClassInfo would change
    // meaning within the class, which C++ does not allow.
    std::vector<tharnvale::ClassInfo> ClassInfo;
    std::vector<CharacterParameter> CharParameters;
    // Entry level - 1 belongs to `level`: entry 0 is 3325 / 27, rounded to 123, and entry 19 is
    // 400 * 4250 / 27, rounded to 62963.
    std::vector<std::uint32_t> ExpLvlUp = DefaultExpTable();
    float ParryStartTime = 0.25f;
    float AfterParryTime = 0.2f;
    float ParryEndTime = 0.6f;
    AnimationCurve ParryCurve;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("Base_Move_Speed", s.Base_Move_Speed);
        v("Base_Rotate_Speed", s.Base_Rotate_Speed);
        v("Average_Velocity", s.Average_Velocity);
        v("Medium_Time_Falling", s.Medium_Time_Falling);
        v("After_Hard_Land_Time", s.After_Hard_Land_Time);
        v("After_Land_Time", s.After_Land_Time);
        v("WallBreakTime", s.WallBreakTime);
        v("DisBalanceTime", s.DisBalanceTime);
        v("OpenDoorTime", s.OpenDoorTime);
        v("ResTime", s.ResTime);
        v("RollCurve", s.RollCurve);
        v("Rolling_Time", s.Rolling_Time);
        v("DodgeSpeedCurve", s.DodgeSpeedCurve);
        v("Dodge_Time", s.Dodge_Time);
        v("AttackAfterDodgeTime", s.AttackAfterDodgeTime);
        v("RollStaminaCost", s.RollStaminaCost);
        v("MultSprintValue", s.MultSprintValue);
        v("SprintStaminaCost", s.SprintStaminaCost);
        v("SprintStaminaTick", s.SprintStaminaTick);
        v("ClassInfo", s.ClassInfo);
        v("CharParameters", s.CharParameters);
        v("ExpLvlUp", s.ExpLvlUp);
        v("ParryStartTime", s.ParryStartTime);
        v("AfterParryTime", s.AfterParryTime);
        v("ParryEndTime", s.ParryEndTime);
        v("ParryCurve", s.ParryCurve);
    }
};
THARNVALE_RECORD_JSON(CharacterBalanceStorage)

}  // namespace tharnvale
