#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/ai/ai_entity.h"
#include "game/ai/hate_list.h"
#include "game/ai/npc_rewards.h"
#include "game/ai/npc_room_link.h"
#include "game/camera_input/camera_processor.h"
#include "game/online/room_service_manager.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale {
namespace {

using testing::kHumanMale;
using Role = AIEntity::NetRole;

// A room played by the test: it says which streams are this peer's, makes streams owned
// here, holds ownership transfers until the test lets the room report them, and counts
// what the join counts.
class TestRoom : public NpcRoomLink {
public:
    explicit TestRoom(engine::Engine& e) : engine_(e) {}

    bool connected = true;
    std::set<const StreamComponent*> mine;
    std::vector<std::pair<StreamComponent*, engine::Action<>>> transfers;
    std::map<std::string, StreamComponent*> waiting;
    // What the NPC asked of another peer's stream: "state" or "takeover".
    std::map<const StreamComponent*, std::string> asked;
    int ready = 0;
    int created = 0;
    int destroyed = 0;

    bool Connected() const override { return connected; }
    bool Owned(const StreamComponent& s) const override { return mine.count(&s) > 0; }
    StreamComponent* CreateStream() override {
        ++created;
        StreamComponent* s = Remote();
        mine.insert(s);
        return s;
    }
    void DestroyStream(StreamComponent& s) override {
        ++destroyed;
        mine.erase(&s);
    }
    void TransferToMe(StreamComponent& s, engine::Action<> done) override {
        transfers.emplace_back(&s, std::move(done));
    }
    void AskState(StreamComponent& s) override { asked[&s] = "state"; }
    void AskTakeover(StreamComponent& s) override { asked[&s] = "takeover"; }
    void CountReady() override { ++ready; }
    StreamComponent* StreamFor(const std::string& id) override {
        auto it = waiting.find(id);
        return it == waiting.end() ? nullptr : it->second;
    }
    // Of two streams of one NPC the room keeps the lower rank (its player joined first).
    std::map<const StreamComponent*, int> rank;
    bool Precedes(const StreamComponent& a, const StreamComponent& b) const override {
        auto ra = rank.find(&a), rb = rank.find(&b);
        return ra != rank.end() && rb != rank.end() && ra->second < rb->second;
    }
    std::vector<engine::Action<>> waits;
    void After(float, engine::Action<> then) override { waits.push_back(std::move(then)); }
    // The time of every wait begun so far runs out.
    void Elapse() {
        std::vector<engine::Action<>> due = std::move(waits);
        waits.clear();
        for (auto& then : due) then();
    }

