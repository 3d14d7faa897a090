// Another player's character: following its stream, culling, hits, attack replay, sides and
// the arrival texts.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "tests/game/characters/net_fixture.h"

namespace tharnvale::testing {
namespace {

// Drives another player's character by hand-filling its stream, then checks the body, flags and
// stats it ends up with and the calls recorded on the stream or in the log. The fixture puts a
// local recording character at the origin beside the remote one and attaches the stream, so
// distances from the local player are simply the remote's x. Streamed values reach the character
// only when a test runs a physics step, an update or a stretch of time. Commands the remote cannot
// settle alone are checked from the other end, as the last call its stream recorded.
class NetCharacterTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        main = Make<RecordingCharacter>(kMainId, {0, 0, 0});
        remote = Make<NetCharacterEntity>(kAllyId, {0, 0, 0});
        stream = &Stream(kAllyId);
        remote->Net_SetStreamComponent(stream);
    }
    engine::Vector3 At() const { return remote->BodyRoot()->position(); }
    // Moves the body and the streamed pose together, so following the stream has no gap to close
    // and the distance under test stays exactly x.
    void Stand(float x) {
        remote->MovementComponent->ForceSetPosition({x, 0, 0});
        stream->SetTransformValues({x, 0, 0}, engine::Quaternion::identity());
    }

    RecordingCharacter* main = nullptr;
    NetCharacterEntity* remote = nullptr;
    StreamComponent* stream = nullptr;
};

TEST_F(NetCharacterTest, ConstructionMakesAForeignCharacterWithALargeHpPool) {
    EXPECT_FALSE(remote->InfoComponent.Local);
    EXPECT_TRUE(remote->InfoComponent.Sync);
    EXPECT_EQ(remote->StatComponent.Hp().Max(), NetCharacterEntity::kReplicaHp);
    // At least, not exactly, the pool size: the test fixes the maximum but leaves room for a
    // current value above it.
    EXPECT_GE(remote->StatComponent.Hp().Current(), NetCharacterEntity::kReplicaHp);
    EXPECT_TRUE(remote->disabled);
    // A second stream is ignored.
    StreamComponent& other = Stream("other");
    remote->Net_SetStreamComponent(&other);
    EXPECT_EQ(remote->StreamComponent.get(), stream);
}

TEST_F(NetCharacterTest, ShownCharacterSmoothsNearGapsAndJumpsFarOnes) {
    remote->disabled = false;
    // The share of the gap closed in one physics step; a gap of 2 should therefore end at 2 *
    // factor, not at 2.
    const float factor = engine::Time::fixedDeltaTime() * MovementComponent::kLerpPositionPerStep;
    struct Case {
        float gap;
        float expectedX;
    };
    // Squared 4 is below tpDist 5: approached; squared 9 is not: taken at once.
    for (const Case& c :
         {Case{2, 2 * factor}, Case{3, 3}, Case{std::sqrt(4.9f), std::sqrt(4.9f) * factor}}) {
        // Each case starts from the origin again, because the step before has already moved the
        // body and would shrink the gap.
        remote->MovementComponent->ForceSetPosition({0, 0, 0});
        stream->SetTransformValues({c.gap, 0, 0}, engine::Quaternion::identity());
        remote->ExecutePhysic();
        EXPECT_NEAR(At().x, c.expectedX, 1e-4f) << "gap " << c.gap;
    }
}

TEST_F(NetCharacterTest, ColliderAndRotationComeFromTheStream) {
    remote->disabled = false;
    stream->SetColliderHeight({0.9f, 1.7f});
    const engine::Quaternion turned = engine::Quaternion::Euler(0, 90, 0);
    stream->SetTransformValues({0, 0, 0}, turned);
    // One step only closes part of a difference, so many are run before the values are compared;
    // the rotation still gets a whole degree of tolerance.
    for (int i = 0; i < 200; ++i) remote->ExecutePhysic();
    EXPECT_NEAR(remote->MovementComponent->ColliderHeight().x, 0.9f, 1e-4f);
    EXPECT_NEAR(remote->MovementComponent->ColliderHeight().y, 1.7f, 1e-4f);
    EXPECT_NEAR(remote->BodyRoot()->eulerAngles().y, 90, 1.0f);
}

