/*
 * Builds a known item table, player state and current character for the operator tests, and
 * answers database calls from a separate thread. The operations keep their state in statics, so
 * the fixture constructor clears those before it installs its own link and UID source, and the
 * destructor clears them while the members they refer to are still alive. StoreCharacter then puts
 * one character both in the local profile and in the live state. WorkerOnline queues its answers
 * as jobs that one worker runs in order, so a test calls Flush before it looks at the results.
 */
#include "operator_fixture.h"

#include <cstdio>

#include "game/data/strings/item_string.h"

namespace tharnvale::testing {

namespace {

std::shared_ptr<MetaItemObject> Weapon(std::uint32_t id, int attack, bool mark,
                                       EnchantType type = EnchantType::PhysicalWeapon) {
    auto item = std::make_shared<MetaItemObject>(id);
    item->MetaItemArchType = MetaItemArchType::Weapon;
    item->EnchantType = type;
    item->CustomBaseStats = {attack, attack / 2};
    item->CustomMark = mark;
    item->PrefabIds = {12};
    item->Price = 120;
    return item;
}

// The first prefab id is what RecordingLink maps to a body slot: 19 gives slot 0, 23 slot 2 and 29
// slot 5. Cursed uses 90, which that map lacks, and its item id is missing from wearSlots too, so
// the link answers nullopt for it.
std::shared_ptr<MetaItemObject> Wear(std::uint32_t id, int defence, int prefab, EnchantType type) {
    auto item = std::make_shared<MetaWearObject>(id);
    item->MetaItemArchType = MetaItemArchType::Armor;
    item->EnchantType = type;
    item->CustomBaseStats = {defence, 0};
    // One characteristic bonus, so the cleared characteristics have something to take out.
    item->CustomBonusEffects = {3};
    item->CustomBonusEffectValue = {1};
    item->PrefabIds = {prefab, prefab + 1};
    item->Price = 90;
    return item;
}

std::shared_ptr<MetaItemObject> Jewel(std::uint32_t id, int defence) {
    auto item = std::make_shared<MetaJewerlyObject>(id);
    item->MetaItemArchType = MetaItemArchType::Jewerly;
    item->EnchantType = EnchantType::Jewerly;
    item->CustomBaseStats = {defence, 0};
    item->Price = 200;
    return item;
}

std::shared_ptr<MetaItemObject> Goods(std::uint32_t id, int price, bool stackable) {
    auto item = std::make_shared<MetaConsumablesObject>(id);
    item->MetaItemArchType = MetaItemArchType::Etc;
    item->Price = price;
    item->StackableInInventory = stackable;
    return item;
}

// Level L needs 100 * L to leave; exactly the 79 levels below the cap.
const std::vector<std::uint32_t>& ExpTable() {
    static const std::vector<std::uint32_t> table = [] {
        std::vector<std::uint32_t> t;
        for (std::uint32_t level = 1; level <= 79; ++level) t.push_back(100 * level);
        return t;
    }();
    return table;
}

}  // namespace

GameData FixtureData() {
    GameData data;
    auto items = std::make_shared<MetaItemStorage>();
    items->Items = {Weapon(Item::MarkedSword, 20, true),
                    Weapon(Item::Claymore, 40, false),
                    Weapon(Item::Staff, 10, true, EnchantType::MagicWeapon),
                    Wear(Item::Hauberk, 100, 19, EnchantType::HeavyArmor),
                    Wear(Item::Helm, 10, 23, EnchantType::HeavyArmor),
                    Wear(Item::Shield, 1000, 29, EnchantType::Shield),
                    Wear(Item::Cursed, 7, 90, EnchantType::HeavyArmor),
                    Jewel(Item::Necklace, 10000),
                    Jewel(Item::Ring, 100000),
                    Goods(Item::Herb, 15, true),
                    Goods(Item::Arrows, 1, true),
                    Goods(Item::Metal, 5, true),
                    Goods(Item::Badge, 7, false)};
    data.MetaItemStorage = items;

    auto balance = std::make_shared<CharacterBalanceStorage>();
    ClassInfo knight;
    knight.NameOfClass = "Knight";
    knight.MetaItemIds = {Item::MarkedSword, Item::Shield, Item::Hauberk, Item::Ring};
    knight.previewMetaIds = {Item::MarkedSword, Item::Hauberk};
    // Read position by position with the counts below, this is 5 Herb, 3 Metal and 2 more Herb, so
    // the same id occurs twice.
    knight.InvMetaItemsIds = {Item::Herb, Item::Metal, Item::Herb};
    knight.C_InvMetaItemsIds = {5, 3, 2};
    knight.CharCharacteristics = CharCharacteristics(1, {10, 11, 12, 13, 14, 15, 16, 17});
    knight.LearnedSpells = {2, 4, 9};
    balance->ClassInfo = {knight};
    data.CharacterBalance = balance;

    auto places = std::make_shared<SceneLocationData>();
    auto point = [](int world, int key, const char* name) {
        TeleportPointData p;
        p.world = world;
        p.key = key;
        p.Name = name;
        return p;
    };
    // The keys are out of order and one is negative: world 0 has 3, 1 and, after the point of
    // world 1, -1. Code that relies on list order instead of comparing world and key gives a
    // different result here.
    places->TeleportPointData = {point(0, 3, "Ashen road"), point(0, 1, "Burnt grove"),
                                 point(1, 10, "Refuge"), point(0, -1, "Arrival")};
    data.SceneLocationData = places;
    return data;
}

void ResetPlayerState() {
    using Op = PlayerEntityOperator;
    Op::tempCharsInfo.clear();
    Op::lastSelectedClass = 0;
    for (auto* e : {&Op::CurrentWeaponChanged, &Op::GoldChanged, &Op::InventoryChanged,
                    &Op::SpellsAdded, &Op::SpellsAttuned, &Op::LevelChanged, &Op::ExpChanged})
        e->Clear();
    Op::GoldChangedVal.Clear();
    Op::getCExp.clear();
    Op::percentExp = 0;
    Op::Progress = 1;
    Op::lstCheckPoint = 999;
    Op::weKnowCP.clear();
    Op::weKnowBossProgress.clear();
    Op::activeScene = 0;
    Op::FirstPlay = true;
    Op::hotodo = {};
    Op::checkSum = 0;
    Op::CurrentHealthPercent = 0;
    Op::shieldStatAdded = false;
    Op::RandomValue = nullptr;
    // The fixture's UID lambda captures the fixture itself, so it must not stay installed once the
    // fixture is gone.
    Op::NewItemUID = nullptr;
    PlayerSaveHandler::OFFLINE = true;
    PlayerEntity::CurrentCharacter = CharInfo();
    PlayerEntity::CharacterCalcr = CharacterCalculator();
    IPlayerSaveOnline::SetCurrent(nullptr);
    PlayerCharacterLink::Install(nullptr);
}

namespace {
TestApplication* gApplication = nullptr;
}

OperatorTest::OperatorTest() {
    engine::Log::SetStderr(false);
    gApplication = &app;
    previousProvider_ = IApplication::SetProvider([]() -> IApplication& { return *gApplication; });
    IApplication::Open(app);
    GameData::SetCurrent(FixtureData());
    CharacterStaticInfo::LvlExp = ExpTable();
    // This must come before the link and the UID source are installed, because it sets both to
    // null.
    ResetPlayerState();
    PlayerCharacterLink::Install(&link);
    PlayerEntityOperator::NewItemUID = [this] {
        char text[9];
        std::snprintf(text, sizeof text, "%08x", 0xa0000000u + static_cast<unsigned>(++uidCounter));
        return std::string(text);
    };
}

OperatorTest::~OperatorTest() {
    ResetPlayerState();
    CharacterStaticInfo::LvlExp = {};
    GameData::SetCurrent(GameData());
    IApplication::Close(app);
    IApplication::SetProvider(previousProvider_);
    engine::Log::SetStderr(true);
}

void OperatorTest::StoreCharacter(const std::string& guid, std::vector<std::string> equiped,
                                  std::vector<std::string> inventory, int gold, std::string look) {
    if (equiped.empty()) equiped.assign(13, "-1");
    CharacterCreation c;
    c.guid = guid;
    c.name = "Ann";
    c.wrapperData = look.empty() ? CharacterWrapperData{}.SerializeData() : look;
    c.equiped = equiped;
    c.inventory = inventory;
    c.characteristics = {10, 11, 12, 13, 14, 15, 16, 17};
    c.level = 1;
    // A failed ASSERT returns from this function only, and the calling test goes on with a half
    // prepared character.
    ASSERT_TRUE(PlayerEntity::LocalData().CreateCharacter(c));
    PlayerEntity::LocalData().SetGold(guid, std::to_string(gold));
    CharInfo& live = PlayerEntity::CurrentCharacter;
    // Starting from an empty CharInfo keeps a second call from adding its items to those of the
    // first, since the inventory below is filled with push_back.
    live = CharInfo();
    live.GUID = guid;
    live.Name = c.name;
    live.SetGold(gold);
    auto equipment = DeserializeEquipment(equiped, PlayerEntityOperator::Items());
    ASSERT_TRUE(equipment);
    live.Equiped = *equipment;
    auto items = DeserializeItemContainers(inventory, PlayerEntityOperator::Items());
    ASSERT_TRUE(items);
    for (auto& i : *items) live.Inventory.push_back(*i);
    Calc().SetCharacteristics(CharCharacteristics(1, c.characteristics));
    PlayerEntityOperator::ReCalculateFullEquiped();
    link.calls.clear();
}

// Only the live inventory gets the item; the profile is not written, so Stored() does not show it
// until an operation saves it.
ItemContainer OperatorTest::Give(std::uint32_t metaId, int state, int count) {
    ItemContainer item = ItemContainer::WithUID(PlayerEntityOperator::FreshUID());
    item.MetaItem = PlayerEntityOperator::Items().GetMetaItem(metaId);
    item.State = state;
    item.Count = count;
    Live().Inventory.push_back(item);
    return item;
}

const CharacterSlot& OperatorTest::Stored() const {
    return PlayerEntity::LocalData().record().CharacterSlots.at(0);
}

// ---- WorkerOnline ----

WorkerOnline::WorkerOnline() {
    worker_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // The wait ends with an empty queue only when stop_ is set. Jobs still queued at that
            // point are run first: with two left, the loop runs both and returns on the third
            // pass.
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the pop. Otherwise Flush could find the queue empty while
            // the job just taken has not run yet.
            busy_ = true;
            // The job runs unlocked because it may call back into this object, and Run would then
            // deadlock on the non-recursive mutex.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    });
}

WorkerOnline::~WorkerOnline() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// Covers jobs that other jobs add as well. It must not be called from a callback on the worker,
// because busy_ stays true until that callback returns. Work that callbacks post to the
// application queue still waits for Drain.
void WorkerOnline::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void WorkerOnline::Run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back([this, job = std::move(job)] {
            // The flag is written without the lock. A test that reads it after Flush sees the
            // write, because the worker takes the mutex again after each job.
            if (std::this_thread::get_id() == mainThread_) answeredOnMain_ = true;
            job();
        });
    }
    wake_.notify_all();
}

