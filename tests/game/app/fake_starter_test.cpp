// The test field's developer start builds its record in memory only: weapons by id (0 an
// empty slot, an unknown id logged and skipped), the test level, gold, spells, the stack of
// item 77903, and an appearance preset that falls back to preset 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/app/fake_starter.h"
#include "game/base/application.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "tests/game/test_support/temp_profile.h"

namespace tharnvale::testing {
namespace {

using Op = PlayerEntityOperator;

// Stands in for the application: deferred work runs at once inside the call, and state changes are
// dropped. Enter() can therefore be checked as soon as it returns, with no queue to run and no
// state to switch to.
class ImmediateApplication final : public IApplication {
public:
    void DeferredInvoke(engine::Action<> action) override {
        if (action) action();
    }
    void AddNextState(GameStates, bool) override {}
    void RestartCurrentState() override {}
    static IApplication& Instance() {
        // A static object, since the provider hands out a reference that must stay valid for as
        // long as it is installed.
        static ImmediateApplication app;
        return app;
    }
};

// Every file of the profile with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    // Keyed by path, so two snapshots compare equal whatever order the directory is walked in. A
    // file added, removed or changed makes them differ.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().string()] = bytes.str();
    }
    return files;
}

TEST(FakeStarterTest, TheTestRecordTakesKnownItemsSkipsTheRestAndFallsBackToPresetZero) {
    TempProfile profile;
    engine::Engine engine{profile.Options()};
    engine::LogCapture log;
    // The provider is shared by the whole process, so the old one is kept and put back at the end.
    const IApplication::Provider previous =
        IApplication::SetProvider(&ImmediateApplication::Instance);
    const GameData data = GameData::Load(engine.assets());
    // The data is made current and the character tables are filled before the starter runs; the
    // preset check at the end reads those same tables.
    GameData::SetCurrent(data);
    CharacterStaticInfo::Init(data.CharacterBalance, data.CharacterViewData,
                              data.CharacterInfoAttack);
    FakeStarter* starter = engine.CreateObject("starter").AddComponent<FakeStarter>();
    // Position in this list is the offset from the first weapon slot: 0 leaves the first empty,
    // 999999 is unknown and leaves the second empty, and 1001 lands in the third.
    starter->slotWeapons = {0, 999999, 1001};
    starter->presset = 99;
    // Runs before the snapshot, so anything this load writes belongs to the starting picture and
    // is not blamed on Enter().
    PlayerEntity::LoadPlayerLocalData();
    const std::map<std::string, std::string> before = Snapshot(profile.path());
    starter->Enter();
    // Nothing it builds is stored.
    EXPECT_EQ(Snapshot(profile.path()), before);

    const CharInfo& c = PlayerEntity::CurrentCharacter;
    EXPECT_FALSE(c.Equiped[EquipSlot::FirstWeapon]);
    EXPECT_FALSE(c.Equiped[EquipSlot::FirstWeapon + 1]);
    ASSERT_TRUE(c.Equiped[EquipSlot::FirstWeapon + 2]);
    EXPECT_EQ(c.Equiped[EquipSlot::FirstWeapon + 2]->MetaID(), 1001u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no item 999999"));
    // An id of 0 means an empty slot, not an unknown item, so it must not be logged.
    EXPECT_FALSE(log.Contains("no item 0"));
    EXPECT_EQ(Op::CharacterCalcr().Characteristics.Level, FakeStarter::kTestLevel);
    EXPECT_EQ(c.GetGold(), FakeStarter::kTestGold);
    // Adds up the counts of all matching containers, so the check holds however the supply is
    // split into stacks.
    int supply = 0;
    for (const ItemContainer& item : c.Inventory)
        if (item.MetaID() == FakeStarter::kTestSupplyItem) supply += item.Count;
    EXPECT_EQ(supply, FakeStarter::kTestSupplyCount);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no appearance preset 99"));
    ASSERT_TRUE(c.CharacterWrapperData);
    // Compares the contents, not the pointers: preset 99 must give the same appearance as preset
    // 0.
    EXPECT_EQ(*c.CharacterWrapperData, *CharacterStaticInfo::GetPreset(0, 0));

    GameData::SetCurrent(GameData{});
    IApplication::SetProvider(previous);
}

}  // namespace
}  // namespace tharnvale::testing
