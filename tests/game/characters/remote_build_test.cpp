// Building another player's character from its stored record, one answer per frame, and the
// join count it reports to.

#include <gtest/gtest.h>

#include "game/progression/character_creation.h"
#include "tests/game/characters/net_fixture.h"

namespace tharnvale::testing {
namespace {

// Positions in the equipment list. The stored record fills 10 with a sword and leaves 11 at "-1",
// so choosing 11 gives a character with no weapon.
constexpr int kSwordSlot = 10;
constexpr int kEmptyWeaponSlot = 11;

class RemoteBuildTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The player's own character is a recorder, so hooks sent to the whole room can be read
        // from it.
        Make<RecordingCharacter>(kMainId, {0, 0, 0});
        stream = &Stream(kAllyId);
        // One remote is expected. A finished build brings the count to 0, which is what the room's
        // synced answer rests on.
        manager->Net_ObjectsSyncedCount(1);
    }
    void StoreRemote(const std::string& look, int weaponSlot) {
        CharacterCreation c;
        c.guid = kAllyId;
        c.name = "Bryn";
        c.wrapperData = look;
        // Thirteen empty places. A filled one is text joined by underscores, starting with the
        // item's id; the second number comes back as the item's State, so the shield's 3 is read
        // as State 3 below.
        c.equiped.assign(13, "-1");
        c.equiped[0] = std::to_string(kChainHauberk) + "_2_1_0a000001";
        c.equiped[5] = std::to_string(kShield) + "_3_1_0a000002";
        c.equiped[kSwordSlot] = std::to_string(kIronSword) + "_4_1_0a000003";
        c.characteristics = {10, 11, 12, 13, 14, 15, 16, 17};
        ASSERT_TRUE(PlayerEntity::LocalData().CreateCharacter(c));
        // The record must exist before its weapon slot can be chosen.
        ASSERT_TRUE(PlayerEntity::LocalData().ChangeCWESlot(kAllyId, weaponSlot));
    }
    std::string PresetLook() const { return CharacterStaticInfo::GetPreset(0, 0)->SerializeData(); }
    NetCharacterEntity* Built() const {
        // Null both when nobody is registered under the id and when the character there is of
        // another type.
        return dynamic_cast<NetCharacterEntity*>(manager->GetCharacterEntity(kAllyId));
    }
    void TearDown() override {
        // The local store outlives the fixture, so the record is removed for the next test.
        PlayerEntity::LocalData().DeleteCharacter(kAllyId);
        NetTest::TearDown();
    }

    StreamComponent* stream = nullptr;
};

TEST_F(RemoteBuildTest, StepsComeInOrderOnePerFrame) {
    StoreRemote(PresetLook(), kSwordSlot);
    manager->OnConnectedCharacter(kAllyId, stream);
    EXPECT_EQ(Built(), nullptr);  // the record is still on its way

    app.DrainOnce();  // the record: registered, parked, streamed, tagged
    NetCharacterEntity* c = Built();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->InfoComponent.GUID, kAllyId);
    // Parked far from the play area while the rest of its record is still to come.
    EXPECT_EQ(c->BodyRoot()->position(), engine::Vector3(0, 999, 9999));
    EXPECT_EQ(c->StreamComponent.get(), stream);
    EXPECT_TRUE(c->InfoComponent.NickNameCharacter.empty());

    app.DrainOnce();  // the name; then the wear, shield and the side question
    EXPECT_EQ(c->InfoComponent.NickNameCharacter, "Bryn");
    ASSERT_TRUE(c->InfoComponent.ShieldInfo);
    EXPECT_EQ(c->InfoComponent.ShieldInfo->MetaID(), kShield);
    EXPECT_EQ(c->InfoComponent.ShieldInfo->State, 3);
    EXPECT_EQ(stream->lastCall(), "GetDefence");
    EXPECT_TRUE(log.Contains("Bryn has joined you"));
    // The weapon waits for its own answer, so the count must still be 1 here.
    EXPECT_FALSE(c->InfoComponent.CashedWeaponObject);
    EXPECT_EQ(manager->joinCount(), 1);

    app.DrainOnce();  // the weapon slot: weapon, life, ready
    ASSERT_TRUE(c->InfoComponent.CashedWeaponObject);
    EXPECT_EQ(manager->joinCount(), 0);
    EXPECT_TRUE(manager->Net_ObjectsSynced());
    EXPECT_EQ(manager->buildsInProgress(), 0);
}