void WorkerOnline::Answer(Done done) {
    if (done) Run([done] { done(); });
}

// Getters that answer through here note the same word, so calls shows that a read was made but not
// which one. The job holds copies, as the caller may have returned before it runs.
void WorkerOnline::Text(engine::Action<const std::string&> r, std::string v) {
    Note("read");
    Run([r, v] { r(v); });
}

void WorkerOnline::Number(engine::Action<int> r, int v) {
    Note("read");
    Run([r, v] { r(v); });
}

void WorkerOnline::Dead(const std::string&, int v, Done s) {
    Note("Dead " + std::to_string(v));
    Run([this, s] {
        deadCompletionThread = std::this_thread::get_id();
        s();
    });
}

void WorkerOnline::UploadCharList(engine::Action<const AccountCharacterList&> loaded) {
    Note("UploadCharList");
    Run([loaded] {
        AccountCharacterList list;
        list.wrapperData = {CharacterWrapperData{}.SerializeData()};
        list.names = {"Bo"};
        list.keys = {"guid-bo"};
        list.equiped = {std::vector<std::string>(13, "-1")};
        list.slotsEq = {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}};
        loaded(list);
    });
}

void WorkerOnline::GetExpFp(const std::string&, engine::Action<int, int> r) {
    Note("read");
    Run([r] { r(150, 6); });
}

void WorkerOnline::GetCharacterParams(const std::string&,
                                      engine::Action<int, const std::vector<int>&> r) {
    Note("read");
    Run([r] { r(3, {1, 2, 3, 4, 5, 6, 7, 8}); });
}

void WorkerOnline::GetCharacterData(
    const std::string&, engine::Action<const std::string&, const Texts&, const Texts&> r) {
    Note("read");
    // The item text begins with the id of MarkedSword. Its last part differs from the UIDs the
    // fixture hands out, which count up from a0000001.
    Run([r] { r("look", {"1001_0_1_0a0000aa"}, {"10"}); });
}

void WorkerOnline::CheckCountOfCharacters(engine::Action<int64_t> r) {
    Note("read");
    Run([r] { r(2); });
}

void WorkerOnline::GetPosition(const std::string&, engine::Action<int, const std::string&> r) {
    Note("read");
    Run([r] { r(1, "0_50?-0_50?2_00"); });
}

void WorkerOnline::GetCharacterInventory(const std::string&, engine::Action<const Texts&> r) {
    Note("read");
    Run([r] { r({"31115_0_4_0b0000aa"}); });
}

}  // namespace tharnvale::testing