    // Another peer's stream, as the room builds it here.
    StreamComponent* Remote() {
        return engine_.CreateObject("syncCubeMOB").AddComponent<StreamComponent>();
    }
    void ReportTransfers() {
        for (auto& [stream, done] : transfers) {
            mine.insert(stream);
            done();
        }
        transfers.clear();
    }

private:
    engine::Engine& engine_;
};

class NpcRoom : public testing::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        InstallNpcKinds();
        NPCData swordsman;
        swordsman.Key = "Sword";
        swordsman.ID = kHumanMale;
        swordsman.FightModel = AI_Models::Swordsman;
        swordsman.Hp = 100;
        swordsman.Defence = {0, 0, 50};
        swordsman.ExpReward = 40;
        swordsman.GoldReward = {5, 6};
        auto templates = std::make_shared<NPCConstructor>();
        templates->NPC = {swordsman};
        EntityManager::SetNpcAssets(std::make_shared<NPCB>(), templates);
        NpcRewards::Current().addExp = [this](std::uint32_t e) { exp += e; };
        for (const char* id : {"A", "B", "C"}) Human(id)->BodyRoot()->SetPosition({2, 0, 0});
        Fresh();
    }
    // A new room and a new NPC in it, B playing here: one case of a table.
    void Fresh() {
        if (npc) manager->RemoveControlledEntity(npc->InfoComponent.GUID);
        room = std::make_unique<TestRoom>(engine);
        NpcRoomLink::Install(room.get());
        Me("B");
        exp = 0;
        npc = dynamic_cast<AIEntity*>(manager->CreateMob("Sword", {0, 0, 0}, {}));
        ASSERT_TRUE(npc);
        npc->ExecuteRessurection(true);
        Frames(2);
    }
    void TearDown() override {
        NpcRoomLink::Install(nullptr);
        NpcRewards::Reset();
        PlayerEntity::CurrentCharacter.GUID.clear();
        PlayerEntityOperator::IsNet = false;
        Singleton<RoomServiceManager>::Current().countPlayers = 1;
        EntityTest::TearDown();
    }
    static void Me(const std::string& id) { PlayerEntity::CurrentCharacter.GUID = id; }

    // This peer made the room: the NPC owns a stream of its own.
    void Own() {
        npc->Net_SetStreamComponent(nullptr);
        ASSERT_EQ(npc->Role(), Role::Owner);
    }
    // The NPC follows another peer's stream.
    StreamComponent* Follow() {
        StreamComponent* s = room->Remote();
        npc->Net_SetStreamComponent(s);
        EXPECT_EQ(npc->Role(), Role::Replica);
        return s;
    }
    void Fight(const std::string& id) {
        npc->WantFightCallback.Raise(id, true);
        ASSERT_TRUE(npc->Fighting());
    }
    bool BrainRuns() const { return npc->AI_Behaviour->Executable; }

    // The character whose lock point the fight tracks; empty for none.
    std::string Target() const {
        const engine::Transform* t = npc->AI_Behaviour->State(0)->target();
        for (const char* id : {"A", "B", "C"})
            if (t && t == npc->LockColliderOf(id)) return id;
        return {};
    }

    std::unique_ptr<TestRoom> room;
    AIEntity* npc = nullptr;
    std::uint32_t exp = 0;
};

HateList List(std::initializer_list<std::pair<const char*, int>> entries) {
    HateList list;
    for (const auto& [id, value] : entries) list.emplace_back(id, value);
    return list;
}

// Earlier arrivals rank higher; a hit adds its raw damage and the list is re-sorted, stable.
TEST_F(NpcRoom, ArrivalsRankByOrderAndHitsReorderStably) {
    PlayerEntityOperator::IsNet = true;
    Own();
    // The body reports arrivals unforced; online the model is not made to switch for them.
    for (const char* id : {"A", "B", "C"}) npc->AgrBoxCallback(id, false);
    EXPECT_EQ(npc->net_hateDictionary, List({{"A", 0}, {"B", -1}, {"C", -2}}));
    EXPECT_EQ(Target(), "A");

    npc->AgrBoxCallback("A", false);  // already listed: unchanged
    npc->GettedDamage("C", 5, 0, {});
    EXPECT_EQ(npc->net_hateDictionary, List({{"C", 3}, {"A", 0}, {"B", -1}}));
    EXPECT_EQ(Target(), "C");

    // B draws level with A: A, listed first, stays ahead, and the target stays C.
    npc->GettedDamage("B", 1, 0, {});
    EXPECT_EQ(npc->net_hateDictionary, List({{"C", 3}, {"A", 0}, {"B", 0}}));
    EXPECT_EQ(Target(), "C");
}

// A replica only remembers hits (for when it inherits) and passes hate requests on.
TEST_F(NpcRoom, AReplicaRanksNoArrivalAndSendsHateToItsOwner) {
    StreamComponent* s = Follow();
    npc->AgrBoxCallback("A", true);
    EXPECT_TRUE(npc->net_hateDictionary.empty());
    const int hp = npc->CurrentHP();
    npc->GettedDamage("A", 7, 0, {});
    EXPECT_EQ(npc->net_hateDictionary, List({{"A", 7}}));
    EXPECT_EQ(npc->CurrentHP(), hp);
    npc->AddHateVal("C", 30);
    EXPECT_EQ(s->lastCall(), "AddHate");
    npc->Brain(true);
    EXPECT_FALSE(BrainRuns());
    // Its owner's death and rising reach it as calls: the brain stays the owner's.
    npc->ExecuteDeath();
    npc->ExecuteRessurection(false);
    EXPECT_FALSE(BrainRuns());
}