TEST_F(RemoteBuildTest, EmptyWeaponSlotStillComesToLifeAndCounts) {
    // With no weapon to equip, the last step must still run; stopping early would leave the count
    // at 1 and the room waiting.
    StoreRemote(PresetLook(), kEmptyWeaponSlot);
    manager->OnConnectedCharacter(kAllyId, stream);
    app.DrainAll();
    ASSERT_NE(Built(), nullptr);
    EXPECT_FALSE(Built()->InfoComponent.CashedWeaponObject);
    EXPECT_TRUE(manager->Net_ObjectsSynced());
}

TEST_F(RemoteBuildTest, UnreadableAppearanceGivesTheDefaultLookAndCounts) {
    // Text that cannot be read as an appearance leads to the default look and a warning, and the
    // build still completes.
    StoreRemote("not an appearance", kSwordSlot);
    manager->OnConnectedCharacter(kAllyId, stream);
    app.DrainAll();
    ASSERT_NE(Built(), nullptr);
    EXPECT_FALSE(Built()->SkinComponent->WrapperNullOrEmpty());
    EXPECT_TRUE(manager->Net_ObjectsSynced());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "default look"));
}

TEST_F(RemoteBuildTest, DepartureMidBuildStopsEveryLaterStep) {
    StoreRemote(PresetLook(), kSwordSlot);
    // Gone after each of the steps in turn: nothing comes back, nothing counts.
    for (int stepsBeforeLeaving = 0; stepsBeforeLeaving < 3; ++stepsBeforeLeaving) {
        manager->Net_ObjectsSyncedCount(1);
        // A new stream in each round, since the first round destroys its own.
        StreamComponent& s = Stream(kAllyId);
        manager->OnConnectedCharacter(kAllyId, &s);
        for (int i = 0; i < stepsBeforeLeaving; ++i) app.DrainOnce();
        // Before the record arrives there is no character to disconnect, so losing the stream is
        // what must stop the build.
        if (stepsBeforeLeaving == 0)
            engine::Destroy(&s.gameObject());  // before the record: the stream went
        else
            manager->OnDisconnectedCharacter(kAllyId);
        // A frame lets the departure take effect before the remaining answers are drained.
        engine.Frame(kStep);
        app.DrainAll();
        EXPECT_EQ(Built(), nullptr) << "left after " << stepsBeforeLeaving << " steps";
        // An abandoned build must not count as joined, so the 1 set at the top of the round stays.
        EXPECT_EQ(manager->joinCount(), 1) << "left after " << stepsBeforeLeaving << " steps";
        EXPECT_EQ(manager->buildsInProgress(), 0);
    }
}

TEST_F(RemoteBuildTest, OwnIdIsRefused) {
    manager->OnConnectedCharacter(kMainId, stream);
    app.DrainAll();
    // The recorder is still the one under this id, so the cast to a remote character gives null.
    EXPECT_EQ(dynamic_cast<NetCharacterEntity*>(manager->GetCharacterEntity(kMainId)), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "this player's own"));
}

TEST_F(RemoteBuildTest, RoomHooksReachEveryCharacter) {
    StoreRemote(PresetLook(), kSwordSlot);
    manager->OnConnectedCharacter(kAllyId, stream);
    app.DrainAll();
    auto* main = dynamic_cast<RecordingCharacter*>(manager->GetCharacterEntity(kMainId));
    StreamComponent& own = Stream(kMainId);
    manager->SetStreamComponentForMainCharacter(&own);
    EXPECT_EQ(main->StreamComponent.get(), &own);
    manager->ClearCustomStr(kAllyId);
    EXPECT_EQ(main->Last(), "Forget " + kAllyId);
    // Going offline ends the remote's sync but keeps the character; the disconnect below is what
    // removes it.
    manager->PrepareAllOffline();
    EXPECT_FALSE(Built()->InfoComponent.Sync);
    manager->OnDisconnectedCharacter(kAllyId);
    EXPECT_EQ(Built(), nullptr);
}

}  // namespace
}  // namespace tharnvale::testing
