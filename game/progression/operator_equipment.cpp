// Equipment: wear, jewellery and weapons on the body and in the calculator, with the rule
// that the shield's bonus counts only while it can be used with the weapon in hand.

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/base/application.h"
#include "game/data/storages/game_data.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/progression/operator_internal.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_save_handler.h"

namespace tharnvale {

using engine::Log;
using namespace operator_detail;

namespace operator_detail {

// Moves items between the inventory, the equipment places and the body, and keeps the calculator's
// bonuses in step with them. Wear and jewellery count while worn, a weapon counts through the
// attack rates only while its slot is in hand, and the shield counts while CanBlockShield holds.
// The flag shieldStatAdded records whether the shield's bonus is in the calculator, so code that
// adds or removes it must update the flag too. With inGame false, the body and the places change
// but nothing is saved or calculated. ClearEquiped and ReCalculateFullEquiped take out and put
// back the whole set.
void AddBonus(const ItemContainer& item) {
    if (item.MetaItem)
        PlayerEntity::CharacterCalcr.AddBonusFromItem(item.MetaItem->GetStats(item.State));
}

// The stats are looked up by the item's present State, so the bonus must be removed before the
// level changes: an item added at level 2 and removed at level 3 would take out a different stat
// set.
void RemoveBonus(const ItemContainer& item) {
    if (item.MetaItem)
        PlayerEntity::CharacterCalcr.RemoveBonusFromItem(item.MetaItem->GetStats(item.State));
}

void AttackFromWeapon(const ItemContainer& weapon) {
    if (!weapon.MetaItem) return;
    // The second argument is false only for a weapon whose enchant type is MagicWeapon.
    PlayerEntity::CharacterCalcr.CalculateAttackRateFromWeapon(
        weapon.MetaItem->GetStats(weapon.State),
        weapon.MetaItem->EnchantType != EnchantType::MagicWeapon);
}

// Compares the flag with the present answer and acts only on a difference, so a repeated call
// neither adds nor removes the bonus a second time.
void RedecideShield() {
    const bool can = PlayerEntityOperator::CanBlockShield();
    const std::optional<ItemContainer>& shield = Slot(EquipSlot::Shield);
    if (PlayerEntityOperator::shieldStatAdded && !can) {
        if (shield) RemoveBonus(*shield);
        PlayerEntityOperator::shieldStatAdded = false;
    } else if (!PlayerEntityOperator::shieldStatAdded && can) {
        // The shield slot can be read without a check because CanBlockShield is true only when it
        // is filled.
        AddBonus(*shield);
        PlayerEntityOperator::shieldStatAdded = true;
    }
}

void Post(engine::Action<> action) {
    if (action) IApplication::Current().DeferredInvoke(std::move(action));
}

std::string Who() {
    return "character " + Id();
}

}  // namespace operator_detail

namespace {

std::string SlotText(int slot) {
    return engine::NumberText::FormatInt(slot);
}

}  // namespace

const std::string& PlayerEntityOperator::MainCharacterGUID() {
    return PlayerEntity::MainCharacterGUID();
}

CharInfo& PlayerEntityOperator::CurrentCharacter() {
    return PlayerEntity::CurrentCharacter;
}

CharacterCalculator& PlayerEntityOperator::CharacterCalcr() {
    return PlayerEntity::CharacterCalcr;
}

// Falls back to an empty storage that lives as long as the program, so callers get a valid
// reference even before item data is loaded.
const MetaItemStorage& PlayerEntityOperator::Items() {
    static const MetaItemStorage empty;
    const auto& items = GameData::Current().MetaItemStorage;
    return items ? *items : empty;
}

bool PlayerEntityOperator::CanBlockShield() {
    const CharInfo& c = Current();
    // The slot check also guards the array access below: a CWSlot outside 10 to 12 answers false
    // before it is used as an index.
    if (!c.Equiped[EquipSlot::Shield] || !EquipSlot::IsWeapon(c.CWSlot)) return false;
    const std::optional<ItemContainer>& weapon = c.Equiped[static_cast<size_t>(c.CWSlot)];
    return weapon && weapon->MetaItem && weapon->MetaItem->CustomMark;
}

// The item is taken by value because callers pass a slot that this call then writes. The
// definition's type picks the path.
void PlayerEntityOperator::SetItem(std::optional<ItemContainer> item, bool inGame) {
    if (!item) return;
    if (!item->MetaItem) {
        Log::Error(Who() + ": item '" + item->Serialize() + "' has no definition; not equipped");
        return;
    }
    switch (item->MetaItem->MetaItemArchType) {
        case MetaItemArchType::Weapon:
            // A weapon here only goes to the body and the first weapon slot in memory; saving it
            // and taking over its attack is the work of SetWeaponToSlot.
            Body().SetWeapon(Id(), item->MetaID(), item->State);
            Slot(EquipSlot::FirstWeapon) = *item;
            break;
        case MetaItemArchType::Jewerly:
            // Jewellery is not shown on the body, so the preview path has nothing to do; in game
            // it goes to slot 7 and replaces what is there.
            if (inGame) SetJewerly(*item, EquipSlot::FirstJewellery);
            break;
        case MetaItemArchType::Armor:
            SetWear(*item, inGame);
            break;
        default:
            break;
    }
    InventoryChanged.Raise();
}

void PlayerEntityOperator::SetWear(ItemContainer item, bool inGame) {
    // The body decides which place the item takes. The answer is checked before use because it
    // becomes an index into the equipment, and a refusal leaves places, inventory and store alone.
    const std::optional<int> worn = Body().SetWear(Id(), item.MetaID(), item.State);
    if (!worn || *worn < 0 || *worn >= EquipSlot::WearCount) {
        Log::Error(Who() + ": the body cannot wear item '" + item.Serialize() +
                   "'; nothing changed");
        return;
    }
    const int s = *worn;
    if (!inGame) {
        Slot(s) = item;
        return;
    }
    // Stored in an order that never leaves an item nowhere: the replaced item is in the
    // inventory before its place is overwritten, and the new place is stored before the new
    // item leaves the inventory.
    const std::optional<ItemContainer> old = Slot(s);
    if (old) {
        // The shield's bonus may not be in the calculator at all, so it is taken out only when the
        // flag says it was added; otherwise stats that never counted would be subtracted.
        if (s != EquipSlot::Shield) {
            RemoveBonus(*old);
        } else if (shieldStatAdded) {
            RemoveBonus(*old);
            shieldStatAdded = false;
        }
        ReturnToInventory(old);
    }
    PlayerSaveHandler::UploadEquiped(Id(), s, item.Serialize());
    RemoveFromInventory(item, {});
    // Must come before the CanBlockShield call, which reads the shield slot: with the place still
    // empty it would answer false and the new shield would not count.
    Slot(s) = item;
    if (s != EquipSlot::Shield) {
        AddBonus(item);
    } else if (CanBlockShield()) {
        AddBonus(item);
        shieldStatAdded = true;
    }
}

// Uses the same storing order as SetWear: old item into the inventory, new item into the place,
// then new item out of the inventory. Jewellery has no condition like the shield's, so its bonus
// always follows the item.
void PlayerEntityOperator::SetJewerly(ItemContainer item, int slotIndex) {
    if (slotIndex < EquipSlot::FirstJewellery || slotIndex > EquipSlot::LastJewellery) {
        Log::Error(Who() + ": jewellery goes to slots 7 to 9, not " + SlotText(slotIndex));
        return;
    }
    const std::optional<ItemContainer> old = Slot(slotIndex);
    if (old) {
        ReturnToInventory(old);
        RemoveBonus(*old);
    }
    PlayerSaveHandler::UploadEquiped(Id(), slotIndex, item.Serialize());
    RemoveFromInventory(item, {});
    Slot(slotIndex) = item;
    AddBonus(item);
    InventoryChanged.Raise();
}

void PlayerEntityOperator::SetWeaponToSlot(ItemContainer weapon, int slotIndex) {
    if (!EquipSlot::IsWeapon(slotIndex)) {
        Log::Error(Who() + ": weapons go to slots 10 to 12, not " + SlotText(slotIndex));
        return;
    }
    // No bonus is removed for the replaced weapon: weapons count only through the attack rates,
    // which are renewed below if this slot is in hand. With slot 11 in hand, a change in slot 10
    // leaves the attack alone.
    if (Slot(slotIndex)) ReturnToInventory(Slot(slotIndex));
    PlayerSaveHandler::UploadEquiped(Id(), slotIndex, weapon.Serialize());
    RemoveFromInventory(weapon, {});
    Slot(slotIndex) = weapon;
    // Whether or not anything listens, the hand takes the new weapon: attack and shield
    // follow it.
    if (slotIndex == Current().CWSlot) {
        SetWeaponFromCWSlot(slotIndex, true);
        CurrentWeaponChanged.Raise();
    }
    InventoryChanged.Raise();
}

// Puts the weapon of a slot in hand; an empty slot is allowed and means bare hands, which takes
// the attack bonus out and the weapon off the body.
void PlayerEntityOperator::SetWeaponFromCWSlot(int index, bool inGame) {
    if (!EquipSlot::IsWeapon(index)) {
        Log::Error(Who() + ": the weapon in hand comes from slots 10 to 12, not " +
                   SlotText(index));
        return;
    }
    const std::optional<ItemContainer>& weapon = Slot(index);
    if (weapon) {
        if (inGame) AttackFromWeapon(*weapon);
        Body().SetWeapon(Id(), weapon->MetaID(), weapon->State);
    } else {
        if (inGame) PlayerEntity::CharacterCalcr.RemoveBonusAttacks();
        Body().UnEquipWeapon(Id());
    }
    // The shield is decided with the slot now in hand.
    Current().CWSlot = index;
    // The preview ends here, with the body and the slot number changed but the calculator, the
    // store and the listeners left alone.
    if (!inGame) return;
    PlayerSaveHandler::ChangeCWESlot(Id(), index);
    // Needs CWSlot already set. Going from a marked weapon in slot 10 to an empty slot 11 makes
    // CanBlockShield false, so the shield's bonus is removed.
    RedecideShield();
    CurrentWeaponChanged.Raise();
}

void PlayerEntityOperator::WantSwapWeapon() {
    CharInfo& c = Current();
    // Steps 10, 11, 12 and back to 10; a value outside that range also leads to 10. Empty slots
    // are not skipped, so a swap can end with bare hands.
    c.CWSlot = c.CWSlot < EquipSlot::LastWeapon && c.CWSlot >= EquipSlot::FirstWeapon
                   ? c.CWSlot + 1
                   : EquipSlot::FirstWeapon;
    SetWeaponFromCWSlot(c.CWSlot, true);
    CurrentWeaponChanged.Raise();
}

void PlayerEntityOperator::UnequipItem(int slotNumber) {
    if (!EquipSlot::IsValid(slotNumber)) {
        Log::Error(Who() + ": no equipment slot " + SlotText(slotNumber));
        return;
    }
    // A copy is needed because the slot is emptied next, while the bonus and the inventory still
    // need the item.
    const std::optional<ItemContainer> old = Slot(slotNumber);
    // Emptied before RedecideShield, which looks at the weapon slot and would otherwise still find
    // the weapon that is being taken off.
    Slot(slotNumber).reset();
    if (!EquipSlot::IsWeapon(slotNumber)) {
        if (slotNumber < EquipSlot::WearCount) Body().UnEquipWear(Id(), slotNumber);
        if (old) {
            if (slotNumber != EquipSlot::Shield) {
                RemoveBonus(*old);
            } else if (shieldStatAdded) {
                RemoveBonus(*old);
                shieldStatAdded = false;
            }
        }
    } else if (old && slotNumber == Current().CWSlot) {
        // Reached only for the weapon in hand; taking one off from another weapon slot changes no
        // attack rate and nothing on the body.
        Body().UnEquipWeapon(Id());
        PlayerEntity::CharacterCalcr.RemoveBonusAttacks();
        RedecideShield();
    }
    // Into the inventory before the place is stored empty, so the item is never nowhere.
    ReturnToInventory(old);
    if (EquipSlot::IsWeapon(slotNumber)) CurrentWeaponChanged.Raise();
    // The text "-1" is what is saved for an empty place.
    PlayerSaveHandler::UploadEquiped(Id(), slotNumber, "-1");
    InventoryChanged.Raise();
}

void PlayerEntityOperator::UnequipItem(std::optional<ItemContainer> item) {
    if (!item) return;
    if (!item->MetaItem) {
        Log::Error(Who() + ": item '" + item->Serialize() + "' has no definition; not unequipped");
        return;
    }
    // Compares the unique id, so of two items with the same definition only the given one is taken
    // off.
    auto holds = [&item](int slot) { return Slot(slot) && Slot(slot)->UID == item->UID; };
    std::optional<int> found;
    switch (item->MetaItem->MetaItemArchType) {
        case MetaItemArchType::Weapon:
            for (int s = EquipSlot::FirstWeapon; s <= EquipSlot::LastWeapon && !found; ++s)
                if (holds(s)) found = s;
            break;
        case MetaItemArchType::Jewerly:
            for (int s = EquipSlot::FirstJewellery; s <= EquipSlot::LastJewellery && !found; ++s)
                if (holds(s)) found = s;
            break;
        case MetaItemArchType::Armor:
            // The place comes from the wear template's data; no pooled object is taken out.
            if (!item->MetaItem->PrefabIds.empty())
                found = Body().WearSlotOfTemplate(item->MetaItem->PrefabIds.front());
            // Another item in that place stays where it is.
            if (found && (!EquipSlot::IsValid(*found) || !holds(*found))) found.reset();
            break;
        default:
            break;
    }
    if (!found) return;
    UnequipItem(*found);
    InventoryChanged.Raise();
}

// Takes the bonuses out of the calculator while the items stay in their places, so
// ReCalculateFullEquiped can add them again.
void PlayerEntityOperator::ClearEquiped() {
    for (int s = 0; s <= EquipSlot::LastJewellery; ++s) {
        // A shield that is not counted is skipped, since removing it would subtract stats that
        // were never added.
        if (!Slot(s) || (s == EquipSlot::Shield && !shieldStatAdded)) continue;
        RemoveBonus(*Slot(s));
    }
    PlayerEntity::CharacterCalcr.RemoveBonusAttacks();
    shieldStatAdded = false;
}

// Expects a calculator without these bonuses, as ClearEquiped leaves it; a second call without
// clearing would add each worn item again.
void PlayerEntityOperator::ReCalculateFullEquiped() {
    for (int s = 0; s <= EquipSlot::LastJewellery; ++s)
        if (Slot(s)) AddBonus(*Slot(s));
    if (Slot(EquipSlot::Shield)) {
        if (!CanBlockShield()) {
            // The loop above has already added the shield like the other items, so one that cannot
            // be used is taken back out here.
            RemoveBonus(*Slot(EquipSlot::Shield));
            shieldStatAdded = false;
        } else {
            shieldStatAdded = true;
        }
    }
    const int hand = Current().CWSlot;
    // The loop ends at the last jewellery slot, so weapons are not in it; only the one in hand
    // sets the attack.
    if (EquipSlot::IsWeapon(hand) && Slot(hand)) AttackFromWeapon(*Slot(hand));
}

}  // namespace tharnvale
