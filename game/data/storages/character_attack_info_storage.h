#pragma once
// Animator controllers and attack steps, both by move set (weapon type div 10).

#include <string>
#include <vector>

#include "game/data/json/json_fields.h"
#include "game/data/model/attack_info.h"

namespace tharnvale {

struct CharacterAttackInfoStorage {
    // Animator controller names.
    std::vector<std::string> AnimationWeaponMoveSet;
    std::vector<AttackInfo> AttacksInfo;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("AnimationWeaponMoveSet", s.AnimationWeaponMoveSet);
        v("AttacksInfo", s.AttacksInfo);
    }
};
THARNVALE_RECORD_JSON(CharacterAttackInfoStorage)

}  // namespace tharnvale
