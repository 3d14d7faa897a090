// Purchases and sales of the current character: the gold and the goods change together and
// are stored as one change.

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/progression/operator_internal.h"
#include "game/progression/player_save_handler.h"
#include "game/progression/save_formats.h"

namespace tharnvale {

using engine::Log;
using namespace operator_detail;

namespace {

// Takes long long so that unsigned item ids and 64-bit costs print without narrowing.
std::string Int(long long v) {
    return engine::NumberText::FormatInt(v);
}

// The gold after adding `amount` (which may be negative), held in 0..INT_MAX.
int GoldAfter(long long amount) {
    // The sum is made in 64 bits because amount is long long, and it is clamped before the cast
    // back to int.
    return static_cast<int>(
        std::clamp<long long>(Current().GetGold() + amount, 0, std::numeric_limits<int>::max()));
}

}  // namespace

// All refusals come before the first change, so a false result leaves gold and inventory as they
// were. On success the live record changes and the events are raised without waiting for storage.
bool PlayerEntityOperator::BuyItem(std::uint32_t metaId, int state, int count, int price) {
    const std::shared_ptr<const MetaItemObject> definition = Items().GetMetaItem(metaId);
    if (!definition) {
        Log::Error(Who() + ": no item " + Int(metaId) + " to buy");
        return false;
    }
    if (count < 1 || price < 0) {
        Log::Error(Who() + ": " + Int(count) + " pieces at " + Int(price) +
                   " gold cannot be bought");
        return false;
    }
    // Widened before multiplying: 100000 pieces at 100000 gold cost 10000000000, which an int
    // cannot hold.
    const long long cost = static_cast<long long>(count) * price;
    if (cost > Current().GetGold()) {
        Log::Info(Who() + ": " + Int(cost) + " gold for item " + Int(metaId) + " is more than " +
                  Int(Current().GetGold()));
        return false;
    }
    std::vector<ItemContainer>& inventory = Current().Inventory;
    // Points into the vector, so it must not be held across a push. The push below happens only
    // when no stack was found, and the pointer is then taken afresh from the new last element.
    ItemContainer* stack = nullptr;
    if (definition->StackableInInventory)
        for (ItemContainer& held : inventory)
            if (held.MetaID() == metaId) {
                stack = &held;
                break;
            }
    if (stack) {
        stack->Count += count;
    } else {
        ItemContainer item = ItemContainer::WithUID(FreshUID());
        item.MetaItem = definition;
        item.State = state;
        item.Count = count;
        inventory.push_back(std::move(item));
        stack = &inventory.back();
    }
    // The cost has been checked against the gold, so the lower clamp does not come into play here.
    Current().SetGold(GoldAfter(-cost));
    TradeChange change;
    // The change carries the resulting gold and the whole stack, not differences, and goes out in
    // one StoreTrade call. It is filled after both live values are final.
    change.gold = Current().GetGold();
    change.inventoryWrites.emplace_back(stack->UID, stack->Serialize());
    PlayerSaveHandler::StoreTrade(Id(), change, {});
    GoldChanged.Raise();
    InventoryChanged.Raise();
    return true;
}

// Sells up to count pieces of the stack with this UID. True means the sale was made in the live
// record; stored is posted later, when StoreTrade reports completion.
bool PlayerEntityOperator::SellItem(const std::string& uid, int count, int goldEach,
                                    engine::Action<> stored) {
    std::vector<ItemContainer>& inventory = Current().Inventory;
    const auto it = std::find_if(inventory.begin(), inventory.end(),
                                 [&uid](const ItemContainer& i) { return i.UID == uid; });
    if (it == inventory.end()) {
        Log::Error(Who() + ": no item " + uid + " to sell");
        return false;
    }
    if (count < 0 || goldEach < 0) {
        Log::Error(Who() + ": " + Int(count) + " pieces at " + Int(goldEach) +
                   " gold cannot be sold");
        return false;
    }
    // No more pieces are paid for than the stack holds.
    count = std::min(count, it->Count);
    const long long gain = static_cast<long long>(count) * goldEach;
    TradeChange change;
    // Selling the last piece removes the stack. A count of zero takes the other branch, so the
    // stack is kept and written again unchanged.
    if (count == it->Count && count > 0) {
        // The UID is copied before the erase, which invalidates the iterator.
        change.inventoryRemovals.push_back(it->UID);
        inventory.erase(it);
    } else {
        it->Count -= count;
        // Serialized after the subtraction, so selling 4 of 10 stores a stack of 6.
        change.inventoryWrites.emplace_back(it->UID, it->Serialize());
    }
    // Kept to report what was really credited. With 2147483000 gold and a gain of 1000, the clamp
    // stops at 2147483647 and the event carries 647.
    const int before = Current().GetGold();
    Current().SetGold(GoldAfter(gain));
    change.gold = Current().GetGold();
    PlayerSaveHandler::StoreTrade(Id(), change, [stored] { operator_detail::Post(stored); });
    GoldChanged.Raise();
    GoldChangedVal.Raise(change.gold - before);
    InventoryChanged.Raise();
    return true;
}

// A spell can be bought once, and a refusal changes nothing. Gold and the spell list change
// together and are sent in one StoreTrade call, as with items.
bool PlayerEntityOperator::BuySpell(int metaSpellId, int price) {
    std::vector<int>& learned = Current().CharacterSpells;
    if (std::find(learned.begin(), learned.end(), metaSpellId) != learned.end()) {
        Log::Warning(Who() + ": spell " + Int(metaSpellId) + " is learned already");
        return false;
    }
    if (price < 0 || !Current().CanPay(price)) {
        Log::Info(Who() + ": " + Int(price) + " gold for spell " + Int(metaSpellId) +
                  " is more than " + Int(Current().GetGold()));
        return false;
    }
    Current().SetGold(GoldAfter(-static_cast<long long>(price)));
    learned.push_back(metaSpellId);
    TradeChange change;
    change.gold = Current().GetGold();
    // Joined after the push, so the stored list includes the new spell.
    change.learnedSpells = JoinInts(learned, ',');
    PlayerSaveHandler::StoreTrade(Id(), change, {});
    GoldChanged.Raise();
    return true;
}

}  // namespace tharnvale
