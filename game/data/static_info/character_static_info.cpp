/*
 * Gathers character tuning from three storages into one set of fields and derives answers from it:
 * stagger times, parameter results, presets, glow and skin colours. Init comes first and keeps
 * each storage it is given besides copying from it, because presets and skin tones are later read
 * straight from the view storage. Until that storage is there, those two answer with no preset and
 * with black.
 */
#include "game/data/static_info/character_static_info.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/data/index_vocabulary.h"
#include "game/data/storages/character_attack_info_storage.h"
#include "game/data/storages/character_balance_storage.h"
#include "game/data/storages/character_view_data_storage.h"

namespace tharnvale {
namespace {

constexpr int kMaxGlowState = 20;
constexpr int kSkinRow = 3;

// Maps an enchant state to a gradient position: 5 gives 0.25, 20 gives 1, and 35 is capped to 1 as
// well. The casts keep the division from truncating to 0 for states below the maximum.
float GlowPosition(int state) {
    return static_cast<float>(std::min(state, kMaxGlowState)) / static_cast<float>(kMaxGlowState);
}

}  // namespace

// Upper bounds are inclusive: 15 takes the first time, 15.5 the second, 45 the third and 60 the
// last. An amount of 1 or less gives no stagger at all, and the negated comparison sends NaN the
// same way.
std::optional<float> CharacterStaticInfo::DisbalanceTimeFor(float staggerAmount) {
    if (!(staggerAmount > 1.0f)) return std::nullopt;
    if (staggerAmount <= 15.0f) return DisbalanceTime[0];
    if (staggerAmount <= 30.0f) return DisbalanceTime[1];
    if (staggerAmount <= 45.0f) return DisbalanceTime[2];
    return DisbalanceTime[3];
}

// Each storage is optional, and a null one leaves the fields it would fill as they were, so the
// three can arrive in separate calls.
void CharacterStaticInfo::Init(std::shared_ptr<const CharacterBalanceStorage> balance,
                               std::shared_ptr<const CharacterViewDataStorage> view,
                               std::shared_ptr<const CharacterAttackInfoStorage> attack) {
    countWearSlots_ = EquipSlot::WearCount;
    if (balance) {
        balance_ = std::move(balance);
        // Bound to the member because the parameter is empty after the move; the view and attack
        // blocks follow the same order.
        const CharacterBalanceStorage& b = *balance_;
        ResTime = b.ResTime;
        Open_Door_Time = b.OpenDoorTime;
        WallBreakTime = b.WallBreakTime;
        // Not the member DisbalanceTimeFor reads: that one is DisbalanceTime, with a small b, and
        // Init does not set it.
        DisBalanceTime = b.DisBalanceTime;
        rollSpeedCurve = b.RollCurve;
        dodgeSpeedCurve = b.DodgeSpeedCurve;
        MultSprintValue = b.MultSprintValue;
        SprintStaminaCost = b.SprintStaminaCost;
        SprintStaminaTick = b.SprintStaminaTick;
        Average_Velocity = b.Average_Velocity;
        After_Hard_Land_Time = b.After_Hard_Land_Time;
        After_Land_Time = b.After_Land_Time;
        Medium_Time_Falling = b.Medium_Time_Falling;
        Rolling_Time = b.Rolling_Time;
        Dodge_Time = b.Dodge_Time;
        AttackAfterDodgeTime = b.AttackAfterDodgeTime;
        RollStaminaCost = b.RollStaminaCost;
        Base_Move_Speed = b.Base_Move_Speed;
        Base_Rotate_Speed = b.Base_Rotate_Speed;
        CharacterParameters = b.CharParameters;
        LvlExp = b.ExpLvlUp;
        AfterParryTime = b.AfterParryTime;
        ParryStartTime = b.ParryStartTime;
        ParryEndTime = b.ParryEndTime;
        ParryCurve = b.ParryCurve;
    }
    if (view) {
        view_ = std::move(view);
        const CharacterViewDataStorage& v = *view_;
        gradient = v.gradient;
        gradientW = v.gradientW;
        MarkPrefabSummon = v.MarkPrefabSummon;
        Default_Shapes = v.Default_Shapes;
        Default_Wears = v.Default_Wears;
        BodySegments = v.BodySegments;
    }
    if (attack) {
        attack_ = std::move(attack);
        AnimationWeaponMoveSet = attack_->AnimationWeaponMoveSet;
        AttacksInfo = attack_->AttacksInfo;
    }
}

int CharacterStaticInfo::ResultValue(int table, int value) {
    // The sign is tested first because a negative table cast to size_t would become a huge index.
    // An unknown table yields 0.
    if (table < 0 || static_cast<size_t>(table) >= CharacterParameters.size()) return 0;
    return CharacterParameters[static_cast<size_t>(table)].ResultAt(value);
}

// Any gender value other than Male selects the female list. The result is a copy, so changing it
// leaves the stored preset alone.
std::optional<CharacterWrapperData> CharacterStaticInfo::GetPreset(int gender, int index) {
    if (!view_ || index < 0) return std::nullopt;
    const auto& presets =
        gender == Gender::Male ? view_->MaleCharacterPresets : view_->FemaleCharacterPresets;
    if (static_cast<size_t>(index) >= presets.size()) return std::nullopt;
    return presets[static_cast<size_t>(index)];
}

engine::Color CharacterStaticInfo::GetEnchantColor(int state) {
    return gradient.Evaluate(GlowPosition(state));
}

engine::Color CharacterStaticInfo::GetEnchantColorW(int state) {
    return gradientW.Evaluate(GlowPosition(state));
}

// Picks a column in proportion to the value along one fixed row: on a strip 256 wide, 0.5 reads
// column 128. Negative values clamp to column 0 and values above 1 to the last column.
engine::Color CharacterStaticInfo::GetColorByValue(float value) {
    if (!view_) return engine::Color::black();
    const SkinToneTexture& strip = view_->HumanSkinTexture;
    // At exactly 1.0 the product is the width itself, one past the last column.
    const int column = engine::Mathf::Clamp(
        engine::Mathf::TruncateToInt(static_cast<float>(strip.width()) * value), 0,
        strip.width() - 1);
    return strip.GetPixel(column, kSkinRow);
}

}  // namespace tharnvale