TEST_F(NetCharacterTest, CullingHasABandThatKeepsTheState) {
    struct Case {
        float sqrDistance;
        bool wasCulled;
        bool culledAfter;
    };
    // Two limits instead of one keep a character near the edge from flickering: 9500 lies between
    // 9000 and 10000, so the result there depends on the state before.
    const Case cases[] = {
        {10001, false, true},  // beyond 10000: culled
        {9500, true, true},    // in the band: stays culled
        {9500, false, false},  // in the band: stays shown
        {8999, true, false},   // below 9000: shown again
        {9999, false, false},
    };
    for (const Case& c : cases) {
        // Sets the starting state explicitly, since the previous case may have left the character
        // in the other one.
        remote->FullActive(!c.wasCulled);
        // The table holds squared distances while Stand takes plain ones: 9500 becomes about 97.5
        // units from the local character at the origin.
        Stand(std::sqrt(c.sqrDistance));
        remote->ExecuteUpdate(kStep);
        EXPECT_EQ(remote->disabled, c.culledAfter)
            << "squared distance " << c.sqrDistance
            << (c.wasCulled ? " from culled" : " from shown");
    }
}

TEST_F(NetCharacterTest, CulledCharacterStillTakesTheStreamedPlaceEachStep) {
    remote->FullActive(false);
    stream->SetTransformValues({150, 0, 3}, engine::Quaternion::identity());
    remote->ExecutePhysic();
    EXPECT_NEAR(At().x, 150, 1e-4f);
    EXPECT_NEAR(At().z, 3, 1e-4f);
}

TEST_F(NetCharacterTest, ShownCharacterTakesTheStreamedAxes) {
    remote->FullActive(true);
    // One unit away is far inside the culling limit, so the update keeps the character shown and
    // goes on to read the axes.
    Stand(1);
    stream->SetAnimatorAxis(0.75f, -0.5f);
    remote->ExecuteUpdate(kStep);
    EXPECT_FLOAT_EQ(remote->directForward, 0.75f);
    EXPECT_FLOAT_EQ(remote->directSide, -0.5f);
}

TEST_F(NetCharacterTest, NothingFollowsWithoutAStream) {
    NetCharacterEntity* bare = Make<NetCharacterEntity>(kFoeId, {1, 0, 0});
    // Cleared so that the shown path runs too; it must cope with a null stream and leave the body
    // at x = 1.
    bare->disabled = false;
    bare->ExecutePhysic();
    bare->ExecuteUpdate(kStep);
    EXPECT_NEAR(bare->BodyRoot()->position().x, 1, 1e-4f);
}

TEST_F(NetCharacterTest, HitTakesOnePointAndStaggersForOneSecond) {
    const int before = remote->StatComponent.Hp().Current();
    remote->GettedDamage(kFoeId, 250, 40, {0, 1, 0.5f});
    // The 250 of damage is not subtracted here: a hit costs this copy a single point, whatever its
    // strength.
    EXPECT_EQ(remote->StatComponent.Hp().Current(), before - 1);
    EXPECT_TRUE(remote->staggered());
    EXPECT_TRUE(remote->InfoComponent.CurrentlyEventsLocked);
    // The two waits bracket the one-second stagger: still on at 0.9 s, over by 1.1 s, and the
    // events lock must go with it.
    Seconds(0.9f);
    EXPECT_TRUE(remote->staggered());
    Seconds(0.2f);
    EXPECT_FALSE(remote->staggered());
    EXPECT_FALSE(remote->InfoComponent.CurrentlyEventsLocked);
}

TEST_F(NetCharacterTest, HitOnARaisedShieldLowersItThroughTheStream) {
    remote->InfoComponent.ShieldBlock = true;
    remote->Net_OneSideDamage(kFoeId, 10, 0, {0, 1, 0.5f});
    EXPECT_FALSE(remote->InfoComponent.ShieldBlock);
    EXPECT_EQ(remote->StatComponent.Stamina().RegenValue(),
              NetCharacterEntity::kStaminaRegenAfterBlock);
    EXPECT_EQ(stream->lastCall(), "SendBlock");
}

TEST_F(NetCharacterTest, AttackReplayLastsItsSegments) {
    remote->SetWeapon(kIronSword, 0, false);
    // Without a weapon object the replay ends at once, and the timing checks below would fail for
    // the wrong reason.
    ASSERT_TRUE(remote->InfoComponent.CashedWeaponObject);
    HitInfo hit;
    hit.HSegments.resize(2);
    hit.HSegments[0].Duration = 0.3f;
    hit.HSegments[1].Duration = 0.2f;
    // Assigned after the weapon is taken, so step 0 is this hit, lasting 0.3 + 0.2 = 0.5 s. The
    // checks fall on either side of that, at 0.44 s and 0.56 s.
    remote->InfoComponent.AttackInfo.ComboHits = {hit};
    remote->ExecuteAttack(0);
    EXPECT_TRUE(remote->attackReplaying());
    Seconds(0.44f);
    EXPECT_TRUE(remote->attackReplaying());
    Seconds(0.12f);
    EXPECT_FALSE(remote->attackReplaying());
}

