// Inventory, gold, consumables and enchanting of the current character.

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text/number_text.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/progression/operator_internal.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_save_handler.h"

namespace tharnvale {

using engine::Log;
using namespace operator_detail;

namespace {

// Changes the current character's inventory, gold and enchant levels in memory and hands the
// results to PlayerSaveHandler. Items are found either by MetaID, which several entries can share,
// or by UID, which tells single items apart across inventory and equipment. ReturnToInventory and
// RemoveFromInventory do not raise InventoryChanged, so their callers raise it when a move is
// complete. TryEnchant draws the result once, applies it to the equipped or the held item, and
// saves the item with its new level.
std::vector<ItemContainer>& Inventory() {
    return Current().Inventory;
}

// The pointer refers into the inventory vector, so adding or erasing an entry can make it invalid;
// use it before such a change.
ItemContainer* FirstWithMetaId(std::uint32_t metaId) {
    for (ItemContainer& item : Inventory())
        if (item.MetaID() == metaId) return &item;
    return nullptr;
}

ItemContainer* FirstWithUID(const std::string& uid) {
    for (ItemContainer& item : Inventory())
        if (item.UID == uid) return &item;
    return nullptr;
}

// Worn items are checked too, because they return to the inventory under the same id.
bool Holds(const std::string& uid) {
    if (FirstWithUID(uid)) return true;
    for (const auto& slot : Current().Equiped)
        if (slot && slot->UID == uid) return true;
    return false;
}

// RandomValue, when set, replaces the built-in generator. That generator is created on the first
// call that needs it and keeps its seed from then on: an engine that appears later does not reseed
// it.
float DrawValue() {
    if (PlayerEntityOperator::RandomValue) return PlayerEntityOperator::RandomValue();
    static engine::Random random(engine::Engine::CurrentOrNull()
                                     ? engine::Engine::CurrentOrNull()->options().seed ^ 0x5eedu
                                     : 0x5eedu);
    return random.Value();
}

}  // namespace

std::string PlayerEntityOperator::FreshUID() {
    // An id the character already holds would make its store overwrite the other item.
    constexpr int kAttempts = 64;
    std::string uid;
    for (int i = 0; i < kAttempts; ++i) {
        uid = NewItemUID ? NewItemUID() : ItemContainer::GenerateUID();
        if (!Holds(uid)) return uid;
    }
    // Reached only when all 64 drawn ids were taken; the last of them is returned after the error
    // line.
    Log::Error(Who() + ": no unused item id was drawn in " +
               engine::NumberText::FormatInt(kAttempts) + " attempts");
    return uid;
}

void PlayerEntityOperator::AddItemInInventory(std::uint32_t metaId, int state, int count,
                                              bool inGame) {
    const std::shared_ptr<const MetaItemObject> definition = Items().GetMetaItem(metaId);
    if (!definition) {
        Log::Error(Who() + ": no item " + engine::NumberText::FormatInt(metaId) + " to add");
        return;
    }
    if (count < 0) {
        Log::Error(Who() + ": a count of " + engine::NumberText::FormatInt(count) +
                   " pieces cannot be added");
        return;
    }
    // A count of 0 is read as one piece, so a list that leaves its counts at 0 still gives the
    // item.
    if (count == 0) count = 1;
    if (definition->StackableInInventory) {
        if (ItemContainer* stack = FirstWithMetaId(metaId)) {
            // A stack of 5 given 3 more becomes 8 and keeps its own id and level; the state
            // argument is used only for a new entry.
            stack->Count += count;
            if (inGame) UploadInventoryItem(*stack, {});
            InventoryChanged.Raise();
            return;
        }
    }
    // The id is drawn while the item is not yet in the inventory, so it is compared only with the
    // other items.
    ItemContainer item = ItemContainer::WithUID(FreshUID());
    item.MetaItem = definition;
    item.State = state;
    item.Count = count;
    Inventory().push_back(item);
    if (inGame) UploadInventoryItem(item, {});
    InventoryChanged.Raise();
}

void PlayerEntityOperator::AddItemsInInventory(const std::vector<std::uint32_t>& metaIds,
                                               const std::vector<int>& states,
                                               const std::vector<int>& counts) {
    // The shortest list sets the number of items: 3 ids with 2 counts add 2 items, and the rest
    // are ignored.
    const size_t n = std::min({metaIds.size(), states.size(), counts.size()});
    for (size_t i = 0; i < n; ++i) AddItemInInventory(metaIds[i], states[i], counts[i], true);
}

void PlayerEntityOperator::AddItemsInInventory(const std::vector<std::uint32_t>& metaIds,
                                               const std::vector<int>& counts) {
    AddItemsInInventory(metaIds, std::vector<int>(metaIds.size(), 0), counts);
}

void PlayerEntityOperator::ReturnToInventory(std::optional<ItemContainer> item) {
    if (!item) return;
    // Must come before the move below, which empties the local item. The caller's own item is
    // untouched because the parameter is a copy.
    PlayerSaveHandler::UploadInventoryItem(Id(), item->UID, item->Serialize());
    Inventory().push_back(std::move(*item));
}

// The parameter is a copy on purpose: PayConsumeItem passes an element of the inventory itself,
// and a reference to it would be invalid after the erase.
void PlayerEntityOperator::RemoveFromInventory(std::optional<ItemContainer> item,
                                               engine::Action<> completed) {
    if (!item) return;
    // The save is asked for even when the item is not in the inventory in memory; the completion
    // goes through the main-thread queue.
    PlayerSaveHandler::RemoveFromInventorItem(Id(), item->UID,
                                              [completed] { operator_detail::Post(completed); });
    auto& inventory = Inventory();
    const auto it = std::find_if(inventory.begin(), inventory.end(),
                                 [&item](const ItemContainer& i) { return i.UID == item->UID; });
    if (it != inventory.end()) inventory.erase(it);
}

void PlayerEntityOperator::UploadInventoryItem(std::optional<ItemContainer> item,
                                               engine::Action<> success) {
    if (!item) return;
    PlayerSaveHandler::UploadInventoryItem(Id(), item->UID, item->Serialize(), std::move(success));
}

// Counts only the first entry with this id, not the sum of several.
int PlayerEntityOperator::CheckConsume(std::uint32_t consumeId) {
    const ItemContainer* item = FirstWithMetaId(consumeId);
    return item ? item->Count : 0;
}

// Uses one piece and saves only at multiples of cratnost, which spares a write per use. With
// cratnost 5, going from 11 to 10 is saved and from 10 to 9 is not, so the stored count can lag
// behind. A cratnost of 0 is tested first because the remainder would divide by zero.
void PlayerEntityOperator::PayConsumeItem(std::uint32_t consumeId, int cratnost, bool ingame) {
    ItemContainer* item = FirstWithMetaId(consumeId);
    if (!item) return;
    item->Count -= 1;
    if (item->Count <= 0) {
        // The last piece removes the entry, and with it the pointer; nothing below may read the
        // item again.
        RemoveFromInventory(*item, {});
    } else if (ingame && cratnost != 0 && item->Count % cratnost == 0) {
        UploadInventoryItem(*item, {});
    }
    InventoryChanged.Raise();
}

// Pays several pieces at once and, in game, saves after each payment; the interval parameter is
// unused.
void PlayerEntityOperator::PayConsumeItem(std::uint32_t consumeId, int count, int /*cratnost*/,
                                          bool ingame) {
    ItemContainer* item = FirstWithMetaId(consumeId);
    if (!item) return;
    item->Count -= count;
    if (ingame) UploadInventoryItem(*item, {});
    InventoryChanged.Raise();
}

void PlayerEntityOperator::PayConsumeItem(const std::string& uid, int count,
                                          engine::Action<> payed) {
    ItemContainer* item = FirstWithUID(uid);
    // When no item has this id, the payed action is dropped without being called.
    if (!item) return;
    item->Count -= count;
    UploadInventoryItem(*item, std::move(payed));
    InventoryChanged.Raise();
}

void PlayerEntityOperator::RemoveGold(int price) {
    Current().Pay(price);
    // The total is read after the payment, so the store receives the new balance and not the
    // price.
    PlayerSaveHandler::SetGold(Id(), Current().GetGold());
    GoldChanged.Raise();
}

void PlayerEntityOperator::AddGold(int newGold) {
    Current().AddGold(newGold);
    PlayerSaveHandler::SetGold(Id(), Current().GetGold());
    GoldChanged.Raise();
    // This event carries the amount added, not the balance: AddGold(50) raises it with 50.
    GoldChangedVal.Raise(newGold);
}

void PlayerEntityOperator::TryEnchant(ItemContainer item, engine::Action<bool> success) {
    // A draw of 0.31 succeeds, while exactly 0.3 fails.
    const bool r = DrawValue() > 0.3f;
    for (int i = 0; i < EquipSlot::Count; ++i) {
        // The item passed in serves only for its id; the change is made to the item in the slot,
        // so the caller's copy keeps its old level.
        if (!Slot(i) || Slot(i)->UID != item.UID) continue;
        CalculateEnchantEquiped(*Slot(i), r);
        UploadEquipedItem(Slot(i), i, [success, r] {
            operator_detail::Post([success, r] { success(r); });
            // Only worn places have a glow to renew.
            for (int w = 0; w < EquipSlot::WearCount; ++w)
                if (Slot(w)) Body().SetWearState(Id(), w, Slot(w)->State);
        });
        InventoryChanged.Raise();
        return;
    }
    ItemContainer* held = FirstWithUID(item.UID);
    if (!held) {
        Log::Error(Who() + ": no item " + item.UID + " to enchant");
        return;
    }
    CalculateEnchantInventory(*held, r);
    UploadInventoryItem(*held,
                        [success, r] { operator_detail::Post([success, r] { success(r); }); });
    InventoryChanged.Raise();
}

void PlayerEntityOperator::CalculateEnchantInventory(ItemContainer& item, bool random) {
    // Success takes level 4 to 5; failure sets any level back to 0.
    item.State = random ? item.State + 1 : 0;
}

void PlayerEntityOperator::CalculateEnchantEquiped(ItemContainer& item, bool random) {
    if (!item.MetaItem) return;
    switch (item.MetaItem->MetaItemArchType) {
        case MetaItemArchType::Weapon: {
            item.State = random ? item.State + 1 : 0;
            const int hand = Current().CWSlot;
            // A weapon in another slot only changes its level. The one in hand also has its attack
            // rates rebuilt and its look on the body renewed.
            if (EquipSlot::IsWeapon(hand) && Slot(hand) && Slot(hand)->UID == item.UID) {
                PlayerEntity::CharacterCalcr.RemoveBonusAttacks();
                AttackFromWeapon(item);
                Body().SetWeapon(Id(), item.MetaID(), item.State);
            }
            break;
        }
        case MetaItemArchType::Armor:
        case MetaItemArchType::Jewerly: {
            const bool isShield =
                Slot(EquipSlot::Shield) && Slot(EquipSlot::Shield)->UID == item.UID;
            const bool counted = !isShield || shieldStatAdded;
            // The old level's stats go out before State changes and the new level's come in after
            // it. The other way round, RemoveBonus would look up the new level and leave the old
            // bonus behind.
            if (counted) RemoveBonus(item);
            item.State = random ? item.State + 1 : 0;
            if (counted) AddBonus(item);
            break;
        }
        default:
            break;
    }
}

void PlayerEntityOperator::UploadEquipedItem(std::optional<ItemContainer> item, int slot,
                                             engine::Action<> success) {
    // An empty item sends nothing, so this cannot clear a stored place; UnequipItem does that.
    if (!item) return;
    PlayerSaveHandler::UploadEquiped(Id(), slot, item->Serialize(), std::move(success));
}

}  // namespace tharnvale
