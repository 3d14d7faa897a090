// The player's character: the checks before its actions, block and parry, the weapon swap
// and the stamina of attacks.

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "game/base/timer_systems.h"
#include "game/characters/player/main_character_entity.h"
#include "game/characters/player/player_hud_link.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/index_vocabulary.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale {

using engine::Log;
using Op = PlayerEntityOperator;

namespace {

void Warn(const char* text) {
    PlayerCharacterHud::Current().ShowWarning(text);
}

// The item in the weapon slot in hand; null when the slot is empty.
const ItemContainer* WeaponInHand() {
    const CharInfo& c = Op::CurrentCharacter();
    // The slot is tested before it serves as an index. The pointer returned leads into the
    // character's own equipment, so use it at once and do not keep it across a change of
    // equipment.
    if (!EquipSlot::IsWeapon(c.CWSlot)) return nullptr;
    const std::optional<ItemContainer>& weapon = c.Equiped[static_cast<size_t>(c.CWSlot)];
    return weapon ? &*weapon : nullptr;
}

}  // namespace

void MainCharacterEntity::SetMovementDeltas(float vert, float hor) {
    if (cantControll) {
        // Zeros are passed on rather than nothing, so the deltas given before control was lost do
        // not stay in force.
        if (MovementComponent) MovementComponent->SetMovementDeltas(0, 0);
        return;
    }
    ControllableCharacter::SetMovementDeltas(vert, hor);
}

// Stamina is tested before the lock, so an exhausted character does not even queue a roll. During
// the lock the roll is kept as the next event instead of being lost.
void MainCharacterEntity::ExecuteRoll() {
    if (StatComponent.Stamina().Current() == 0) return;
    if (InfoComponent.CurrentlyEventsLocked) {
        SetNextEvent(kRollEvent);
        return;
    }
    ControllableCharacter::ExecuteRoll();
}

// Unlike a roll, an attack asked for during the lock is dropped here, not queued.
void MainCharacterEntity::ExecuteAttack() {
    if (InfoComponent.CurrentlyEventsLocked || StatComponent.Stamina().Current() == 0) return;
    ControllableCharacter::ExecuteAttack();
}

void MainCharacterEntity::SimpleAttack(int) {
    const WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
    // A bow whose MetaCheckID is 0 skips the arrow checks and the payment and goes straight to the
    // base attack.
    if (weapon && weapon->IsBow() && weapon->MetaCheckID != 0) {
        const std::uint32_t arrow = weapon->MetaCheckID;
        if (!Op::Items().GetMetaItem(arrow)) {
            Log::Error("MainCharacterEntity: the bow's arrow id " + std::to_string(arrow) +
                       " names no item; nothing shot");
            // The base attack is not reached on this path, so the lock is released by hand; left
            // set, it would make ExecuteAttack refuse each later press.
            InfoComponent.CurrentlyEventsLocked = false;
            return;
        }
        if (Op::CheckConsume(arrow) < 1) {
            Warn("Not enough arrows");
            InfoComponent.CurrentlyEventsLocked = false;
            return;
        }
        // Payment comes after both refusals, so a shot that is not made costs no arrow.
        Op::PayConsumeItem(arrow, kArrowUploadStep, true);
    }
    ControllableCharacter::SimpleAttack(-1);
}

// The stamina frozen here is released in AfterAttack, so an attack that pays has to end there.
void MainCharacterEntity::PayAttack(int countSt) {
    StatComponent.Stamina().Freeze(true);
    StatComponent.DecreaseStamina(countSt);
    ControllableCharacter::PayAttack(countSt);
}

void MainCharacterEntity::AfterAttack() {
    StatComponent.Stamina().Freeze(false);
    protectBalance = false;
    ControllableCharacter::AfterAttack();
}

void MainCharacterEntity::ExecuteCastSpell(int metaSpellID,
                                           std::shared_ptr<const MetaSpell> /*metaSpell*/) {
    if (InfoComponent.CurrentlyEventsLocked) {
        // Only the id is remembered; a second request during the lock overwrites it, so the latest
        // spell asked for is kept.
        latestMetaSpellID = metaSpellID;
        SetNextEvent(kCastEvent);
        return;
    }
    // The definition is fetched by id, and the one passed in is ignored, so a caller may pass
    // null.
    const std::shared_ptr<const MetaSpell> spell = FetchSpell(metaSpellID);
    if (!spell) {
        Log::Error("MainCharacterEntity: spell id " + std::to_string(metaSpellID) +
                   " has no definition; nothing cast");
        InfoComponent.CurrentlyEventsLocked = false;
        return;
    }
    if (spell->RequireWeapon) {
        if (!WeaponInHand()) {
            Warn("Require Weapon");
            return;
        }
        const WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
        // With no weapon object the type counts as 0, which passes only if the spell lists 0. An
        // empty list refuses every weapon.
        const int type = weapon ? weapon->WeaponType : 0;
        if (std::find(spell->RequireType.begin(), spell->RequireType.end(), type) ==
            spell->RequireType.end()) {
            Warn("Not complied with the conditions of ability");
            return;
        }
    }
    if (spell->RequireShield && !Op::CanBlockShield()) {
        Warn("Require Shield");
        return;
    }
    // The cost is only asked about here, as the last test before the base cast.
    if (!StatComponent.CanPay(spell->Costs)) {
        Warn("Not complied with the conditions of ability");
        return;
    }
    ControllableCharacter::ExecuteCastSpell(metaSpellID, spell);
}

// One call per press of the block button: the first raises the shield, a second within
// parryTrashHold parries, a later second lowers it and counts as a new first.
void MainCharacterEntity::ExecuteBlockShield() {
    // Presses refused here are not counted, so they cannot become the first half of a parry.
    if (InfoComponent.CurrentlyEventsLocked || !Op::CanBlockShield()) return;
    ++clicker;
    const float now = Singleton<TimerSystems>::Current().GlobalTimer();
    // With a threshold of 0.3, presses at 10.0 and 10.2 parry and the count returns to 0. Presses
    // at 10.0 and 10.5 do not: the second becomes a new first, and a press at 10.7 would then
    // parry against it.
    if (clicker >= 2) {
        if (now < latestTimeParry + parryTrashHold) {
            Parry();
            clicker = 0;
            return;
        }
        clicker = 1;
    }
    latestTimeParry = now;
    ControllableCharacter::ExecuteBlockShield();
}

void MainCharacterEntity::WantSwapWeapon() {
    if (InfoComponent.CurrentlyEventsLocked) return;
    // The block ends in the flag, the animation and the remote copies before the swap is asked
    // for, so no raised shield is left over from the old weapon.
    InfoComponent.ShieldBlock = false;
    if (AnimatorComponent) AnimatorComponent->ChangeLeftArmLayerValue(false);
    if (Synchronised()) StreamComponent->SendBlock(false);
    Op::WantSwapWeapon();
}

}  // namespace tharnvale