TEST_F(NetCharacterTest, AttackReplayWithoutHitInfoOrWeaponEndsAtOnce) {
    remote->ExecuteAttack(0);  // no weapon
    EXPECT_FALSE(remote->attackReplaying());
    remote->SetWeapon(kIronSword, 0, false);
    remote->ExecuteAttack(99);  // no such step
    EXPECT_FALSE(remote->attackReplaying());
}

TEST_F(NetCharacterTest, SideFollowsBothPlayersFlags) {
    struct Case {
        bool localAlly;
        bool ownerAlly;
        bool friendOfLocal;
    };
    // The character is a friend exactly when both flags are equal, so two invaders are friends of
    // each other as well.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false},
                          Case{false, true, false}, Case{false, false, true}}) {
        // The local side is a static shared by all characters, so it is set before CallSetSide;
        // the owner's side then arrives separately through SetSide.
        RoomServiceManager::Ally = c.localAlly;
        remote->CallSetSide();
        remote->SetSide(c.ownerAlly);
        EXPECT_EQ(remote->SkinComponent->Ally(), c.friendOfLocal)
            << "local " << c.localAlly << " owner " << c.ownerAlly;
    }
    EXPECT_EQ(stream->lastCall(), "GetDefence");
}

TEST_F(NetCharacterTest, ArrivalTextsByTheLocalSide) {
    struct Case {
        bool ally;
        bool joined;
        const char* text;
    };
    // Who joined whom matters only to an ally; for an enemy both values give the same text.
    for (const Case& c :
         {Case{true, true, "You have joined Ann"}, Case{true, false, "Ann has joined you"},
          Case{false, true, "Ann invaded your world"},
          Case{false, false, "Ann invaded your world"}})
        EXPECT_EQ(NetCharacterEntity::ArrivalText("Ann", c.ally, c.joined), c.text);
    // The name and both room flags have to be in place before CallSetSide, which shows the text
    // straight away.
    remote->InfoComponent.NickNameCharacter = "Ann";
    RoomServiceManager::Ally = true;
    RoomServiceManager::WeAreJoined = false;
    remote->CallSetSide();
    EXPECT_TRUE(log.Contains("StatusInvadePopUp.Show(\"Ann has joined you\", 2"));
}

TEST_F(NetCharacterTest, OwnerOnlyOperationsGoToTheOwner) {
    // Read before the burn to prove that the local copy's mana stays as it was and only the
    // request goes out.
    const int mana = remote->StatComponent.Mp().Current();
    remote->ManaBurn(30);
    EXPECT_EQ(stream->lastCall(), "ManaBurn");
    EXPECT_EQ(remote->StatComponent.Mp().Current(), mana);
    remote->DropLockTarget();
    EXPECT_EQ(stream->lastCall(), "DropTarget");
}

TEST_F(NetCharacterTest, DeathMakesEveryLocalCharacterForgetThePlayer) {
    remote->ExecuteDeath();
    EXPECT_EQ(main->Last(), "Forget " + kAllyId);
}

TEST_F(NetCharacterTest, LeavingTheRoomStopsFollowing) {
    // Shown and with a streamed gap of 3, whose square 9 exceeds the jump distance, a following
    // character would land on x = 3 in one step. Staying at 0 therefore proves that following has
    // stopped.
    remote->disabled = false;
    remote->Offline_Prepare();
    EXPECT_FALSE(remote->InfoComponent.Sync);
    EXPECT_TRUE(log.Contains("OnCharacterDisconnected(" + kAllyId + ")"));
    stream->SetTransformValues({3, 0, 0}, engine::Quaternion::identity());
    remote->ExecutePhysic();
    EXPECT_NEAR(At().x, 0, 1e-4f);
}

TEST_F(NetCharacterTest, RestoreSpellOnARemotePlayerAlsoGoesToItsOwner) {
    auto spell = std::make_shared<MetaSpell>();
    spell->CollisedPrefabId = kHealGlow;
    SpellDefine restore;
    restore.S_Definition = SpellDefinition::Restore;
    restore.TargetType = TargetType::Allies;
    restore.tNumeric = {0};
    restore.iNumeric = {50};
    spell->SpellDefine = {restore};
    // A known start makes the sum checkable: 100 plus the restored 50 gives 150.
    remote->StatComponent.Hp().SetCurrent(100);
    manager->RealiseSpellDefineSegment(kMainId, restore, kAllyId, spell, 0);
    EXPECT_EQ(remote->StatComponent.Hp().Current(), 150);  // shown here at once
    EXPECT_EQ(stream->lastCall(), "SendRestore");
    // On a character without a stream of another peer nothing is sent.
    const int calls = stream->callCount();
    manager->RealiseSpellDefineSegment(kAllyId, restore, kMainId, spell, 0);
    EXPECT_EQ(stream->callCount(), calls);
}

}  // namespace
}  // namespace tharnvale::testing
