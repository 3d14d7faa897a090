/*
 * Compares each hit window of a move set with the boxes the weapon object has and returns one text
 * per mismatch; an empty list means none was found. CheckAttackData deals with an absent or empty
 * move set itself, then passes the combo steps, the sprint attack and the dodge attack to
 * CheckStep, which appends to the same list.
 */
#include "game/characters/weapons/attack_data_check.h"

#include "game/characters/weapons/weapon_object.h"

namespace tharnvale {

namespace {

void CheckStep(const WeaponObject& weapon, const std::string& item, const std::string& step,
               const HitInfo& hit, std::vector<std::string>& problems) {
    const std::string where = "weapon " + item + ", attack step " + step + ": ";
    for (size_t i = 0; i < hit.HSegments.size(); ++i) {
        const int box = hit.HSegments[i].WeaponBoxNumber;
        // On a weapon without a second object only box 0 passes, so a segment naming box 2 is
        // reported as well as one naming box 1.
        if (!weapon.HasBox(box))
            problems.push_back(where + "segment " + std::to_string(i) + " arms hit box " +
                               std::to_string(box) + ", which the weapon does not have");
    }
    if (weapon.IsBow() && hit.HSegments.size() > 1)
        problems.push_back(where +
                           "segment 1 is one the bow does not have (it draws one arrow "
                           "a step), " +
                           std::to_string(hit.HSegments.size()) + " given");
}

}  // namespace

std::vector<std::string> CheckAttackData(const WeaponObject& weapon, std::uint32_t itemId,
                                         const AttackInfo* moveSet) {
    std::vector<std::string> problems;
    const std::string item = std::to_string(itemId);
    // Integer division, and used only in the messages: type 81 reads as move set 8.
    const int index = weapon.WeaponType / 10;
    if (!moveSet) {
        problems.push_back("weapon " + item + ", attack step 0: no move set " +
                           std::to_string(index) + " in the attack data");
        return problems;
    }
    // No return here: the sprint and dodge attacks are still checked.
    if (moveSet->ComboHits.empty())
        problems.push_back("weapon " + item + ", attack step 0: move set " + std::to_string(index) +
                           " has no combo steps");
    for (size_t i = 0; i < moveSet->ComboHits.size(); ++i)
        CheckStep(weapon, item, std::to_string(i), moveSet->ComboHits[i], problems);
    CheckStep(weapon, item, "sprint", moveSet->SprintAttack, problems);
    CheckStep(weapon, item, "dodge", moveSet->DodgeAttack, problems);
    return problems;
}

}  // namespace tharnvale
