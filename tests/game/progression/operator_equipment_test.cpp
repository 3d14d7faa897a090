// Equipment: wear, jewellery and weapons on the body, in the calculator and in the store, and
// the shield rule after every step.

#include "engine/core/log.h"
#include "operator_fixture.h"

namespace tharnvale::testing {
namespace {

constexpr const char* kGuid = "11111111-2222-4333-8444-555555555555";

// The items are chosen so that their bonuses fall in different decimal places: hauberk 100, shield
// 1000, necklace 10000, ring 100000. One defence value therefore shows which of them count.
class EquipmentTest : public OperatorTest {
protected:
    void SetUp() override { StoreCharacter(kGuid); }
    // Subscribes a counter to an event and returns its index for Seen. The listener shares
    // ownership of the number, so it stays valid even if the event keeps the listener longer than
    // the fixture lives. Only events raised after this call are counted.
    int Count(engine::Event<>& e) {
        auto counter = std::make_shared<int>(0);
        e.Subscribe([counter] { ++*counter; });
        counters.push_back(counter);
        return static_cast<int>(counters.size() - 1);
    }
    int Seen(int counter) const { return *counters[static_cast<size_t>(counter)]; }
    // Keeps the stored order, so a test can check the position of an entry as well as its
    // presence.
    std::vector<std::string> StoredInventoryKeys() const {
        std::vector<std::string> keys;
        for (const auto& e : Stored().Inventory) keys.push_back(e.key);
        return keys;
    }
    std::vector<std::shared_ptr<int>> counters;
};

TEST_F(EquipmentTest, WearingInPlayStoresTheSlotTakesTheItemOutAndCountsItsBonus) {
    const ItemContainer hauberk = Give(Item::Hauberk);
    // Give doesn't store the item, so it is uploaded first; otherwise the empty stored inventory
    // below would prove nothing.
    PlayerSaveHandler::UploadInventoryItem(kGuid, hauberk.UID, hauberk.Serialize());
    const int changed = Count(Op::InventoryChanged);
    Op::SetItem(hauberk, true);
    EXPECT_EQ(Live().Equiped[0]->UID, hauberk.UID);
    EXPECT_TRUE(Live().Inventory.empty());
    EXPECT_EQ(Defence(), 100);
    EXPECT_EQ(Stored().Equiped[0].value, hauberk.Serialize());
    EXPECT_TRUE(Stored().Inventory.empty());
    // Exactly one event for the whole step, though both the slot and the inventory change.
    EXPECT_EQ(Seen(changed), 1);
    EXPECT_TRUE(link.Called("SetWear " + std::string(kGuid) + " 2001 0"));
}

TEST_F(EquipmentTest, WearingOverAFilledPlaceStoresTheOldItemFirstAndTheNewItemLast) {
    const ItemContainer first = Give(Item::Hauberk, 0);
    Op::SetWear(first, true);
    const ItemContainer second = Give(Item::Hauberk, 2);
    // The first piece went on through the offline store; the recorder is set only now, so it sees
    // the calls of the exchange alone.
    WorkerOnline online;
    PlayerSaveHandler::OFFLINE = false;
    IPlayerSaveOnline::SetCurrent(&online);
    Op::SetWear(second, true);
    online.Flush();
    IPlayerSaveOnline::SetCurrent(nullptr);
    // The old item is saved to the inventory before its slot is overwritten, and the new one
    // leaves the stored inventory last. If the sequence stops halfway, an item may be stored twice
    // but none is lost.
    const std::vector<std::string> order = {
        "UploadInventoryItem " + first.UID + " without completion",
        "UploadEquiped 0 " + second.Serialize(), "RemoveFromInventorItem " + second.UID};
    EXPECT_EQ(online.calls, order);
    ASSERT_EQ(Live().Inventory.size(), 1u);
    EXPECT_EQ(Live().Inventory.back().UID, first.UID);
    EXPECT_EQ(Live().Equiped[0]->UID, second.UID);
    // Heavy armour gains 10 a level: only the new item's bonus counts.
    EXPECT_EQ(Defence(), 120);
    // Finishes what the exchange left in the queue before the test ends.
    app.Drain();
}

TEST_F(EquipmentTest, WearTheBodyCannotPutOnChangesNothingAndLogs) {
    const ItemContainer cursed = Give(Item::Cursed);
    engine::LogCapture log;
    const int changed = Count(Op::InventoryChanged);
    Op::SetWear(cursed, true);
    // The item has to stay in the inventory: taking it out before the refusal would lose it.
    EXPECT_EQ(Live().Inventory.size(), 1u);
    for (const auto& slot : Live().Equiped) EXPECT_FALSE(slot);
    EXPECT_EQ(Defence(), 0);
    EXPECT_EQ(Seen(changed), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot wear item '" + cursed.Serialize()));
}

TEST_F(EquipmentTest, TheShieldCountsExactlyWhileItCanBeUsedWithTheWeaponInHand) {
    const ItemContainer claymore = Give(Item::Claymore);
    const ItemContainer sword = Give(Item::MarkedSword);
    const ItemContainer shield = Give(Item::Shield);
    const ItemContainer sword2 = Give(Item::MarkedSword, 1);
    Op::RandomValue = [] { return 0.9f; };
    struct Step {
        const char* what;
        std::function<void()> run;
        int defence;
        int hand;
    };
    // The steps build on each other and can't be reordered. The shield gives 1000 plus 3 a level
    // and counts with the marked sword in hand, not with a claymore or bare hands. The swap runs
    // 10, 11, 12 and back to 10. The first enchant shows at once as 1003; the second happens while
    // the shield doesn't count, so the defence stays 0 and the 1006 appears only when a sword is
    // in hand again.
    const std::vector<Step> steps = {
        {"claymore into the hand", [&] { Op::SetWeaponToSlot(claymore, 10); }, 0, 10},
        {"shield worn with it does not count", [&] { Op::SetItem(shield, true); }, 0, 10},
        {"marked sword into slot 11", [&] { Op::SetWeaponToSlot(sword, 11); }, 0, 10},
        {"swap to the sword: counts", [] { Op::WantSwapWeapon(); }, 1000, 11},
        {"swap to the empty slot: bare hands", [] { Op::WantSwapWeapon(); }, 0, 12},
        {"swap from 12 back to 10", [] { Op::WantSwapWeapon(); }, 0, 10},
        {"and to the sword again", [] { Op::WantSwapWeapon(); }, 1000, 11},
        {"enchant the counted shield", [&] { Op::TryEnchant(*Live().Equiped[5], [](bool) {}); },
         1003, 11},
        {"unequip the weapon in hand", [] { Op::UnequipItem(11); }, 0, 11},
        {"enchant the shield that does not count",
         [&] { Op::TryEnchant(*Live().Equiped[5], [](bool) {}); }, 0, 11},
        {"a marked sword into the slot in hand", [&] { Op::SetWeaponToSlot(sword2, 11); }, 1006,
         11},
        {"a claymore over it", [&] { Op::SetWeaponToSlot(Give(Item::Claymore), 11); }, 0, 11},
        {"unequip the shield", [] { Op::UnequipItem(5); }, 0, 11},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        // Enchant results arrive through the queue, so it is emptied before the rule is checked.
        app.Drain();
        EXPECT_TRUE(ShieldRuleHolds());
        EXPECT_EQ(Defence(), step.defence);
        EXPECT_EQ(Live().CWSlot, step.hand);
    }
    EXPECT_EQ(Stored().CWSlot, "11");
}

TEST_F(EquipmentTest, TheSlotInHandTakesANewWeaponWithNoListenerAttached) {
    Op::SetWeaponToSlot(Give(Item::Claymore), 10);
    // Makes sure that the new attack comes from SetWeaponToSlot itself and not from someone
    // listening to the event.
    ASSERT_TRUE(Op::CurrentWeaponChanged.Empty());
    const ItemContainer sword = Give(Item::MarkedSword, 2);
    Op::SetWeaponToSlot(sword, 10);
    CharacterCalculator expected;
    expected.SetCharacteristics(Calc().Characteristics);
    expected.CalculateAttackRateFromWeapon(sword.MetaItem->GetStats(2), true);
    EXPECT_EQ(Calc().physAttackRate, expected.physAttackRate);
    EXPECT_TRUE(link.Called("SetWeapon 1001 2"));
}

TEST_F(EquipmentTest, ASwapRaisesTheWeaponEventTwiceAndStoresTheSlot) {
    const int weapon = Count(Op::CurrentWeaponChanged);
    Op::WantSwapWeapon();
    // One swap raises the event twice, so a listener must cope with a repeated call.
    EXPECT_EQ(Seen(weapon), 2);
    EXPECT_EQ(Live().CWSlot, 11);
    EXPECT_EQ(Stored().CWSlot, "11");
    // Slot 11 is empty, so the attack falls back to the bare base value.
    EXPECT_EQ(Calc().physAttackRate, Calc().baseAttack);
    EXPECT_TRUE(link.Called("UnEquipWeapon"));
}

TEST_F(EquipmentTest, UnequippingAnEmptySlotOrAWeaponNotInHandStillRaisesTheEvents) {
    // Slot 10 is in hand, so a weapon in 12 adds nothing to the attack and taking it off must not
    // change it. The counters start afterwards to leave this step out.
    Op::SetWeaponToSlot(Give(Item::Claymore), 12);
    const int weapon = Count(Op::CurrentWeaponChanged);
    const int inventory = Count(Op::InventoryChanged);
    const int attack = Calc().physAttackRate;
    Op::UnequipItem(12);
    EXPECT_EQ(Seen(weapon), 1);
    EXPECT_EQ(Seen(inventory), 1);
    EXPECT_EQ(Calc().physAttackRate, attack);
    EXPECT_FALSE(link.Called("UnEquipWeapon"));
    EXPECT_EQ(Live().Inventory.size(), 1u);
    EXPECT_EQ(Stored().Equiped[12].value, "-1");
    // An empty wear place still raises the inventory event and tells the view to clear the place.
    Op::UnequipItem(3);
    EXPECT_EQ(Seen(inventory), 2);
    EXPECT_TRUE(link.Called("UnEquipWear 3"));
    // Place 6 lies between wear and jewellery, and the view gets no call for it.
    Op::UnequipItem(6);
    EXPECT_FALSE(link.Called("UnEquipWear 6"));
}

TEST_F(EquipmentTest, JewelleryOverAFilledSlotGoesBackToTheEndWithItsBonusRemoved) {
    const ItemContainer first = Give(Item::Ring);
    const ItemContainer herb = Give(Item::Herb);
    Op::SetJewerly(first, 8);
    EXPECT_EQ(Defence(), 100000);
    const ItemContainer second = Give(Item::Necklace);
    Op::SetJewerly(second, 8);
    // Only the necklace is left: the ring's 100000 came off before or with the change, otherwise
    // the sum would be 110000.
    EXPECT_EQ(Defence(), 10000);
    ASSERT_EQ(Live().Inventory.size(), 2u);
    EXPECT_EQ(Live().Inventory[0].UID, herb.UID);
    // The replaced ring goes behind the herb, not back to the place it had before.
    EXPECT_EQ(Live().Inventory[1].UID, first.UID);
    // The herb was given only to the live inventory, so the returned ring is the single stored
    // entry.
    EXPECT_EQ(StoredInventoryKeys(), std::vector<std::string>{first.UID});
    EXPECT_EQ(Stored().Equiped[8].value, second.Serialize());
    // Place 6 takes no jewellery, so the call leaves it empty.
    Op::SetJewerly(Give(Item::Ring), 6);
    EXPECT_FALSE(Live().Equiped[6]);
}

TEST_F(EquipmentTest, JewelleryOutsidePlayIsNotEquipped) {
    const int inventory = Count(Op::InventoryChanged);
    Op::SetItem(Give(Item::Ring), false);
    // The event is raised although nothing was put on, so it is no proof of a change.
    EXPECT_EQ(Seen(inventory), 1);
    for (const auto& slot : Live().Equiped) EXPECT_FALSE(slot);
}

TEST_F(EquipmentTest, UnequippingAnItemFindsItsSlotAndLeavesAnotherItemAlone) {
    const ItemContainer helm = Give(Item::Helm);
    Op::SetItem(helm, true);
    const int inventory = Count(Op::InventoryChanged);
    ItemContainer stranger = helm;
    // The same kind of item with another id. The search goes by id, so the worn helm stays on and
    // no event is raised.
    stranger.UID = "0dddddd1";
    Op::UnequipItem(stranger);
    EXPECT_TRUE(Live().Equiped[2]);
    EXPECT_EQ(Seen(inventory), 0);
    Op::UnequipItem(helm);
    EXPECT_FALSE(Live().Equiped[2]);
    EXPECT_EQ(Defence(), 0);
    // Taking off by item raises the inventory event twice for one piece.
    EXPECT_EQ(Seen(inventory), 2);
    const ItemContainer ring = Give(Item::Ring);
    Op::SetJewerly(ring, 9);
    Op::UnequipItem(ring);
    EXPECT_FALSE(Live().Equiped[9]);
}

TEST_F(EquipmentTest, ClearAndRecalculateCountEveryBonusOnce) {
    Op::SetWeaponToSlot(Give(Item::MarkedSword), 10);
    Op::SetItem(Give(Item::Shield, 1), true);
    Op::SetItem(Give(Item::Hauberk), true);
    Op::SetJewerly(Give(Item::Ring), 9);
    const int defence = Defence();
    const int attack = Calc().physAttackRate;
    // Ring 100000, shield at level 1 1003 and hauberk 100.
    EXPECT_EQ(defence, 101103);
    // The second round would show a bonus that was left behind by the clear or added twice by the
    // recalculation.
    for (int i = 0; i < 2; ++i) {
        Op::ClearEquiped();
        EXPECT_EQ(Defence(), 0);
        EXPECT_FALSE(Op::shieldStatAdded);
        EXPECT_EQ(Calc().physAttackRate, Calc().baseAttack);
        // Works from the items still in the live slots: the clear takes off their effects but
        // doesn't empty the slots.
        Op::ReCalculateFullEquiped();
        EXPECT_EQ(Defence(), defence);
        EXPECT_EQ(Calc().physAttackRate, attack);
        EXPECT_TRUE(ShieldRuleHolds());
    }
    // The characteristics without equipment: each wear item added one to characteristic 3.
    EXPECT_EQ(Calc().Characteristics.characterParameters[3], 15);
    EXPECT_EQ(Op::GetClearedCharacteristics().characterParameters[3], 13);
    // Asking for the cleared values must not change the live ones, so the 15 is read again after
    // the 13.
    EXPECT_EQ(Op::GetCharacteristics().characterParameters[3], 15);
}

}  // namespace
}  // namespace tharnvale::testing
