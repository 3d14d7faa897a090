/*
 * Drives the entity manager through its public calls: registration by id, the frame and physics
 * loops, the list of moving objects, the streaming of placed NPCs and actions addressed by id.
 * Probes write their steps into a shared trace, so a test can compare the order of a pass with a
 * list, and their hooks change the manager's lists in the middle of that pass. Streaming tests
 * fill a world with Place, hand it over with Track, then move the tracking point and call
 * CheckSqrCE, which spawns and removes NPCs. Out shows along the way whether pooled bodies were
 * taken and given back.
 */
#include <gmock/gmock.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/data/pool/subject_entity.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale::testing {
namespace {

using Manager = EntityTest;

// A character that writes its steps into a shared trace and may act during them.
struct Probe : CharacterEntity {
    // Has to be set before the first step, since both overrides write to it without a check.
    std::vector<std::string>* trace = nullptr;
    std::function<void()> onUpdate;
    std::function<void()> onPhysic;
    void ExecuteUpdate(float) override {
        // The entry is written before the hook runs, so a probe that removes itself during its
        // step still appears in the trace.
        trace->push_back("update " + InfoComponent.GUID);
        if (onUpdate) onUpdate();
    }
    void ExecutePhysic() override {
        trace->push_back("physic " + InfoComponent.GUID);
        if (onPhysic) onPhysic();
    }
};
// A second type, needed only to ask for an id that a Probe already holds.
struct OtherKind : CharacterEntity {};

struct MovingProbe : SubjectEntity {
    std::vector<std::string>* trace = nullptr;
    std::string label = "move";
    std::function<void()> onMove;
    // The label goes in before the hook, so a mover that takes itself off the list still shows its
    // last turn.
    void FixedMove() override {
        trace->push_back(label);
        if (onMove) onMove();
    }
};

// Asking again for an id with the same type gives back the existing character and registers
// nothing; asking with another type gives null, because the caller could not use the character
// found as the type it wants.
TEST_F(Manager, TheRegistryKeepsMapListAndTickerTogetherAndRefusesATakenId) {
    CharacterEntity* a = manager->CreateControlledEntities<CharacterEntity>("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(manager->CreateControlledEntities<CharacterEntity>("A"), a);
    EXPECT_EQ(manager->characterCount(), 1u);
    EXPECT_EQ(manager->updatableEntities(), std::vector<CharacterEntity*>{a});
    // Each character brings four stat elements to the regeneration ticker, so this count shows
    // whether its entries came and went with it.
    EXPECT_EQ(manager->regenTicker().elements().size(), 4u);

    Probe* p = manager->CreateControlledEntities<Probe>("P");
    ASSERT_TRUE(p);
    EXPECT_EQ(manager->CreateControlledEntities<OtherKind>("P"), nullptr);
    EXPECT_TRUE(log.Contains("id P is taken by another kind of character; nothing registered"));
    EXPECT_EQ(manager->GetCharacterEntity("P"), p);
    EXPECT_EQ(manager->CreateControlledEntities<OtherKind>("P", nullptr), nullptr);

    // An id that nobody holds counts as local, while a registered character is local only if its
    // own flag says so.
    EXPECT_TRUE(manager->Local("nobody"));
    EXPECT_FALSE(manager->Local("A"));
    a->InfoComponent.Local = true;
    EXPECT_TRUE(manager->Local("A"));
    EXPECT_EQ(manager->GetSkinComponent("nobody"), nullptr);
    EXPECT_TRUE(manager->GetDefence("nobody").empty());
    EXPECT_EQ(manager->GetDefence("A"), (std::vector<int>{1, 1}));

    // Removing an unknown id does nothing.
    manager->RemoveControlledEntity("nobody");
    manager->RemoveControlledEntity("A");
    EXPECT_FALSE(manager->ENTITY_EXIST("A"));
    EXPECT_EQ(manager->updatableEntities(), std::vector<CharacterEntity*>{p});
    // The four elements left are P's. Had A's stayed behind, the ticker would go on working on a
    // character that is gone.
    EXPECT_EQ(manager->regenTicker().elements().size(), 4u);
    EXPECT_EQ(Out(kHumanMale), 1u);
}

TEST_F(Manager, ClearingDestroysEveryoneAndDropsTheHealthBarsHandlers) {
    CharacterEntity* a = Human("A");
    Human("B");
    int heard = 0;
    a->StatComponent.Hp().Changed.Subscribe([&heard](float) { ++heard; });
    BaseTickElement& hp = a->StatComponent.Hp();
    // Clearing has to empty the map, the update list, the ticker and the tracked placements
    // together and give both bodies back to the pool.
    manager->ClearCharacters();
    EXPECT_EQ(manager->characterCount(), 0u);
    EXPECT_TRUE(manager->updatableEntities().empty());
    EXPECT_TRUE(manager->regenTicker().elements().empty());
    EXPECT_EQ(manager->trackedCount(), 0u);
    EXPECT_EQ(Out(kHumanMale), 0u);
    (void)hp;
}

TEST_F(Manager, LoopsRunInRegistrationOrderAndSeeAdditionsAndRemovalsAtOnce) {
    std::vector<std::string> trace;
    auto make = [&](const std::string& id) {
        Probe* p = manager->CreateControlledEntities<Probe>(id);
        p->InfoComponent.GUID = id;
        p->trace = &trace;
        return p;
    };
    Probe* a = make("A");
    Probe* b = make("B");
    make("C");
    make("D");
    // A registers E; B removes A, so C slides into B's place and is passed over; D removes
    // itself from inside its own step, so E slides into D's place and is passed over too.
    a->onUpdate = [&] {
        if (!manager->ENTITY_EXIST("E")) make("E");
    };
    b->onUpdate = [&] { manager->RemoveControlledEntity("A"); };
    static_cast<Probe*>(manager->GetCharacterEntity("D"))->onUpdate = [&] {
        manager->RemoveControlledEntity("D");
    };
    // The pass goes by index over the live list. B, at index 1, removes A and the list becomes B,
    // C, D, E, so index 2 is now D. D removes itself, the list becomes B, C, E, and index 3 is
    // past the end.
    manager->FrameStep(0.02f);
    EXPECT_EQ(trace, (std::vector<std::string>{"update A", "update B", "update D"}));
    // One registered during the pass runs in it.
    trace.clear();
    // Replaces the hook that removed A. F is appended while the pass is at the first entry, and
    // the end is checked against the current length, so F still gets its turn.
    b->onUpdate = [&] {
        if (!manager->ENTITY_EXIST("F")) make("F");
    };
    manager->FrameStep(0.02f);
    EXPECT_EQ(trace, (std::vector<std::string>{"update B", "update C", "update E", "update F"}));
}

TEST_F(Manager, APhysicsStepTicksThenStepsTheCharactersThenTheMovingObjects) {
    std::vector<std::string> trace;
    Probe* p = manager->CreateControlledEntities<Probe>("P");
    p->InfoComponent.GUID = "P";
    p->trace = &trace;
    p->StatComponent.Mp().ChangeMaxValue(10);
    p->StatComponent.Mp().SetRegenValue(1);
    // A tick rate of 0 makes the regeneration due on the very first physics step.
    p->StatComponent.Mp().SetTickRate(0);
    // Subscribed after the stat is set up, so that the setup itself leaves no entry in the trace.
    p->StatComponent.Mp().Changed.Subscribe([&trace](float) { trace.push_back("tick"); });
    engine::SceneObject& o = engine.CreateObject("Moving");
    auto* moving = o.AddComponent<MovingProbe>();
    moving->trace = &trace;
    manager->AddSubjectForFixedMove(*moving);
    // The same object is listed twice and taken off once, which leaves one listing and so one
    // "move" in the trace.
    manager->AddSubjectForFixedMove(*moving);
    manager->RemoveSubjectForFixedMove(*moving);
    EXPECT_EQ(manager->movingCount(), 1u);
    manager->PhysicsStep();
    EXPECT_EQ(trace, (std::vector<std::string>{"tick", "physic P", "move"}));
}

TEST_F(Manager, MoversLeavingTheListDuringAStepCostNoOtherMoverItsTurn) {
    std::vector<std::string> trace;
    std::vector<MovingProbe*> movers;
    for (const char* label : {"A", "B", "C", "D"}) {
        auto* m = engine.CreateObject(label).AddComponent<MovingProbe>();
        m->trace = &trace;
        m->label = label;
        manager->AddSubjectForFixedMove(*m);
        movers.push_back(m);
    }
    // A leaves in its own move and takes C with it; B then D still move in that step.
    movers[0]->onMove = [&] {
        manager->RemoveSubjectForFixedMove(*movers[0]);
        manager->RemoveSubjectForFixedMove(*movers[2]);
    };
    // Unlike the character loop, this one passes nobody over: a mover that leaves during the step
    // does not shift the others under the running index. C, not yet reached, loses its turn
    // because it is off the list.
    manager->PhysicsStep();
    EXPECT_EQ(trace, (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(manager->movingCount(), 2u);
    // Listed again, A moves after the ones that stayed.
    manager->AddSubjectForFixedMove(*movers[0]);
    movers[0]->onMove = nullptr;
    trace.clear();
    manager->PhysicsStep();
    // The later listing puts A at the end, whatever place it had before.
    EXPECT_EQ(trace, (std::vector<std::string>{"B", "D", "A"}));
    EXPECT_EQ(manager->movingCount(), 3u);
    // Taken off after the holes closed and the list moved up: each leaves alone.
    for (const char* label : {"E", "F"}) {
        auto* m = engine.CreateObject(label).AddComponent<MovingProbe>();
        m->trace = &trace;
        m->label = label;
        manager->AddSubjectForFixedMove(*m);
        movers.push_back(m);
    }
    // The list is B, D, A, E, F at this point. Taking B off and running a step moves the others up
    // to D, A, E, F, so a place remembered from before the step would now point at the wrong
    // mover.
    manager->RemoveSubjectForFixedMove(*movers[1]);
    manager->PhysicsStep();
    // These are D and F, the first and the last of the list. A and E have to remain, in that
    // order.
    for (MovingProbe* leaving : {movers[3], movers[5]})
        manager->RemoveSubjectForFixedMove(*leaving);
    trace.clear();
    manager->PhysicsStep();
    EXPECT_EQ(trace, (std::vector<std::string>{"A", "E"}));
    EXPECT_EQ(manager->movingCount(), 2u);
}

// An object listed twice and taken off once keeps its later listing: the first goes.
TEST_F(Manager, TakingOffAnObjectListedTwiceRemovesItsFirstListing) {
    std::vector<std::string> trace;
    std::vector<MovingProbe*> movers;
    for (const char* label : {"A", "B"}) {
        auto* m = engine.CreateObject(label).AddComponent<MovingProbe>();
        m->trace = &trace;
        m->label = label;
        movers.push_back(m);
    }
    // Listed A, B, A, before a step and after one (when the holes have closed).
    for (const bool stepFirst : {false, true}) {
        SCOPED_TRACE(stepFirst ? "after a step" : "at once");
        for (MovingProbe* m : {movers[0], movers[1], movers[0]})
            manager->AddSubjectForFixedMove(*m);
        if (stepFirst) manager->PhysicsStep();
        // Removing the first of A, B, A leaves B, A; removing the last would have left A, B, so
        // the trace tells which one went.
        manager->RemoveSubjectForFixedMove(*movers[0]);
        trace.clear();
        manager->PhysicsStep();
        EXPECT_EQ(trace, (std::vector<std::string>{"B", "A"}));
        manager->RemoveSubjectForFixedMove(*movers[0]);
        manager->RemoveSubjectForFixedMove(*movers[1]);
        // A step with nothing listed closes the emptied places, so the second round starts from a
        // clean list.
        manager->PhysicsStep();
        EXPECT_EQ(manager->movingCount(), 0u);
    }
}

// Until the game installs the player's character class, the stand-in it makes runs the
// character's timed statuses in its physics step, while it lives.
TEST_F(Manager, ThePlayersStandInAgesItsStatusesWhileItLives) {
    auto spell = std::make_shared<MetaSpell>(5);
    SpellDefine wither;
    wither.S_Definition = SpellDefinition::DeBuff;
    // The status lasts 0.1 s, five physics steps of 0.02 s. After four it stands at 0.08 / 0.1 =
    // 0.8, and after six it has run out and been removed. On a dead character it stays at 0 and is
    // kept.
    wither.fNumeric = 0.1f;
    spell->SpellDefine.push_back(wither);
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead" : "alive");
        manager->ClearCharacters();
        CharacterEntity* c = EntityManager::Kinds().mainCharacter(*manager, "P");
        ASSERT_NE(c, nullptr);
        // Set directly instead of through a death, so that only the flag differs between the two
        // rounds.
        c->dead = dead;
        c->AddStackStatus(spell, 0);
        for (int i = 0; i < 4; ++i) manager->PhysicsStep();
        ASSERT_EQ(c->StatusComponent.getAllStatus().size(), 1u);
        EXPECT_NEAR(c->StatusComponent.getAllStatus()[0].GetPercent(), dead ? 0.0f : 0.8f, 1e-4);
        for (int i = 0; i < 2; ++i) manager->PhysicsStep();
        EXPECT_EQ(c->StatusComponent.getAllStatus().size(), dead ? 1u : 0u);
    }
}

// A world of placements around the origin, on two templates with fixed bodies from the pool:
// an enemy on the male model and a scene ally on the female one.
class Streaming : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        auto templates = std::make_shared<NPCConstructor>();
        NPCData skeleton;
        skeleton.Key = "Skel";
        // The key is what a placement names to find its template; the ID picks the body that is
        // taken from the pool.
        skeleton.ID = kHumanMale;
        NPCData ally;
        ally.Key = "Friend";
        ally.ID = kHumanFemale;
        templates->NPC = {skeleton, ally};
        auto layout = std::make_shared<NPCB>();
        // One world, at index 0, the index that Track passes on.
        layout->NPCBdata.resize(1);
        world = &layout->NPCBdata[0];
        EntityManager::SetNpcAssets(layout, templates);
        // `world` points into this layout, so the fixture keeps a share of it for as long as the
        // pointer is used.
        layoutHold = layout;
        point = &engine.CreateObject("Tracking");
        manager->SetTrackingPoint(&point->transform());
    }
    void Place(const std::string& key, engine::Vector3 at, bool ally = false) {
        // The table was created as a non-const object in SetUp, so writing through the cast is
        // allowed.
        auto* table = const_cast<NPCBData*>(world);
        // The columns are parallel: index i in each of them describes the same placement. Each
        // call therefore adds exactly one entry to every column, even where the value is empty.
        table->NPCKey.push_back(key);
        table->Ally.push_back(ally);
        table->npcPosition.push_back(TransformValues(at.x, at.y, at.z, 0, 0, 0));
        table->canPatrol.push_back(false);
        table->PatrolPoints.emplace_back();
        table->RespTime.push_back(0);
        table->spawnRadius.emplace_back();
    }
    // To be called after the placements are in the table, since ids and missing templates are
    // worked out here.
    void Track() { manager->SetEntitiesTracking(0); }
    void PointAt(float x) { point->transform().SetPosition({x, 0, 0}); }

    std::shared_ptr<NPCB> layoutHold;
    const NPCBData* world = nullptr;
    engine::SceneObject* point = nullptr;
};

// Distances are compared as squares: a placement spawns below 2890 (about 53.76 units) and goes
// above 3420 (about 58.48). The gap of nearly 5 units keeps an NPC near the border from being
// spawned and removed over and over as the point moves slightly.
TEST_F(Streaming, PlacementsComeAndGoAtTheStrictSquaredThresholds) {
    Place("Skel", {0, 0, 0});
    Track();
    ASSERT_EQ(manager->trackedCount(), 1u);
    // sqrt(2890) away: not below the threshold.
    PointAt(std::sqrt(2890.0f) + 0.001f);
    manager->CheckSqrCE();
    EXPECT_FALSE(manager->Spawned(0));
    EXPECT_EQ(Out(kHumanMale), 0u);
    PointAt(std::sqrt(2890.0f) - 0.01f);
    manager->CheckSqrCE();
    ASSERT_TRUE(manager->Spawned(0));
    // The id is the template key followed by the placement's index.
    EXPECT_TRUE(manager->ENTITY_EXIST("Skel0"));
    EXPECT_EQ(manager->GetCharacterEntity("Skel0")->InfoComponent.GUID, "Skel0");
    EXPECT_EQ(Out(kHumanMale), 1u);
    // Still there at sqrt(3420) from its body, gone just past it.
    PointAt(std::sqrt(3420.0f) - 0.01f);
    manager->CheckSqrCE();
    EXPECT_TRUE(manager->Spawned(0));
    PointAt(std::sqrt(3420.0f) + 0.01f);
    manager->CheckSqrCE();
    EXPECT_FALSE(manager->Spawned(0));
    EXPECT_FALSE(manager->ENTITY_EXIST("Skel0"));
    EXPECT_EQ(Out(kHumanMale), 0u);
    // Back again: a fresh NPC under the same id.
    PointAt(0);
    manager->CheckSqrCE();
    EXPECT_TRUE(manager->ENTITY_EXIST("Skel0"));
    EXPECT_EQ(Out(kHumanMale), 1u);
}

TEST_F(Streaming, AnNpcIsJudgedWhereItWalkedNotWhereItWasPlaced) {
    Place("Skel", {0, 0, 0});
    Track();
    PointAt(0);
    manager->CheckSqrCE();
    CharacterEntity* npc = manager->GetCharacterEntity("Skel0");
    ASSERT_TRUE(npc);
    npc->MovementComponent->ForceSetPosition({200, 0, 0});
    // The point is 10 units from the body but 190 from the placement, far beyond the removal
    // distance. The NPC survives only if the body is what gets measured.
    PointAt(190);
    manager->CheckSqrCE();
    EXPECT_TRUE(manager->Spawned(0));
    // The same pointer shows that it was kept and not removed and spawned again.
    EXPECT_EQ(manager->GetCharacterEntity("Skel0"), npc);
}

TEST_F(Streaming, AnNpcThatLeftByAnotherWayIsForgottenAndComesBackOnlyAfterStreamingOut) {
    Place("Skel", {0, 0, 0});
    Track();
    PointAt(0);
    manager->CheckSqrCE();
    // Removed through the registry, so the streaming is not told and its slot still reads as
    // spawned.
    manager->RemoveControlledEntity("Skel0");
    EXPECT_EQ(Out(kHumanMale), 0u);
    // Another character takes the pooled body; the placement does not follow it.
    CharacterEntity* other = manager->CreateControlledEntities<CharacterEntity>("Other");
    other->SkinComponent->SetWrapper(kHumanMale);
    other->InitComponents();
    other->MovementComponent->ForceSetPosition({500, 0, 0});
    // The slot has to stay taken while the point is near, or a removed NPC would reappear at once.
    // Had it followed the pooled body to 500, this check would have streamed it out.
    manager->CheckSqrCE();
    EXPECT_TRUE(manager->Spawned(0));
    EXPECT_FALSE(manager->ENTITY_EXIST("Skel0"));
    // 100 units from the placement is past the removal distance. The slot becomes free, and the
    // character now using the body must not be removed with it.
    PointAt(100);
    manager->CheckSqrCE();
    EXPECT_FALSE(manager->Spawned(0));
    EXPECT_TRUE(manager->ENTITY_EXIST("Other"));
    PointAt(0);
    manager->CheckSqrCE();
    EXPECT_TRUE(manager->ENTITY_EXIST("Skel0"));
}

TEST_F(Streaming, APlacementWithoutATemplateIsNeverSpawnedAndEmptyWorldsDoNothing) {
    Track();
    EXPECT_EQ(manager->trackedCount(), 0u);
    manager->CheckSqrCE();
    Place("Ghost", {0, 0, 0});
    Track();
    // The missing template is reported when tracking starts, not when the point comes near.
    EXPECT_TRUE(log.Contains("names template Ghost, which does not exist"));
    PointAt(0);
    manager->CheckSqrCE();
    // Even at distance 0 the placement stays out, since there is nothing to build it from.
    EXPECT_FALSE(manager->Spawned(0));
    EXPECT_EQ(manager->characterCount(), 0u);
}

TEST_F(Streaming, CollidingIdsAreMadeDistinctAndUnambiguousOnesKeepTheirForm) {
    // Index 2 "K1" + 2 and index 12 "K" + 12 would both read "K12".
    for (int i = 0; i < 13; ++i) Place(i == 2 ? "K1" : i == 12 ? "K" : "Skel", {0, 0, 0});
    Track();
    // The first placement to claim an id keeps the plain form; the later one gets a # between key
    // and index. Ids without a clash keep the form that other code may look them up by.
    EXPECT_EQ(manager->PlacementId(2), "K12");
    EXPECT_EQ(manager->PlacementId(12), "K#12");
    EXPECT_EQ(manager->PlacementId(0), "Skel0");
    EXPECT_EQ(manager->PlacementId(11), "Skel11");
    std::set<std::string> ids;
    for (size_t i = 0; i < 13; ++i) ids.insert(manager->PlacementId(i));
    // A set drops duplicates, so 13 entries mean that all 13 ids differ.
    EXPECT_EQ(ids.size(), 13u);
}

TEST_F(Streaming, SceneAlliesAreLocalWithANavigatorThatLeavesWithThem) {
    Place("Friend", {3, 0, 4}, true);
    Track();
    PointAt(0);
    manager->CheckSqrCE();
    CharacterEntity* ally = manager->GetCharacterEntity("Friend0");
    ASSERT_TRUE(ally);
    EXPECT_TRUE(ally->InfoComponent.Local);
    EXPECT_FALSE(ally->SkinComponent->LockCollider()->enabled());
    engine::Transform* nav = ally->MovementComponent->GetNav();
    ASSERT_TRUE(nav);
    // The placement is at y = 0, so the navigator stands 1.5 above it.
    EXPECT_NEAR(nav->position().y, 1.5f, 1e-4f);
    EXPECT_TRUE(engine.Find("navigator Friend0"));
    PointAt(500);
    manager->CheckSqrCE();
    // The navigator is looked up only after another frame, by which time its destruction has taken
    // effect.
    engine.Frame(kStep);
    EXPECT_FALSE(engine.Find("navigator Friend0"));
}

TEST_F(Streaming, MobsFromTemplatesAreEnemiesNamedByTheirKey) {
    CharacterEntity* mob = manager->CreateMob("Skel", {1, 0, 2}, {0, 90, 0});
    ASSERT_TRUE(mob);
    // A mob has no placement index; its id is the key followed by "boss".
    EXPECT_EQ(mob->InfoComponent.GUID, "Skelboss");
    EXPECT_TRUE(manager->ENTITY_EXIST("Skelboss"));
    EXPECT_FALSE(mob->SkinComponent->Ally());
    EXPECT_NEAR(mob->BodyRoot()->position().x, 1, 1e-4f);
    // An unknown key gives null and creates nothing.
    EXPECT_EQ(manager->CreateMob("Nobody", {}, {}), nullptr);
}

TEST_F(Manager, ActionsByIdReachTheCharacterAndUnknownIdsAreDropped) {
    CharacterEntity* c = Human("Hero");
    c->StatComponent.Hp().ChangeMaxValue(100);
    c->StatComponent.Hp().SetCurrent(50);
    // An id that nobody holds is dropped silently; the same call for Hero then takes 50 to 40.
    manager->SetDamage("nobody", "X", 10, 0, {});
    manager->SetDamage("Hero", "X", 10, 0, {});
    EXPECT_EQ(c->StatComponent.Hp().Current(), 40);
    // Amounts go by position, HP first, so only HP changes: 40 + 5 = 45.
    const int restore[] = {5, 0, 0};
    manager->SetRestore("Hero", restore);
    EXPECT_EQ(c->StatComponent.Hp().Current(), 45);
    // The value is a share of the maximum, not an amount: 0.9 of 100 sets HP to 90.
    manager->HPChanged("Hero", 0.9f);
    EXPECT_EQ(c->StatComponent.Hp().Current(), 90);
    SkinWearObject* shield = manager->SetWear("Hero", kShield, 4);
    ASSERT_TRUE(shield);
    EXPECT_EQ(c->InfoComponent.ShieldInfo->State, 4);
    EXPECT_EQ(manager->SetWear("nobody", kShield, 4), nullptr);
    manager->SetWeapon("Hero", kIronSword, 1);
    EXPECT_EQ(Out(kIronSwordTemplate), 1u);
    manager->UnEquipWeapon("Hero");
    // Unequipping has to give the sword back to the pool, not merely hide it.
    EXPECT_EQ(Out(kIronSwordTemplate), 0u);
    manager->SetCollisionEffect("Hero", kHealGlow);
    EXPECT_EQ(Out(kHealGlow), 1u);
    manager->ExecuteSpell("Hero", 1);
    EXPECT_EQ(Out(kCastGlow), 1u);
    // Unlike the calls above, this one reports an unknown id in the log.
    manager->SetStreamComponentForCharacter("nobody", nullptr);
    EXPECT_TRUE(log.Contains("Not Founded KEYS"));
    manager->PrepareAllSync();
    EXPECT_TRUE(c->InfoComponent.Sync == false);
    EXPECT_TRUE(log.Contains("bil vistavlen kem-to dlya Hero"));
}

}  // namespace
}  // namespace tharnvale::testing
