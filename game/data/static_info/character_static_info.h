#pragma once
// Constant character data the character code reads every frame: animator parameter ids, the
// stagger-time table, and what Init takes from the balance, view and attack assets. Arrays are
// views into the shared assets, which Init keeps alive; scalars, curves and gradients are
// copies (the assets are read-only, so the difference never shows).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/core/math.h"
#include "game/data/model/appearance_records.h"
#include "game/data/model/attack_info.h"
#include "game/data/model/character_wrapper_data.h"
#include "game/data/model/class_info.h"
#include "game/data/static_info/animator_hash.h"
#include "game/data/values/animation_curve.h"
#include "game/data/values/color_gradient.h"

namespace tharnvale {

struct CharacterBalanceStorage;
struct CharacterViewDataStorage;
struct CharacterAttackInfoStorage;

class CharacterStaticInfo {
public:
    // Animator parameter ids, in the order the animation code lists them.
    static constexpr int FLOAT_STATE = AnimatorParameterHash("FLOAT_STATE");
    static constexpr int TRANSITION_STATE = AnimatorParameterHash("STATE");
    static constexpr int VERTICAL_MOVE = AnimatorParameterHash("VERTICAL");
    static constexpr int HORIZONTAL_MOVE = AnimatorParameterHash("HORIZONTAL");
    static constexpr int VELOCITY_MOVEMENT = AnimatorParameterHash("VELOCITY_MOVEMENT");
    static constexpr int HASHCODE_ROLLING = AnimatorParameterHash("ROLL");
    static constexpr int VERTICAL_DODGE_AXE = AnimatorParameterHash("VERTICAL_DODGE");
    static constexpr int HORIZONTAL_DODGE_AXE = AnimatorParameterHash("HORIZONTAL_DODGE");
    static constexpr int HASHCODE_FALLING = AnimatorParameterHash("FALLING");
    static constexpr int HASHCODE_LANDING = AnimatorParameterHash("LANDING");
    static constexpr int HASHCODE_HARD_LANDING = AnimatorParameterHash("HARD_LANDING");
    static constexpr int HASHCODE_OPEN_DOOR = AnimatorParameterHash("OPEN_DOOR");
    static constexpr int HASHCODE_EQUIP_WEAPON = AnimatorParameterHash("Weapon_Equip");
    static constexpr int HASHCODE_ATTACK = AnimatorParameterHash("ATTACK");
    static constexpr int HASHCODE_PARRY = AnimatorParameterHash("PARRY");
    static constexpr int HASHCODE_ATTACK_COMBO_NUM = AnimatorParameterHash("ATTACK COMBO NUM");
    static constexpr int HASHCODE_ATTACK_SPRINT = AnimatorParameterHash("ATTACK SPRINT");
    static constexpr int HASHCODE_ATTACK_DODGE = AnimatorParameterHash("ATTACK DODGE");
    static constexpr int HASHCODE_DISBALANCEFWD = AnimatorParameterHash("DISBALANCE_FORWARD");
    static constexpr int HASHCODE_DISBALANCE = AnimatorParameterHash("DISBALANCE");
    static constexpr int HASHCODE_RESTORE_BALANCE = AnimatorParameterHash("RESTORE_BALANCE");
    static constexpr int HASHCODE_WALL_BREAK = AnimatorParameterHash("WALL BREAK");
    static constexpr int HASHCODE_DEATH = AnimatorParameterHash("DEATH");
    static constexpr int HASHCODE_RESSURECTION = AnimatorParameterHash("RESSURECTION");
    static constexpr int HASHCODE_SPELL_REALISED = AnimatorParameterHash("SPELL REALISED");
    static constexpr int HASHCODE_SEALEDSPELL = AnimatorParameterHash("SEALED SPELL");
    static constexpr int HASHCODE_SEALEDSPELL_NUM = AnimatorParameterHash("SSPELL NUMBER");
    static constexpr int HASHCODE_FORCERES = AnimatorParameterHash("ForceRes");
    static constexpr int HASHCODE_HEALINGGRASS = AnimatorParameterHash("Healing_Grass");

