/*
 * Exercises the object pool and the record lookups that sit on the same system component. Pop
 * hands out a resting object of the given id or builds one from its template, and ReturnToPool
 * disables an object, parks it under the system and queues it by its own ID. Resting objects leave
 * in the order they came back. Lookups return nothing for ids they do not hold. The system has to
 * be given its data through Init before it can find anything.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "build_paths.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/data/pool/entity_objects_system.h"

namespace tharnvale {

// Counts the pool's calls, to see how often a returned object is disabled.
class CountingEntity : public SubjectEntity {
public:
    int disables = 0;
    // Counts first and then runs the base behaviour, so the pool sees an entity that works like
    // the others.
    void Disable() override {
        ++disables;
        SubjectEntity::Disable();
    }
};
ENGINE_COMPONENT(CountingEntity);

namespace {

engine::EngineOptions TestAssets() {
    engine::EngineOptions options;
    options.assetsDir = THARNVALE_TEST_DATA;
    return options;
}

// A template's id is its position, so 13 entries make ids 0 to 12 valid. Only 3, 5, 7 and 12 give
// usable objects; the filler name has a template without a SubjectEntity, and id 2 names a
// template that does not exist.
std::shared_ptr<const SubjectEntityStorage> Templates() {
    auto storage = std::make_shared<SubjectEntityStorage>();
    storage->ObjectPathes.assign(13, "PoolNoEntity");
    storage->ObjectPathes[2] = "NoSuchTemplate";
    storage->ObjectPathes[3] = "PoolThree";
    storage->ObjectPathes[5] = "PoolCounting";
    // A template whose own ID disagrees with its position: its objects rest under 12.
    storage->ObjectPathes[7] = "PoolMislabelled";
    storage->ObjectPathes[12] = "PoolTwelve";
    return storage;
}

class Pool : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests provoke warnings and errors on purpose. Printing is switched off for them
        // and TearDown switches it back on, because the setting is shared by the whole process;
        // the capture below still records the messages.
        engine::Log::SetStderr(false);
        GameData data;
        data.SubjectEntityStorage = Templates();
        system = engine.CreateObject("EntityObjectsSystem").AddComponent<EntityObjectsSystem>();
        system->Init(data);
    }
    void TearDown() override { engine::Log::SetStderr(true); }

    // Uses EXPECT_NE because the ASSERT macros cannot be used in a function that returns a value.
    // A null is reported but still returned to the caller. Nothing here checks that the object is
    // new: that holds as long as none rests under the id.
    SubjectEntity* PopNew(int id) {
        SubjectEntity* e = system->Pop(id);
        EXPECT_NE(e, nullptr);
        return e;
    }

    // The member shares its name with the namespace, yet engine::LogCapture below still compiles,
    // because a name in front of :: is looked up only among namespaces and types.
    engine::Engine engine{TestAssets()};
    EntityObjectsSystem* system = nullptr;
    engine::LogCapture log;
};

TEST_F(Pool, HandsOutRestingObjectsFirstInFirstOut) {
    SubjectEntity* a = PopNew(3);
    SubjectEntity* b = PopNew(3);
    SubjectEntity* c = PopNew(3);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    system->ReturnToPool(a);
    // Returned as a, c, b, which differs from the order of creation, so the pops below prove that
    // the order of return decides.
    system->ReturnToPool(c);
    system->ReturnToPool(b);
    EXPECT_EQ(system->Pop(3), a);
    EXPECT_EQ(system->Pop(3), c);
    EXPECT_EQ(system->Pop(3), b);
    SubjectEntity* fresh = system->Pop(3);
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    EXPECT_NE(fresh, c);
}

// Template 7 carries the ID 12. Its objects therefore rest under 12, a further Pop(7) finds no
// resting object and builds another, and Pop(12) hands out an object that template 7 made.
TEST_F(Pool, QueuesAnObjectUnderItsOwnId) {
    SubjectEntity* popped = PopNew(7);
    ASSERT_EQ(popped->ID, 12);
    system->ReturnToPool(popped);
    EXPECT_EQ(system->poolManager()->RestingCount(12), 1u);
    EXPECT_EQ(system->poolManager()->RestingCount(7), 0u);
    SubjectEntity* other = PopNew(7);
    EXPECT_NE(other, popped);
    EXPECT_EQ(system->Pop(12), popped);
}

// A newly built object arrives active, a reused one arrives inactive. Both have no parent, but
// only the reused one needs Enable before it shows up in play.
TEST_F(Pool, APoppedObjectComesBackInactiveAndDetached) {
    SubjectEntity* e = PopNew(3);
    EXPECT_TRUE(e->gameObject().activeSelf());
    EXPECT_EQ(e->transform().parent(), nullptr);

    engine::SceneObject& hand = engine.CreateObject("Hand");
    e->transform().SetParent(&hand.transform());
    system->ReturnToPool(e);
    EXPECT_FALSE(e->gameObject().activeSelf());
    EXPECT_EQ(e->transform().parent(), &system->transform());

    EXPECT_EQ(system->Pop(3), e);
    EXPECT_FALSE(e->gameObject().activeSelf());
    EXPECT_EQ(e->transform().parent(), nullptr);
    e->Enable();
    EXPECT_TRUE(e->gameObject().activeInHierarchy());
}

TEST_F(Pool, DisablesAReturnedObjectTwiceAndOnlyOnce) {
    // The cast succeeds only if the template really built the counting type, which the rest of the
    // test depends on.
    auto* e = dynamic_cast<CountingEntity*>(PopNew(5));
    ASSERT_NE(e, nullptr);
    system->ReturnToPool(e);
    // One return reaches Disable twice, and this count fixes that behaviour for overrides that
    // have side effects.
    EXPECT_EQ(e->disables, 2);
    // A second return neither disables again nor queues the object a second time.
    system->ReturnToPool(e);
    EXPECT_EQ(e->disables, 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "returned twice"));
    EXPECT_EQ(system->poolManager()->RestingCount(5), 1u);
    // The queue held the object once, so the following pop must build a different one. A double
    // entry would give the same object to two users.
    EXPECT_EQ(system->Pop(5), e);
    EXPECT_NE(system->Pop(5), e);
}

TEST_F(Pool, ADestroyedRestingObjectIsReplacedByANewOne) {
    SubjectEntity* first = PopNew(3);
    SubjectEntity* second = PopNew(3);
    system->ReturnToPool(first);
    system->ReturnToPool(second);
    // Destroyed at once and not at the end of a frame, so the queue already holds a dead entry
    // when Pop runs.
    engine.DestroyImmediate(&first->gameObject());
    // The destroyed head of the queue counts as no object: a new one is made, and the next
    // resting object waits for the following pop.
    SubjectEntity* made = system->Pop(3);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, second);
    // Being active marks it as newly built, since reused objects come out inactive.
    EXPECT_TRUE(made->gameObject().activeSelf());
    EXPECT_EQ(system->Pop(3), second);
}

TEST_F(Pool, ClearingDestroysOnlyTheRestingObjects) {
    // Ref tests false once its object is destroyed, which a raw pointer could not tell.
    engine::Ref<SubjectEntity> resting = PopNew(3);
    engine::Ref<SubjectEntity> inUse = PopNew(12);
    system->ReturnToPool(resting.get());
    system->ClearPool();
    // A frame runs before the checks, so ClearPool is free to leave the actual destruction to the
    // engine.
    engine.Frame(0.02f);
    EXPECT_FALSE(resting);
    EXPECT_TRUE(inUse);
    EXPECT_EQ(system->poolManager()->RestingCount(3), 0u);
    EXPECT_NE(system->Pop(3), nullptr);
}

TEST_F(Pool, UnknownTemplatesGiveNothing) {
    // The object count is compared later because a failed Pop must leave nothing behind, not even
    // an object built from the template that turned out to have no entity.
    const size_t objects = engine.ObjectCount();
    // The ids -1, 13 and 99 lie outside 0 to 12, 2 names a missing template and 0 one without an
    // entity.
    for (int id : {-1, 13, 99, 2, 0}) EXPECT_EQ(system->Pop(id), nullptr) << id;
    engine.Frame(0.02f);
    EXPECT_EQ(engine.ObjectCount(), objects);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no object template with id 13"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'PoolNoEntity' has no SubjectEntity"));
    system->ReturnToPool(nullptr);

    // This system never received Init. It has to answer with null and an empty item list rather
    // than dereference storages it does not have.
    EntityObjectsSystem* bare = engine.CreateObject("Bare").AddComponent<EntityObjectsSystem>();
    EXPECT_EQ(bare->Pop(3), nullptr);
    EXPECT_EQ(bare->GetMetaItem(1), nullptr);
    EXPECT_TRUE(bare->Items().Items.empty());
}

// AskItem is for reading a template's values. It gives the same inactive object on each call, and
// that object never enters the queue: the pops around it get a separate instance.
TEST_F(Pool, AskItemGivesTheTemplateItselfNeverAnInstanceInPlay) {
    SubjectEntity* asked = system->AskItem(12);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->ID, 12);
    EXPECT_FALSE(asked->gameObject().activeInHierarchy());
    EXPECT_EQ(system->AskItem(12), asked);
    SubjectEntity* popped = PopNew(12);
    EXPECT_NE(popped, asked);
    system->ReturnToPool(popped);
    EXPECT_EQ(system->Pop(12), popped);
    EXPECT_EQ(system->AskItem(99), nullptr);
}

// Builds small storages whose contents make the lookup rules visible: a duplicate item id, and
// records of mixed gender and slot.
class LookUps : public ::testing::Test {
protected:
    void SetUp() override {
        auto items = std::make_shared<MetaItemStorage>();
        auto first = std::make_shared<MetaItemObject>(31115);
        first->Name = "first";
        auto second = std::make_shared<MetaItemObject>(31115);
        second->Name = "second";
        // Two definitions share the id 31115 and neither sits at that position, so the lookup has
        // to search by id and the earlier entry wins.
        items->Items = {std::make_shared<MetaItemObject>(5), first, second};
        auto spells = std::make_shared<SpellsStorage>();
        spells->Spells = {MetaSpell(0), MetaSpell(1)};
        auto hairs = std::make_shared<HairStorage>();
        for (int gender : {1, 0, 1, 0, 1}) {
            MetaHair h;
            // The size before the push equals the position the record is about to take, so IDs and
            // positions agree.
            h.ID = static_cast<int>(hairs->Hairs.size());
            h.Gender = gender;
            hairs->Hairs.push_back(h);
        }
        auto specials = std::make_shared<SpecialStorage>();
        // These become IDs 0 to 4. Gender 0 with slot 0 occurs at 0 and 3, with a different slot
        // at 2 in between.
        for (auto [gender, slot] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1},
                                    std::pair{0, 0}, std::pair{1, 1}}) {
            MetaSpecialObject s;
            s.ID = static_cast<int>(specials->SpecialObjects.size());
            s.Gender = gender;
            s.Slot = slot;
            specials->SpecialObjects.push_back(s);
        }
        // The storages are kept in a fixture member so that a test can release them and call Init
        // again.
        data.MetaItemStorage = items;
        data.SpellsStorage = spells;
        data.HairStorage = hairs;
        data.SpecialStorage = specials;
        system = engine.CreateObject("EOS").AddComponent<EntityObjectsSystem>();
        system->Init(data);
    }

    engine::Engine engine{TestAssets()};
    GameData data;
    EntityObjectsSystem* system = nullptr;
};

TEST_F(LookUps, FindRecordsOrNothing) {
    ASSERT_NE(system->GetMetaItem(31115), nullptr);
    EXPECT_EQ(system->GetMetaItem(31115)->Name, "first");
    EXPECT_EQ(system->GetMetaItem(6), nullptr);
    EXPECT_EQ(system->GetMetaItem(0), nullptr);

    ASSERT_NE(system->GetMetaSpell(1), nullptr);
    EXPECT_EQ(system->GetMetaSpell(1)->MetaID, 1);
    // With two spells the valid ids are 0 and 1; 2 is the first one past the end.
    for (int id : {-1, 2, 1000}) EXPECT_EQ(system->GetMetaSpell(id), nullptr) << id;
    for (int id : {-1, 5, 1000}) EXPECT_EQ(system->GetMetaSpecialObject(id), nullptr) << id;
    EXPECT_EQ(system->GetMetaHair(4)->ID, 4);
    EXPECT_EQ(system->GetMetaHair(5), nullptr);
    EXPECT_EQ(system->GetMetaHair(-1), nullptr);
}

TEST_F(LookUps, GenderListsKeepStorageOrder) {
    std::vector<int> ids;
    for (const MetaHair& h : system->GetGenderMetaHairs(1)) ids.push_back(h.ID);
    EXPECT_EQ(ids, (std::vector<int>{0, 2, 4}));
    ids.clear();
    for (const MetaSpecialObject& s : system->GetGenderMetaSpecialObjects(0, 0))
        ids.push_back(s.ID);
    // ID 2 has the right gender but slot 1, so both conditions must hold for a record to be
    // listed.
    EXPECT_EQ(ids, (std::vector<int>{0, 3}));
    EXPECT_TRUE(system->GetGenderMetaSpecialObjects(1, 2).empty());
}

TEST_F(LookUps, ARecordOutlivesTheStorageHandle) {
    auto spell = system->GetMetaSpell(0);
    // Clearing the fixture's data and running Init with the empty set drops both holders of the
    // storages. The record fetched before must stay readable, while a new lookup finds nothing.
    data = GameData{};
    system->Init(data);
    EXPECT_EQ(spell->MetaID, 0);
    EXPECT_EQ(system->GetMetaSpell(0), nullptr);
}

}  // namespace
}  // namespace tharnvale
