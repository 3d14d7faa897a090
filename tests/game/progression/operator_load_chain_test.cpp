// The world-entry load chain: its reads in order and one at a time, a chain restarted while
// one is under way, every stored value back after a restart, and stored texts that do not
// read.

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "operator_fixture.h"

namespace tharnvale::testing {
namespace {

constexpr const char* kGuid = "44444444-2222-4333-8444-555555555555";

// The chain's expected order. Each entry has to equal the whole text of a log line, since
// ReadsLogged compares complete lines and not parts of them.
const std::vector<std::string> kReads = {
    "GetCharacterData",      "GetBosses",  "GetKNCP", "GetHealth",          "GetCharacterName",
    "GetCharacterInventory", "GetCWESlot", "GetGold", "GetCharacterParams", "GetSpells",
    "GetAttunedSpells",      "GetExpFp"};

class LoadChainTest : public OperatorTest {
protected:
    // Keeps the order of the log and any repeats, so a read made twice, skipped or out of turn
    // gives a list that differs from kReads.
    std::vector<std::string> ReadsLogged(const engine::LogCapture& log) const {
        std::vector<std::string> seen;
        for (const auto& line : log.lines())
            for (const auto& read : kReads)
                if (line.text == read) seen.push_back(read);
        return seen;
    }
};

TEST_F(LoadChainTest, OnlineTheTwelveReadsRunInOrderOneAtATime) {
    StoreCharacter(kGuid);
    WorkerOnline online;
    PlayerSaveHandler::OFFLINE = false;
    IPlayerSaveOnline::SetCurrent(&online);
    engine::LogCapture log;
    int loaded = 0;
    Op::UploadFull([&loaded] { ++loaded; });
    // The row counts down as the chain's own count does: at row 12 one call has reached the
    // database, at row 1 all twelve have. A chain that sent its reads together would fail at row
    // 12.
    for (int row = 12; row >= 1; --row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(online.calls.size(), static_cast<size_t>(13 - row));  // one read outstanding
        // Flush lets the worker answer, and the answer only posts. The next read is sent by the
        // pass of DrainOnce that handles it, so both steps are needed for each row.
        online.Flush();
        EXPECT_EQ(app.DrainOnce(), 1);
    }
    // The completion is posted in its turn after the last answer, so twelve passes leave it
    // waiting and one more drain runs it.
    EXPECT_EQ(loaded, 0);
    app.Drain();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(ReadsLogged(log), kReads);
    // The database is a local of this test, so the global pointer must be cleared before it goes
    // out of scope.
    IPlayerSaveOnline::SetCurrent(nullptr);

    // What the fake answered is in the record; the calculator is built from row 4 with the
    // equipment of row 12 and the weapon slot of row 6.
    EXPECT_EQ(Live().GUID, kGuid);
    EXPECT_EQ(Live().Name, "Ann");
    EXPECT_EQ(Live().CWSlot, 11);
    EXPECT_EQ(Live().GetGold(), 55);
    EXPECT_EQ(Live().CurrentExp, 150u);
    EXPECT_EQ(Live().FreePoints, 6);
    EXPECT_EQ(Calc().Characteristics.Level, 3);
    // 150 experience at level 3, which needs 300, is 50 percent.
    EXPECT_EQ(Op::getCExp, "50.00");
    EXPECT_EQ(Op::weKnowCP, (std::vector<int>{0, 3}));
    EXPECT_EQ(Op::weKnowBossProgress, (std::vector<int>{0, 2}));
    EXPECT_EQ(Op::CurrentHealthPercent, 87);
    EXPECT_EQ(Live().CharacterSpells, (std::vector<int>{4, 9}));
    EXPECT_EQ(Live().AttunedSpells[0], 4);
    // An assertion that stops the test, because the next line reads through the slot.
    ASSERT_TRUE(Live().Equiped[10]);
    EXPECT_EQ(Live().Equiped[10]->UID, "0a0000aa");
    ASSERT_EQ(Live().Inventory.size(), 1u);
    EXPECT_EQ(Live().Inventory[0].Count, 4);
}

TEST_F(LoadChainTest, ARestartedChainIgnoresTheAnswersOfTheEarlierOne) {
    StoreCharacter(kGuid);
    WorkerOnline online;
    PlayerSaveHandler::OFFLINE = false;
    IPlayerSaveOnline::SetCurrent(&online);
    int first = 0, second = 0;
    Op::UploadFull([&first] { ++first; });
    // The first read was sent by UploadFull itself, so four answered rounds leave four reads done
    // and the fifth sent.
    for (int i = 0; i < 4; ++i) {
        online.Flush();
        app.DrainOnce();
    }
    // The fifth read (the name) is on its way when the chain starts again.
    Op::UploadFull([&second] { ++second; });
    // Starting again puts the count back to the full twelve, whatever the earlier chain had left.
    EXPECT_EQ(Op::checkSum, 12);
    // This answers both the earlier chain's fifth read and the new chain's first. If the stale
    // answer counted, the new chain would finish one read early.
    online.Flush();
    app.Drain();
    // The limit of 40 rounds is well above the twelve needed; it ends the test with failures
    // instead of a hang if the count never reaches zero.
    for (int i = 0; i < 40 && Op::checkSum > 0; ++i) {
        online.Flush();
        app.Drain();
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(Op::checkSum, 0);
    // Twelve reads for each chain, less the seven the first never asked for.
    EXPECT_EQ(online.calls.size(), 5u + 12u);
    IPlayerSaveOnline::SetCurrent(nullptr);
    // A second completion of the count runs nothing more.
    Op::checkSum = 1;
    Op::DetermineQueue(1);
    app.Drain();
    EXPECT_EQ(second, 1);
}

TEST_F(LoadChainTest, EveryStoredValueIsReadBackAfterARestart) {
    StoreCharacter(kGuid, {}, {}, 0);
    Op::SetWeaponToSlot(Give(Item::Claymore), 10);
    Op::SetWeaponToSlot(Give(Item::MarkedSword, 2), 11);
    // The swap moves the hand from slot 10 to slot 11, which is why CWSlot is expected to be 11
    // after the reload.
    Op::WantSwapWeapon();
    Op::SetItem(Give(Item::Shield, 1), true);
    Op::SetItem(Give(Item::Hauberk), true);
    Op::SetJewerly(Give(Item::Ring), 8);
    Op::AddItemInInventory(Item::Herb, 0, 4, true);
    Op::AddItemInInventory(Item::Badge, 0, 1, true);
    Op::AddGold(321);
    // Level 1 needs 100, so 150 gives level 2 with 50 left over; the reload has to find both.
    Op::AddExp(150, true);
    Op::SetKnowCp("0");
    Op::CheckSendKcps(3);
    Op::SetKnowBosses("0");
    Op::SendBosses(7);
    Op::AddSpell(4);
    Op::AttuneSpell(1, 4);
    Op::SendHealth(42);
    // This replaces the three free points of the level gained with 1, the value expected after the
    // restart.
    Op::SetNewStats(CharCharacteristics(2, {20, 21, 22, 23, 24, 25, 26, 27}), 1);
    app.Drain();
    // A copy by value, taken before the reset below clears the live character it is compared with.
    const CharInfo before = Live();
    const int defence = Defence();
    const int attack = Calc().physAttackRate;

    // What is on disk is what the store holds in memory.
    const OfflineStore reread = OfflineStore::Load(engine::Prefs::Open(profile.path()).get());
    ASSERT_EQ(reread.record(), PlayerEntity::LocalData().record());

    // The restart: live state is dropped, then the link and the GUID are set again before
    // UploadFull, which takes no guid of its own.
    testing::ResetPlayerState();
    PlayerCharacterLink::Install(&link);
    Live().GUID = kGuid;
    int loaded = 0;
    Op::UploadFull([&loaded] { ++loaded; });
    app.Drain();
    ASSERT_EQ(loaded, 1);
    // The body is rebuilt only after the chain has completed, since it is dressed from the loaded
    // equipment.
    Op::REBUILDCharacter();

    EXPECT_EQ(Live().Name, "Ann");
    EXPECT_EQ(Live().Equiped, before.Equiped);
    EXPECT_EQ(Live().Inventory, before.Inventory);
    EXPECT_EQ(Live().CWSlot, 11);
    EXPECT_EQ(Live().GetGold(), 321);
    EXPECT_EQ(Live().CurrentExp, 50u);
    EXPECT_EQ(Live().FreePoints, 1);
    EXPECT_EQ(Live().CharacterSpells, std::vector<int>{4});
    EXPECT_EQ(Live().AttunedSpells, before.AttunedSpells);
    EXPECT_EQ(Calc().Characteristics.Level, 2);
    EXPECT_EQ(Op::weKnowCP, (std::vector<int>{0, 3}));
    EXPECT_EQ(Op::weKnowBossProgress, (std::vector<int>{0, 7}));
    EXPECT_EQ(Op::CurrentHealthPercent, 42);
    EXPECT_EQ(Defence(), defence);
    EXPECT_EQ(Calc().physAttackRate, attack);
    EXPECT_TRUE(ShieldRuleHolds());
    EXPECT_TRUE(Op::shieldStatAdded);
    EXPECT_TRUE(link.Called("SetShieldInfo " + before.Equiped[5]->UID));
    EXPECT_TRUE(link.Called("SetWeapon 1001 2"));
}

TEST_F(LoadChainTest, OfflineTheInstantReadsGoOnWithinTheCall) {
    StoreCharacter(kGuid);
    int loaded = 0;
    Op::UploadFull([&loaded] { ++loaded; });
    int passes = 0;
    while (app.DrainOnce() > 0) ++passes;
    EXPECT_EQ(loaded, 1);
    // Twelve reads, two of which answer at once, and the completion's own pass.
    EXPECT_EQ(passes, 11);
}

TEST_F(LoadChainTest, UnreadableStoredTextsAreReportedAndTheRestLoads) {
    // Thirteen equipment slots, where "-1" stands for an empty one.
    std::vector<std::string> equipment(13, "-1");
    equipment[0] = "2001_0_1_0a000001";
    equipment[2] = "9999_0_1_0a000002";  // no definition has this id
    StoreCharacter(kGuid, equipment, {"31115_0_2_0b000001", "40011_0_2_0b000002"}, 0, "no look");
    OfflineStore& store = PlayerEntity::LocalData();
    store.UploadEquiped(kGuid, 3, "not an item");
    store.UploadInventoryItem(kGuid, "0b000003", "31115_x_1_0b000003");
    store.AddSpell(kGuid, "4,four");
    store.SetKNCP(kGuid, "0_3_");
    store.SetExp(kGuid, "many");
    // Copied after the bad texts are in place, so the last check compares against exactly what the
    // chain was given to read.
    const CharacterSlot storedBefore = store.record().CharacterSlots[0];

    engine::LogCapture log;
    testing::ResetPlayerState();
    PlayerCharacterLink::Install(&link);
    Live().GUID = kGuid;
    int loaded = 0;
    Op::UploadFull([&loaded] { ++loaded; });
    app.Drain();
    ASSERT_EQ(loaded, 1);

    const std::string who = std::string("Character ") + kGuid + ": stored ";
    for (const std::string key :
         {"Equiped/2 '9999_0_1_0a000002'", "Equiped/3 'not an item'",
          "Inventory '40011_0_2_0b000002'", "Inventory '31115_x_1_0b000003'",
          "CharacterWrapperData 'no look'", "gsps '4,four'", "kncp '0_3_'"})
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, who + key)) << key;
    ASSERT_TRUE(Live().Equiped[0]);
    EXPECT_FALSE(Live().Equiped[2]);
    EXPECT_FALSE(Live().Equiped[3]);
    ASSERT_EQ(Live().Inventory.size(), 1u);
    EXPECT_EQ(Live().Inventory[0].UID, "0b000001");
    EXPECT_FALSE(Live().CharacterWrapperData);
    EXPECT_EQ(Live().Name, "Ann");
    // The trailing separator leaves an empty last entry, which refuses the whole text. The result
    // is the placeholder alone and not {0, 3}.
    EXPECT_EQ(Op::weKnowCP, std::vector<int>{0});
    EXPECT_EQ(Live().CurrentExp, 0u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Exp"));
    // Nothing was written back.
    EXPECT_EQ(store.record().CharacterSlots[0], storedBefore);
}

}  // namespace
}  // namespace tharnvale::testing