    // Spell cast triggers, indexed by a spell's IndexAnimation (SpellAnimType order).
    static constexpr std::array<int, 14> HASHCODE_SPELL = {
        AnimatorParameterHash("Mage_Forward_Walk"),
        AnimatorParameterHash("Mage_Self_Walk"),
        AnimatorParameterHash("Sit"),
        AnimatorParameterHash("Stomp"),
        AnimatorParameterHash("DualSword_One"),
        AnimatorParameterHash("DualSword_Two"),
        AnimatorParameterHash("LowSwordSlash"),
        AnimatorParameterHash("LargeSwordSlash"),
        AnimatorParameterHash("BigSwordSlash"),
        AnimatorParameterHash("Bow"),
        AnimatorParameterHash("DaggerStabling"),
        AnimatorParameterHash("ShieldBash"),
        AnimatorParameterHash("LargeGreatSwordSlash"),
        AnimatorParameterHash("BigGreatSwordSlash"),
    };

    // Characteristic points granted per level gained.
    static constexpr int LvlUpFreePoints = 3;

    // Stagger times by a hit's stagger amount (the disbalance factor).
    static constexpr std::array<float, 4> DisbalanceTime = {0.3f, 0.6f, 0.8f, 1.0f};
    // 1 or less: no stagger; up to 15, 30 and 45 the first three times; above, the last.
    static std::optional<float> DisbalanceTimeFor(float staggerAmount);

    // Takes the values below from the three assets; a null asset leaves its values as they
    // were. Called once at start, before any character is built.
    static void Init(std::shared_ptr<const CharacterBalanceStorage> balance,
                     std::shared_ptr<const CharacterViewDataStorage> view,
                     std::shared_ptr<const CharacterAttackInfoStorage> attack);

    // The number of wear slots; Init sets it to 6.
    static int Count_Wear_Slots() { return countWearSlots_; }
    static void SetCount_Wear_Slots(int count) { countWearSlots_ = count; }

    // From the balance asset; zero until Init.
    inline static float ResTime = 0;
    inline static float Open_Door_Time = 0;
    inline static float WallBreakTime = 0;
    inline static float DisBalanceTime = 0;
    inline static AnimationCurve rollSpeedCurve;
    inline static AnimationCurve dodgeSpeedCurve;
    inline static float MultSprintValue = 0;
    inline static int SprintStaminaCost = 0;
    inline static float SprintStaminaTick = 0;
    inline static float Average_Velocity = 0;
    inline static float After_Hard_Land_Time = 0;
    inline static float After_Land_Time = 0;
    inline static float Medium_Time_Falling = 0;
    inline static float Rolling_Time = 0;
    inline static float Dodge_Time = 0;
    inline static float AttackAfterDodgeTime = 0;
    inline static int RollStaminaCost = 0;
    inline static std::span<const float> Base_Move_Speed;
    inline static float Base_Rotate_Speed = 0;
    inline static std::span<const CharacterParameter> CharacterParameters;
    // LvlExp[level - 1] is the experience needed to leave `level`.
    inline static std::span<const std::uint32_t> LvlExp;
    inline static float AfterParryTime = 0;
    inline static float ParryStartTime = 0;
    inline static float ParryEndTime = 0;
    inline static AnimationCurve ParryCurve;

    // From the view asset.
    inline static ColorGradient gradient;
    inline static ColorGradient gradientW;
    inline static std::string MarkPrefabSummon;
    inline static std::span<const BlendShape> Default_Shapes;
    inline static std::span<const DefaultWearSets> Default_Wears;
    inline static std::span<const BodySegmentInfo> BodySegments;

    // From the attack asset, by move set.
    inline static std::span<const std::string> AnimationWeaponMoveSet;
    inline static std::span<const AttackInfo> AttacksInfo;

    // Entry `value` of result table `table`; 0 for a table or entry the content lacks.
    static int ResultValue(int table, int value);

    // A copy of preset `index`: male for gender 0, female otherwise; nullopt outside the list.
    static std::optional<CharacterWrapperData> GetPreset(int gender, int index);
    // The wear and the weapon glow: the gradient at min(state, 20) / 20.
    static engine::Color GetEnchantColor(int state);
    static engine::Color GetEnchantColorW(int state);
    // The skin colour at `value` along row 3 of the skin-tone strip; values at or past either
    // end read the end columns.
    static engine::Color GetColorByValue(float value);

private:
    inline static int countWearSlots_ = 0;
    inline static std::shared_ptr<const CharacterBalanceStorage> balance_;
    inline static std::shared_ptr<const CharacterViewDataStorage> view_;
    inline static std::shared_ptr<const CharacterAttackInfoStorage> attack_;
};

}  // namespace tharnvale