// The online scale divides what the NPC takes by (players - 1) x 0.45 + 1.
TEST_F(NpcRoom, DamageTakenInARoomIsScaledByThePlayers) {
    PlayerEntityOperator::IsNet = true;
    Singleton<RoomServiceManager>::Current().countPlayers = 3;
    npc->GettedDamage("A", 19, 0, {});
    EXPECT_EQ(npc->CurrentHP(), 90);
}

// The NPC's own hits on a player are told to the other peers by the NPC's owner only, so
// that a player of another peer takes them on its own device (a replica plays the owner's
// swings and strikes nobody).
TEST_F(NpcRoom, TheOwnersHitsOnAPlayerReachTheOtherPeers) {
    struct Case {
        const char* name;
        bool owned;
        bool spell;
        const char* sent;  // the stream's last call; "" for none
    };
    const Case cases[] = {
        {"owner, weapon", true, false, "SimpleDamage"},
        {"owner, spell", true, true, "Damage"},
        {"replica, weapon", false, false, ""},
        {"replica, spell", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StreamComponent* s = nullptr;
        if (c.owned) {
            Own();
            s = npc->StreamComponent.get();
        } else {
            s = Follow();
        }
        const std::string before = s->lastCall();
        if (c.spell)
            npc->ExecuteMagicSpellDamage("A", 20, 0, -1);
        else
            npc->ExecutePhysDamage("A", {2, 1, 0}, false);
        EXPECT_EQ(s->lastCall() == before ? std::string() : s->lastCall(), c.sent);
    }
}

// A replica's body goes where its owner streams it, so that the hit boxes the players here
// strike are where the owner's NPC stands: it glides when near, jumps when far, and waits
// where it was made until the owner's first record.
TEST_F(NpcRoom, AReplicasBodyFollowsItsStream) {
    struct Case {
        const char* name;
        bool streamed;
        engine::Vector3 to;
        bool arrivesAtOnce, moves;
    };
    const Case cases[] = {
        {"no record yet: it stays", false, {}, false, false},
        {"2 away: it glides", true, {2, 0, 0}, false, true},
        {"3 away: it jumps", true, {0, 0, 3}, true, true},
        {"far: it jumps", true, {-1.5f, 0, 27}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StreamComponent* s = Follow();
        const engine::Vector3 before = npc->BodyRoot()->position();
        if (c.streamed) s->SetTransformValues(c.to, engine::Quaternion::identity());
        Frames(1);
        const engine::Vector3 after = npc->BodyRoot()->position();
        const float left = (after - (c.streamed ? c.to : before)).magnitude();
        if (!c.moves) {
            EXPECT_LT((after - before).magnitude(), 0.05f);
            continue;
        }
        if (c.arrivesAtOnce) {
            EXPECT_LT(left, 0.05f);
        } else {
            EXPECT_GT(left, 0.05f);
            EXPECT_LT(left, (before - c.to).magnitude());
            Seconds(2);
            EXPECT_LT((npc->BodyRoot()->position() - c.to).magnitude(), 0.05f);
        }
    }
}

// Lock-on by a player who does not own the NPC: the camera finds the replica's lock point
// where its owner's stream puts it, not where the replica was made here.
TEST_F(NpcRoom, AReplicaIsLockedOnWhereItsStreamPutsIt) {
    struct Case {
        const char* name;
        engine::Vector3 player;    // facing +z; the NPC is made at the origin
        engine::Vector3 streamed;  // where the owner has it
        bool locked;
    };
    const Case cases[] = {
        {"made behind the camera, 2 m ahead at its owner", {0, 0, 10}, {0, 0, 12}, true},
        {"made ahead, far off at its owner", {0, 0, -5}, {40, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const char* id : {"A", "C"}) Human(id)->BodyRoot()->SetPosition({100, 0, 100});
        // B plays here; as the player's own, its lock point is off.
        CharacterEntity* player = manager->GetCharacterEntity("B");
        player->SetSide(true);
        engine::Transform* me = player->BodyRoot();
        me->SetPosition(c.player);
        CameraProccesor& camera = Singleton<CameraProccesor>::Current();
        camera.EnterGameState();
        camera.CameraTransform().SetPosition(c.player + engine::Vector3(0, 1.65f, -3.5f));
        camera.CameraTransform().SetRotation(engine::Quaternion::identity());
        camera.SetTargetForFollow(me, true);
        StreamComponent* s = Follow();
        s->SetTransformValues(c.streamed, engine::Quaternion::identity());
        Frames(3);
        camera.TryTargetLock();
        const engine::Collider* lock = npc->SkinComponent->LockCollider();
        ASSERT_TRUE(lock);
        EXPECT_EQ(camera.lockTarget() == &lock->attachedObject(), c.locked);
        if (camera.targetLocked()) camera.TryTargetLock();
    }
}

// Each way a peer comes to hold the NPC, and what it tells the room.
TEST_F(NpcRoom, EachOfferSettlesItsRole) {
    struct Case {
        const char* name;
        bool fighting, dead, alreadyBound;
        Role role;
        int ready;
        const char* asked;  // of the offered stream's owner
    };
    const Case cases[] = {
        {"idle joiner follows", false, false, false, Role::Replica, 1, "state"},
        {"dead joiner follows", true, true, false, Role::Replica, 1, "state"},
        {"fighting joiner asks", true, false, false, Role::Negotiating, 0, "takeover"},
        {"a second offer is refused", false, false, true, Role::Owner, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.alreadyBound) Own();
        if (c.fighting) Fight("A");
        if (c.dead) npc->ExecuteDeath();
        StreamComponent* offer = room->Remote();
        npc->Net_SetStreamComponent(offer);
        EXPECT_EQ(npc->Role(), c.role);
        EXPECT_EQ(room->ready, c.ready);
        EXPECT_EQ(room->asked[offer], c.asked);
        if (c.role == Role::Negotiating) {
            EXPECT_TRUE(BrainRuns());
        }
        if (c.role == Role::Replica) {
            EXPECT_EQ(offer->OnDestroyed.Count(), 1u);
        }
    }
}

TEST_F(NpcRoom, ADuplicateOfferOwnedHereIsRemovedFromTheRoom) {
    Own();
    StreamComponent* own = npc->StreamComponent.get();
    StreamComponent* extra = room->CreateStream();
    npc->Net_SetStreamComponent(extra);
    EXPECT_EQ(room->destroyed, 1);
    EXPECT_EQ(npc->StreamComponent.get(), own);
    // The room's creator and the mob creation may both ask for a stream: one is made.
    npc->Net_SetStreamComponent(nullptr);
    npc->CheckLocallyAndSetStream();
    EXPECT_EQ(room->created, 2);
}

// The owner refuses while its player could see the NPC, and while it fights or is dead.
TEST_F(NpcRoom, TheOwnerHandsOverOnlyAnUnseenCalmLivingNpc) {
    Own();
    struct Case {
        const char* name;
        bool seen, fighting, dead, grants;
    };
    const Case cases[] = {
        {"unseen and calm", false, false, false, true},
        {"seen", true, false, false, false},
        {"fighting", false, true, false, false},
        {"dead", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (npc->dead) npc->ExecuteRessurection(true);
        if (npc->Fighting()) npc->Cancer();
        npc->ChangeRenderState(c.seen);
        if (c.fighting) Fight("A");
        if (c.dead) npc->ExecuteDeath();
        EXPECT_EQ(npc->Net_CanHandOver(), c.grants);
    }
    npc->ExecuteRessurection(true);
    npc->Cancer();
    npc->ChangeRenderState(false);
    npc->Brain(true);
    npc->Net_HandedOver(npc->StreamComponent.get());
    EXPECT_FALSE(BrainRuns());
    EXPECT_EQ(npc->StreamComponent->OnDestroyed.Count(), 1u);
}

// Granted: the brain keeps running, and the NPC is this peer's once the room says so.
TEST_F(NpcRoom, AGrantedTakeoverCompletesOnTheRoomsReport) {
    Fight("A");
    StreamComponent* offer = room->Remote();
    offer->cashedOwnerID = "A";
    npc->Net_SetStreamComponent(offer);
    offer->OnDestroyed.Subscribe(engine::Action<const std::string&>([](const std::string&) {}));
    npc->TransferResult(true, offer);
    EXPECT_EQ(npc->Role(), Role::Negotiating);
    EXPECT_TRUE(offer->cashedOwnerID.empty());
    EXPECT_TRUE(offer->OnDestroyed.Empty());
    EXPECT_TRUE(BrainRuns());
    EXPECT_EQ(room->ready, 0);
    room->ReportTransfers();
    EXPECT_EQ(npc->Role(), Role::Owner);
    EXPECT_FALSE(npc->Net_InProgress);
    EXPECT_EQ(room->ready, 1);
    EXPECT_TRUE(BrainRuns());
}

// Refused: a replica with the owner's HP and hate list, counted ready once.
TEST_F(NpcRoom, ARefusedJoinerFollowsWithTheOwnersState) {
    Fight("B");
    StreamComponent* offer = room->Remote();
    npc->Net_SetStreamComponent(offer);
    npc->TransferResult(false, offer);
    EXPECT_EQ(npc->Role(), Role::Replica);
    EXPECT_EQ(room->asked[offer], "state");
    EXPECT_EQ(room->ready, 1);
    EXPECT_FALSE(BrainRuns());
    npc->NET_SetAndApplyHP(63, AIEntity::kAlive, {"A", "B"}, {12, 4});
    EXPECT_EQ(npc->CurrentHP(), 63);
    EXPECT_EQ(npc->net_hateDictionary, List({{"A", 12}, {"B", 4}}));
    EXPECT_FALSE(npc->dead);
}

// What the owner says of the NPC is what a joiner applies.
TEST_F(NpcRoom, TheOwnersStateCarriesHpRespawnAndTheListInOrder) {
    Own();
    npc->AgrBoxCallback("A", true);
    npc->GettedDamage("C", 9, 0, {});
    const CharacterEntity::NetState s = npc->Net_GetState();
    EXPECT_EQ(s.hp, npc->CurrentHP());
    EXPECT_EQ(s.respawnTime, AIEntity::kAlive);
    EXPECT_EQ(s.hateIds, (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(s.hateValues, (std::vector<int>{9, 0}));
}

// Killed here, alive at the owner: it rises at once with the owner's HP, unlocked, and its
// death later pays this peer nothing.
TEST_F(NpcRoom, ADeadJoinersCopyRisesWithTheOwnersHpAndAPenalty) {
    npc->ExecuteDeath();
    Follow();
    npc->NET_SetAndApplyHP(40, AIEntity::kAlive, {"A"}, {10});
    EXPECT_FALSE(npc->dead);
    EXPECT_TRUE(npc->penalty);
    EXPECT_EQ(npc->CurrentHP(), 40);
    EXPECT_FALSE(npc->InfoComponent.CurrentlyEventsLocked);
    exp = 0;
    npc->ExecuteDeath();
    EXPECT_EQ(exp, 0u);
}

// A received death: a second life refills once; without one the NPC dies unpaid.
TEST_F(NpcRoom, AReceivedDeathUsesASecondLifeOnce) {
    Follow();
    npc->SecondLife = true;
    npc->NET_SetAndApplyHP(0, AIEntity::kAlive, {}, {});
    EXPECT_FALSE(npc->dead);
    EXPECT_EQ(npc->CurrentHP(), npc->MaxHP());
    EXPECT_FALSE(npc->SecondLife);
    npc->NET_SetAndApplyHP(0, 12, {}, {});
    EXPECT_TRUE(npc->dead);
    EXPECT_EQ(npc->net_latestTimeResp, 12);
    EXPECT_EQ(exp, 0u);
}

// The owner A leaves; who of the peers that followed it takes the NPC on.
TEST_F(NpcRoom, WhenTheOwnerLeavesItsHateListNamesTheHeir) {
    struct Case {
        const char* name;
        HateList list;
        const char* me;
        bool inherits;
    };
    const Case cases[] = {
        {"only the leaver: every peer", List({{"A", 5}}), "C", true},
        {"empty: every peer", {}, "C", true},
        {"B on top, here B", List({{"B", 9}, {"A", 5}, {"C", 1}}), "B", true},
        {"B on top, here C", List({{"B", 9}, {"A", 5}, {"C", 1}}), "C", false},
        {"A on top, then B", List({{"A", 20}, {"B", 3}}), "B", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Me(c.me);
        StreamComponent* s = Follow();
        npc->net_hateDictionary = c.list;
        s->OnDestroyed.Raise("A");
        EXPECT_FALSE(HateListed(npc->net_hateDictionary, "A"));
        EXPECT_EQ(npc->Role(), c.inherits ? Role::Owner : Role::Local);
        EXPECT_EQ(room->created, c.inherits ? 1 : 0);
        EXPECT_EQ(BrainRuns(), c.inherits);
        // With two or more left the heir fights the top of the list.
        if (c.inherits && npc->net_hateDictionary.size() >= 2) {
            EXPECT_EQ(Target(), npc->net_hateDictionary.front().first);
        }
    }
}

// Offline again, the NPC's death pays only when this player led the fight or fought alone.
TEST_F(NpcRoom, LeavingTheRoomWithholdsTheRewardWhenAnotherLedTheFight) {
    struct Case {
        const char* name;
        HateList list;
        bool penalty;
    };
    const Case cases[] = {
        {"another on top of two", List({{"A", 9}, {"B", 2}}), true},
        {"this player on top", List({{"B", 9}, {"A", 2}}), false},
        {"another alone", List({{"A", 9}}), false},
        {"nobody", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Own();
        npc->net_hateDictionary = c.list;
        npc->Offline_Prepare();
        EXPECT_EQ(npc->penalty, c.penalty);
        EXPECT_TRUE(npc->net_hateDictionary.empty());
        EXPECT_EQ(npc->Role(), Role::Local);
        EXPECT_TRUE(npc->StreamComponent->OnDestroyed.Empty());
        npc->InfoComponent.CurrentlyEventsLocked = true;
        npc->Offline_Ready();
        EXPECT_FALSE(npc->InfoComponent.CurrentlyEventsLocked);
        EXPECT_TRUE(BrainRuns());
        Me("B");
        manager->GetCharacterEntity("B")->BodyRoot()->SetPosition({1, 0, 0});
        exp = 0;
        npc->ExecuteDeath();
        EXPECT_EQ(exp > 0, !c.penalty);
    }
}

// Another player left or died: the owner drops it from a longer list, the others keeping
// their order; with it alone, the list starts over from the bodies around.
TEST_F(NpcRoom, APlayerGoneLeavesTheOwnersList) {
    Own();
    npc->net_hateDictionary = List({{"C", 9}, {"A", 5}, {"B", 2}});
    Fight("C");
    npc->Net_ClearCustomStr("A");
    EXPECT_EQ(npc->net_hateDictionary, List({{"C", 9}, {"B", 2}}));
    npc->Net_ClearCustomStr("B");
    npc->Net_ClearCustomStr("C");
    EXPECT_TRUE(npc->net_hateDictionary.empty());
    EXPECT_FALSE(npc->Fighting());

    // A replica only forgets the departed (its owner retargets), so that when the owner
    // leaves its list never names a heir who is gone.
    Fresh();
    Follow();
    npc->net_hateDictionary = List({{"A", 9}, {"C", 2}});
    npc->Net_ClearCustomStr("A");
    EXPECT_EQ(npc->net_hateDictionary, List({{"C", 2}}));
}

// A replica's list stays current with what reaches this peer: the owner's state, the hits
// its own player deals (sent on to the owner as well), the players who left.
TEST_F(NpcRoom, AReplicasListFollowsItsOwnersStateAndItsPlayersHits) {
    StreamComponent* s = Follow();
    npc->NET_SetAndApplyHP(80, AIEntity::kAlive, {"A", "C"}, {40, 12});
    npc->Net_OneSideDamage("B", 30, 0, {});
    EXPECT_EQ(s->lastCall(), "SimpleDamageAsOther");
    npc->Net_OneSideDamage("B", 5, 0, {});
    EXPECT_EQ(npc->net_hateDictionary, List({{"A", 40}, {"C", 12}, {"B", 35}}));
    // Once A is gone B, who hurt the NPC more than C, is the heir: this peer takes it on.
    s->OnDestroyed.Raise("A");
    EXPECT_EQ(npc->net_hateDictionary, List({{"B", 35}, {"C", 12}}));
    EXPECT_EQ(npc->Role(), Role::Owner);
}

// The owner A leaves and both B and C followed it. With lists that agree one peer inherits
// and the other follows its new stream; with stale lists both may inherit at once, and then
// the room keeps one stream (B's: B joined first) and the other peer follows it. Each case
// is the peer `me`, its list when A's stream went, and the other peer's stream offered here
// afterwards (or none), ending in one owner.
TEST_F(NpcRoom, TwoFollowersOfALeavingOwnerEndWithOneOwner) {
    struct Case {
        const char* name;
        const char* me;
        HateList list;
        bool otherOffers;
        Role role;
        int created, destroyed;
    };
    const Case cases[] = {
        {"agreed: B on top, here B", "B", List({{"B", 30}, {"A", 20}, {"C", 10}}), false,
         Role::Owner, 1, 0},
        {"agreed: B on top, here C", "C", List({{"B", 30}, {"A", 20}, {"C", 10}}), true,
         Role::Replica, 0, 0},
        {"stale: both empty, here B keeps its own", "B", {}, true, Role::Owner, 1, 0},
        {"stale: both empty, here C yields to B", "C", {}, true, Role::Replica, 1, 1},
        {"stale: each ranks itself, here C yields", "C", List({{"A", 50}, {"C", 9}}), true,
         Role::Replica, 1, 1},
        {"the named heir never offers: here C takes it on", "C", List({{"D", 50}, {"C", 9}}), false,
         Role::Owner, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Me(c.me);
        StreamComponent* fromA = Follow();
        npc->net_hateDictionary = c.list;
        fromA->OnDestroyed.Raise("A");
        StreamComponent* own = npc->StreamComponent.get();
        const std::string other = std::string(c.me) == "B" ? "C" : "B";
        if (own) room->rank[own] = c.me[0] - 'A';
        if (c.otherOffers) {
            StreamComponent* theirs = room->Remote();
            room->rank[theirs] = other[0] - 'A';
            npc->Net_SetStreamComponent(theirs);
            if (c.role == Role::Replica) {
                EXPECT_EQ(npc->StreamComponent.get(), theirs);
                EXPECT_EQ(room->asked[theirs], "state");
                EXPECT_EQ(theirs->OnDestroyed.Count(), 1u);
            }
        }
        // The heir's wait runs out: it ends in an inheritance only for a peer still waiting.
        room->Elapse();
        EXPECT_EQ(npc->Role(), c.role);
        EXPECT_EQ(BrainRuns(), c.role == Role::Owner);
        EXPECT_EQ(room->created, c.created);
        EXPECT_EQ(room->destroyed, c.destroyed);
    }
}

// A third peer that followed the stream the room gave up follows the kept one, and the end
// of the given-up stream is no longer this NPC's concern.
TEST_F(NpcRoom, AFollowerOfTheStreamGivenUpFollowsTheKeptOne) {
    Me("D");
    StreamComponent* fromC = Follow();
    StreamComponent* fromB = room->Remote();
    room->rank[fromB] = 1;
    room->rank[fromC] = 2;
    npc->Net_SetStreamComponent(fromB);
    EXPECT_EQ(npc->StreamComponent.get(), fromB);
    EXPECT_EQ(npc->Role(), Role::Replica);
    EXPECT_EQ(fromC->OnDestroyed.Count(), 0u);
    EXPECT_EQ(room->destroyed, 0);
    // The given-up stream offered again changes nothing.
    npc->Net_SetStreamComponent(fromC);
    EXPECT_EQ(npc->StreamComponent.get(), fromB);
}

// A stream that arrived before its NPC was made here is the NPC's when it is made, instead
// of a second one.
TEST_F(NpcRoom, AStreamThatWaitedIsTakenWhenItsNpcIsMade) {
    const std::string id = npc->InfoComponent.GUID;
    manager->RemoveControlledEntity(id);
    npc = nullptr;
    StreamComponent* early = room->Remote();
    room->waiting[id] = early;
    auto* made = dynamic_cast<AIEntity*>(manager->CreateMob("Sword", {0, 0, 0}, {}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->StreamComponent.get(), early);
    EXPECT_EQ(made->Role(), Role::Replica);
    EXPECT_EQ(room->created, 0);
}

}  // namespace
}  // namespace tharnvale
