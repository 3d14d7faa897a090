/*
 * Exercises the loading and saving of the local settings and the offline account against a
 * temporary profile. A test starts an Engine on the profile, calls the PlayerEntity loaders, and
 * then looks at PlayerEntity's state or opens the preferences separately to see what was written.
 * The loaders take no path, so an Engine has to be running on the right profile before they are
 * called. PlayerEntity's state is static and outlives an Engine, which is why tests put wrong
 * values in it first or load another profile in between.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/base/sh.h"
#include "game/progression/player_entity.h"
#include "game/test_support/temp_profile.h"
#include "store_fixtures.h"

namespace tharnvale {
namespace {

using testing::TempProfile;

class PlayerEntityTest : public ::testing::Test {
protected:
    // Several tests provoke errors on purpose, so log output to stderr is off for the length of a
    // test and turned on again by the destructor.
    PlayerEntityTest() { engine::Log::SetStderr(false); }
    ~PlayerEntityTest() override { engine::Log::SetStderr(true); }

    // Opens the profile apart from PlayerEntity, so a check sees the stored keys and not the
    // values held in memory.
    std::unique_ptr<engine::Prefs> OpenPrefs() const { return engine::Prefs::Open(profile.path()); }

    TempProfile profile;
};

TEST_F(PlayerEntityTest, AFirstStartHasTheDefaultsAndWritesNothing) {
    engine::Engine engine(profile.Options());
    // Values left from earlier use have to be replaced by the loaders; without them the defaults
    // could be there by chance.
    PlayerEntity::LocalConfig.CountMaxFps = 5;
    PlayerEntity::CurrentCharacter.GUID = "left over";
    PlayerEntity::LoadPlayerLocalConfigs();
    PlayerEntity::LoadPlayerLocalData();

    EXPECT_EQ(PlayerEntity::LocalConfig, PlayerData());
    EXPECT_EQ(PlayerEntity::MainCharacterGUID(), "default");
    EXPECT_EQ(PlayerEntity::LocalData().record(), AccountData());
    EXPECT_EQ(PlayerEntity::LocalData().record().AccountSlots.size(), 1u);
    const auto prefs = OpenPrefs();
    // Loading alone must not create either key, even though defaults were supplied.
    EXPECT_FALSE(prefs->HasKey(SH::ApplicationString::PrefsKey));
    EXPECT_FALSE(prefs->HasKey(SH::ApplicationString::PrefsKeyPD));
}

TEST_F(PlayerEntityTest, BothRecordsAreReadBackFromTheProfileTheyWereSavedIn) {
    {
        engine::Engine engine(profile.Options());
        PlayerEntity::LoadPlayerLocalConfigs();
        PlayerEntity::LocalConfig.Resolution = 1;
        PlayerEntity::LocalConfig.sfxVolume = 0.35f;
        ASSERT_TRUE(PlayerEntity::SavePlayerLocalConfigs());
        // Creating the character changes the record in memory; the save on the next line is
        // requested separately.
        ASSERT_TRUE(PlayerEntity::LocalData().CreateCharacter(testing::Creation("g1", "Ann")));
        ASSERT_TRUE(PlayerEntity::SavePlayerLocalData());
    }
    // Another profile first, so the records above are dropped from memory.
    TempProfile other;
    {
        engine::Engine engine(other.Options());
        PlayerEntity::LoadPlayerLocalData();
        EXPECT_TRUE(PlayerEntity::LocalData().record().CharacterSlots.empty());
    }
    engine::Engine engine(profile.Options());
    // The other profile's settings were never loaded, so the saved ones are still in memory and
    // must be reset by hand before the reload can prove anything.
    PlayerEntity::LocalConfig = PlayerData();
    PlayerEntity::LoadPlayerLocalConfigs();
    PlayerEntity::LoadPlayerLocalData();
    EXPECT_EQ(PlayerEntity::LocalConfig.Resolution, 1);
    EXPECT_FLOAT_EQ(PlayerEntity::LocalConfig.sfxVolume, 0.35f);
    ASSERT_EQ(PlayerEntity::LocalData().record().CharacterSlots.size(), 1u);
    EXPECT_EQ(PlayerEntity::LocalData().record().CharacterSlots[0].CharacterName, "Ann");
}

TEST_F(PlayerEntityTest, UnreadableSettingsGiveTheDefaultsAndAreSetAside) {
    // Text cut off after the colon, so it does not parse. It is written before the Engine starts
    // on the profile.
    OpenPrefs()->SetString(SH::ApplicationString::PrefsKey, "{\"Resolution\":");
    engine::Engine engine(profile.Options());
    engine::LogCapture log;
    PlayerEntity::LocalConfig.Resolution = 0;
    PlayerEntity::LoadPlayerLocalConfigs();
    EXPECT_EQ(PlayerEntity::LocalConfig, PlayerData());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The settings could not be read"));
    // The original text is kept unchanged under the backup key, so the user's settings can still
    // be recovered.
    EXPECT_EQ(OpenPrefs()->GetString(std::string(SH::ApplicationString::PrefsKey) + ".unreadable"),
              "{\"Resolution\":");
}

TEST_F(PlayerEntityTest, UnreadableSettingsThatCannotBeSetAsideAreNeverOverwritten) {
    const std::string key(SH::ApplicationString::PrefsKey);
    {
        const auto prefs = OpenPrefs();
        // Every backup key is taken by another text.
        prefs->SetString(key + ".unreadable", "old 1");
        // With the plain ".unreadable" key this fills one hundred names, the last being
        // ".unreadable.100".
        for (int n = 2; n <= 100; ++n)
            prefs->SetString(key + ".unreadable." + std::to_string(n), "old " + std::to_string(n));
        prefs->SetString(key, "{\"Resolution\":");
    }
    engine::Engine engine(profile.Options());
    PlayerEntity::LoadPlayerLocalConfigs();
    EXPECT_EQ(PlayerEntity::LocalConfig, PlayerData());
    // Saving has to be refused here: the unreadable text has no backup, and writing the defaults
    // would destroy its only copy.
    EXPECT_FALSE(PlayerEntity::SavePlayerLocalConfigs());
    EXPECT_EQ(OpenPrefs()->GetString(key), "{\"Resolution\":");
}

TEST_F(PlayerEntityTest, TheWeaponInHandIsTheSlotThatCWSlotNames) {
    engine::Engine engine(profile.Options());
    PlayerEntity::LoadPlayerLocalConfigs();
    const PlayerEntity& entity = Singleton<PlayerEntity>::Current();
    // With nothing in the slot the answer is a null pointer, not an empty item.
    EXPECT_EQ(entity.GetCurrentEquipedWeapon(), nullptr);

    ItemContainer sword = ItemContainer::WithUID("0a00000b");
    PlayerEntity::CurrentCharacter.Equiped[11] = sword;
    PlayerEntity::CurrentCharacter.CWSlot = 11;
    ASSERT_NE(entity.GetCurrentEquipedWeapon(), nullptr);
    EXPECT_EQ(entity.GetCurrentEquipedWeapon()->UID, "0a00000b");
    // 40 is outside the equipment slots, so the slot number must be checked before it is used as
    // an index.
    PlayerEntity::CurrentCharacter.CWSlot = 40;
    EXPECT_EQ(entity.GetCurrentEquipedWeapon(), nullptr);
    // Addresses are compared: callers get the live equipment itself and not a copy of it.
    EXPECT_EQ(&entity.GetEquipedItems(), &PlayerEntity::CurrentCharacter.Equiped);
}

}  // namespace
}  // namespace tharnvale
