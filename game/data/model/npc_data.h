#pragma once
// NPC templates (found by Key) and the per-world tables that place them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/data/enum_names.h"
#include "game/data/json/json_fields.h"
#include "game/data/model/attack_info.h"
#include "game/data/model/character_wrapper_data.h"

namespace tharnvale {

struct NPCData {
    AI_Models FightModel = static_cast<AI_Models>(0);
    // Walk and run; the NPC set-up adds the sprint speed.
    std::vector<float> Base_Move_Speed = {1.45f, 4.0f};
    // Radius of the aggression trigger; 0 or less: none.
    float AgrRange = 10;
    float AttackDistance = 3;
    int AttackRate = 300;
    bool canReinitWrapper = false;
    bool canRecieveWrapperData = false;
    int CountAttackCombo = 2;
    std::optional<AttackInfo> customAttackInfo;
    std::optional<AttackInfo> specialInfo;
    bool CustomAttackInfo = false;
    // [0] physical defence, [1] magic defence, [2] balance maximum.
    std::vector<int> Defence;
    int DisbalanceAttack = 30;
    bool EquipedWeapon = false;
    // Gold range of the drop.
    std::vector<int> GoldReward = {0, 1};
    int Hp = 0;
    // Template key, and the stem of the NPC's character id.
    std::string Key;
    // Pool template of its body.
    int ID = 0;
    std::vector<float> LootChances;
    std::vector<std::uint32_t> LootIds;
    std::vector<int> LootCount;
    std::uint32_t ExpReward = 0;
    std::string NpcName = "NoNameVorrik";
    float RestoreHitCount = 2.75f;
    // Animator controller that replaces the move set; empty for none.
    std::string runtimeAnimator;
    int Stamina = 0;
    std::uint32_t WeaponID = 0;
    std::vector<std::uint32_t> WearIds;
    CharacterWrapperData WrapperData;
    // Template of the effect left at death; empty for none.
    std::string ParticleAfterDeath;

    // Short defence arrays read 0 for what they lack.
    int DefenceAt(size_t index) const { return index < Defence.size() ? Defence[index] : 0; }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("Key", s.Key);
        v("NpcName", s.NpcName);
        v("FightModel", s.FightModel);
        v("ID", s.ID);
        v("Hp", s.Hp);
        v("Stamina", s.Stamina);
        v("Defence", s.Defence);
        v("Base_Move_Speed", s.Base_Move_Speed);
        v("AgrRange", s.AgrRange);
        v("AttackDistance", s.AttackDistance);
        v("AttackRate", s.AttackRate);
        v("CountAttackCombo", s.CountAttackCombo);
        v("DisbalanceAttack", s.DisbalanceAttack);
        v("RestoreHitCount", s.RestoreHitCount);
        v("EquipedWeapon", s.EquipedWeapon);
        v("WeaponID", s.WeaponID);
        v("WearIds", s.WearIds);
        v("CustomAttackInfo", s.CustomAttackInfo);
        v("customAttackInfo", s.customAttackInfo);
        v("specialInfo", s.specialInfo);
        v("runtimeAnimator", s.runtimeAnimator);
        v("canReinitWrapper", s.canReinitWrapper);
        v("canRecieveWrapperData", s.canRecieveWrapperData);
        v("WrapperData", s.WrapperData);
        v("GoldReward", s.GoldReward);
        v("ExpReward", s.ExpReward);
        v("LootIds", s.LootIds);
        v("LootCount", s.LootCount);
        v("LootChances", s.LootChances);
        v("ParticleAfterDeath", s.ParticleAfterDeath);
    }
};
THARNVALE_RECORD_JSON(NPCData)

// A placement's pose. The data files call the two vectors "_P" and "_R".
struct TransformValues {
    TransformValues() = default;
    TransformValues(float px, float py, float pz, float rx, float ry, float rz)
        : P(px, py, pz), R(rx, ry, rz) {}

    engine::Vector3 P;
    // Euler angles.
    engine::Vector3 R;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("_P", s.P);
        v("_R", s.R);
    }
};
THARNVALE_RECORD_JSON(TransformValues)

struct PatrolPoint {
    std::vector<engine::Vector3> PatrolPoints;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("PatrolPoints", s.PatrolPoints);
    }
};
THARNVALE_RECORD_JSON(PatrolPoint)

// One world's placements as parallel arrays, one entry per placed NPC.
struct NPCBData {
    std::vector<bool> Ally;
    std::vector<std::string> NPCKey;
    std::vector<TransformValues> npcPosition;
    std::vector<float> RespTime;
    std::vector<bool> canPatrol;
    std::vector<PatrolPoint> PatrolPoints;
    std::vector<engine::Vector2> spawnRadius;

    size_t Count() const { return NPCKey.size(); }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("NPCKey", s.NPCKey);
        v("Ally", s.Ally);
        v("npcPosition", s.npcPosition);
        v("RespTime", s.RespTime);
        v("canPatrol", s.canPatrol);
        v("PatrolPoints", s.PatrolPoints);
        v("spawnRadius", s.spawnRadius);
    }
};
// Refuses arrays whose lengths differ, since every reader indexes them together.
void from_json(const Json& j, NPCBData& data);
void to_json(Json& j, const NPCBData& data);

}  // namespace tharnvale
