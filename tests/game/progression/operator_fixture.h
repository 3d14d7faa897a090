#pragma once
// The player operations over a fresh profile: a small item table, classes, an experience
// table and teleport points set as the game data; a recording character link; an
// application whose queue runs only when the test drains it; and a database fake that answers
// on its own worker thread. Each operator_*_test.cpp opens tharnvale::testing and finds
// OperatorTest, WorkerOnline, Item and Op here.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/online/player_save_online.h"
#include "game/progression/player_character_link.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale::testing {

// The operations under test, as every operator test names them.
using Op = PlayerEntityOperator;

// Item ids of the fixture. Defence bases are powers of ten, so the physical defence shows
// which bonuses are counted.
namespace Item {
inline constexpr std::uint32_t MarkedSword = 1001;  // a shield may go with it
inline constexpr std::uint32_t Claymore = 1002;     // no shield with it
inline constexpr std::uint32_t Staff = 1004;        // magic
inline constexpr std::uint32_t Hauberk = 2001;      // slot 0, defence 100
inline constexpr std::uint32_t Helm = 2003;         // slot 2, defence 10
inline constexpr std::uint32_t Shield = 2006;       // slot 5, defence 1000
inline constexpr std::uint32_t Cursed = 2999;       // wear no body can put on
inline constexpr std::uint32_t Necklace = 3001;     // defence 10000
inline constexpr std::uint32_t Ring = 3003;         // defence 100000
inline constexpr std::uint32_t Herb = 31115;        // stackable, price 15
inline constexpr std::uint32_t Arrows = 4001;       // stackable, price 1
inline constexpr std::uint32_t Metal = 23121;       // stackable, price 5
inline constexpr std::uint32_t Badge = 5001;        // not stackable, price 7 (odd)
}  // namespace Item

inline constexpr int kBaseDefence = 1;

// Every call the operations make of the body and camera, as text.
class RecordingLink final : public IPlayerCharacterLink {
public:
    std::vector<std::string> calls;
    std::map<std::uint32_t, int> wearSlots = {
        {Item::Hauberk, 0}, {Item::Helm, 2}, {Item::Shield, 5}};
    std::map<int, int> templateSlots = {{19, 0}, {23, 2}, {29, 5}};
    std::string look = "look";

    std::optional<int> SetWear(const std::string& id, std::uint32_t metaId, int state) override {
        Note("SetWear " + id + " " + std::to_string(metaId) + " " + std::to_string(state));
        const auto it = wearSlots.find(metaId);
        return it == wearSlots.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void SetWeapon(const std::string&, std::uint32_t metaId, int state) override {
        Note("SetWeapon " + std::to_string(metaId) + " " + std::to_string(state));
    }
    void UnEquipWear(const std::string&, int slot) override {
        Note("UnEquipWear " + std::to_string(slot));
    }
    void UnEquipWeapon(const std::string&) override { Note("UnEquipWeapon"); }
    void SetWearState(const std::string&, int slot, int state) override {
        Note("SetWearState " + std::to_string(slot) + " " + std::to_string(state));
    }
    void ExecuteSpell(const std::string&, int spellId) override {
        Note("ExecuteSpell " + std::to_string(spellId));
    }
    void RemoveControlledEntity(const std::string& id) override { Note("Remove " + id); }
    void CreateControlledEntities(const std::string& id,
                                  const std::optional<CharacterWrapperData>&) override {
        Note("Create " + id);
    }
    void SetShieldInfo(const std::string&, const ItemContainer& shield) override {
        Note("SetShieldInfo " + shield.UID);
    }
    void EnableHelmet(const std::string&, bool enabled) override {
        Note(enabled ? "ShowHelmet" : "HideHelmet");
    }
    std::optional<std::string> SerializeCharacterWrapper(const std::string&) override {
        return look;
    }
    std::optional<int> WearSlotOfTemplate(int prefabId) override {
        const auto it = templateSlots.find(prefabId);
        return it == templateSlots.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void SetPreview(const std::string& id) override { Note("SetPreview " + id); }
    void SetDistance(float distance) override { Note("SetDistance " + std::to_string(distance)); }

    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

private:
    void Note(std::string call) { calls.push_back(std::move(call)); }
};

// The queue runs only in Drain; posting is safe from any thread.
class TestApplication final : public IApplication {
public:
    void DeferredInvoke(engine::Action<> action) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(action));
    }
    void AddNextState(GameStates state, bool) override { states.push_back(state); }
    void RestartCurrentState() override {}

    // Runs what is waiting, and what those actions post, until nothing is left.
    int Drain() {
        int ran = 0;
        while (true) {
            std::deque<engine::Action<>> batch;
            {
                std::lock_guard lock(mutex_);
                batch.swap(queue_);
            }
            if (batch.empty()) return ran;
            for (auto& a : batch) {
                a();
                ++ran;
            }
        }
    }
    // One pass: what is waiting now, not what it posts.
    int DrainOnce() {
        std::deque<engine::Action<>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queue_);
        }
        for (auto& a : batch) a();
        return static_cast<int>(batch.size());
    }
    size_t Waiting() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    std::vector<GameStates> states;

private:
    std::mutex mutex_;
    std::deque<engine::Action<>> queue_;
};

// The game data of the fixture.
GameData FixtureData();
// Resets every static field of the operations and the facade.
void ResetPlayerState();

class OperatorTest : public ::testing::Test {
protected:
    OperatorTest();
    ~OperatorTest() override;

    // A stored offline character with that equipment and inventory, made current.
    void StoreCharacter(const std::string& guid, std::vector<std::string> equiped = {},
                        std::vector<std::string> inventory = {}, int gold = 0,
                        std::string look = {});
    // The live character holds a new item of that id in its inventory; its copy.
    ItemContainer Give(std::uint32_t metaId, int state = 0, int count = 1);
    const CharacterSlot& Stored() const;
    CharacterCalculator& Calc() { return PlayerEntity::CharacterCalcr; }
    CharInfo& Live() { return PlayerEntity::CurrentCharacter; }
    int Defence() const { return PlayerEntity::CharacterCalcr.physDefenceRate - kBaseDefence; }
    // shieldStatAdded equals "shield worn and CanBlockShield".
    static bool ShieldRuleHolds() {
        return PlayerEntityOperator::shieldStatAdded == PlayerEntityOperator::CanBlockShield();
    }

    TempProfile profile;
    engine::Engine engine{profile.Options()};
    TestApplication app;
    RecordingLink link;
    int uidCounter = 0;

private:
    IApplication::Provider previousProvider_;
};

// The database side: every call is noted on the main thread and answered on a worker
// thread, with the canned values below.
class WorkerOnline final : public IPlayerSaveOnline {
public:
    WorkerOnline();
    ~WorkerOnline() override;

    // Waits until the worker has answered everything asked so far.
    void Flush();
    bool AnsweredOnMainThread() const { return answeredOnMain_; }

    std::vector<std::string> calls;
    std::thread::id deadCompletionThread;
    std::string health = "87";

    void SetBosses(const std::string&, const std::string& v) override { Note("SetBosses " + v); }
    void SetKNCP(const std::string&, const std::string& v) override { Note("SetKNCP " + v); }
    void AddSpell(const std::string&, const std::string& v) override { Note("AddSpell " + v); }
    void AttuneSpells(const std::string&, const std::string& v) override {
        Note("AttuneSpells " + v);
    }
    void SetExp(const std::string&, int v) override { Note("SetExp " + std::to_string(v)); }
    void SetGold(const std::string&, int v) override { Note("SetGold " + std::to_string(v)); }
    void SendHealth(const std::string&, int v) override { Note("SendHealth " + std::to_string(v)); }
    void SetLCheckPoint(const std::string&, int v) override {
        Note("SetLCheckPoint " + std::to_string(v));
    }
    void SetProgress(const std::string&, int v) override {
        Note("SetProgress " + std::to_string(v));
    }
    void SetLvl(const std::string&, int v) override { Note("SetLvl " + std::to_string(v)); }
    void SetFp(const std::string&, int v) override { Note("SetFp " + std::to_string(v)); }
    void ChangeCWESlot(const std::string&, int v) override {
        Note("ChangeCWESlot " + std::to_string(v));
    }
    void SendPosition(const std::string&, int scene, const std::string& pos) override {
        Note("SendPosition " + std::to_string(scene) + " " + pos);
    }
    void UploadEquiped(const std::string&, int slot, const std::string& item, Done s) override {
        Note("UploadEquiped " + std::to_string(slot) + " " + item);
        Answer(std::move(s));
    }
    void UploadInventoryItem(const std::string&, const std::string& uid, const std::string&,
                             Done s) override {
        Note("UploadInventoryItem " + uid + (s ? " with completion" : " without completion"));
        Answer(std::move(s));
    }
    void RemoveFromInventorItem(const std::string&, const std::string& uid, Done c) override {
        Note("RemoveFromInventorItem " + uid);
        Answer(std::move(c));
    }
    void UploadCharacteristics(const std::string&, const std::vector<int>&, int fp,
                               Done c) override {
        Note("UploadCharacteristics " + std::to_string(fp));
        Answer(std::move(c));
    }
    void StoreTrade(const std::string&, const TradeChange& change, Done c) override {
        std::string text = "StoreTrade " + std::to_string(change.gold);
        for (const auto& [uid, item] : change.inventoryWrites) text += " +" + item;
        for (const std::string& uid : change.inventoryRemovals) text += " -" + uid;
        if (change.learnedSpells) text += " spells " + *change.learnedSpells;
        Note(text);
        Answer(std::move(c));
    }
    void Dead(const std::string&, int v, Done s) override;
    void CreateCharacter(const std::string& guid, const std::string& name, const std::string&,
                         const Texts&, const Texts&, const std::vector<int>&, int,
                         const std::vector<int>&, Done c) override {
        Note("CreateCharacter " + name + " " + std::to_string(guid.size()));
        Answer(std::move(c));
    }
    void DeleteCharacter(const std::string&, Done c) override {
        Note("DeleteCharacter");
        Answer(std::move(c));
    }
    void UploadCharList(engine::Action<const AccountCharacterList&> loaded) override;
    void GetKNCP(const std::string&, engine::Action<const std::string&> r) override {
        Text(r, "0_3");
    }
    void GetBosses(const std::string&, engine::Action<const std::string&> r) override {
        Text(r, "0_2");
    }
    void GetSpells(const std::string&, engine::Action<const std::string&> r) override {
        Text(r, "4,9");
    }
    void GetAttunedSpells(const std::string&, engine::Action<const std::string&> r) override {
        Text(r, "4,-1,-1,-1,-1,-1");
    }
    void GetCharacterName(const std::string&, engine::Action<const std::string&> r) override {
        Text(r, "Ann");
    }
    void GetExpFp(const std::string&, engine::Action<int, int> r) override;
    void GetCharacterParams(const std::string&,
                            engine::Action<int, const std::vector<int>&> r) override;
    void GetLastCheckPoint(const std::string&, engine::Action<int> r) override { Number(r, 10); }
    void CheckProgress(const std::string&, engine::Action<int> r) override { Number(r, 2); }
    void GetGold(const std::string&, engine::Action<int> r) override { Number(r, 55); }
    void GetCWESlot(const std::string&, engine::Action<int> r) override { Number(r, 11); }
    void GetCharacterData(
        const std::string&,
        engine::Action<const std::string&, const Texts&, const Texts&> r) override;
    void CheckCountOfCharacters(engine::Action<int64_t> r) override;
    void GetHealth(const std::string&, engine::Action<const std::string&> r) override {
        Text(r, health);
    }
    void GetStatusDead(const std::string&, engine::Action<int> r) override { Number(r, 0); }
    void GetPosition(const std::string&, engine::Action<int, const std::string&> r) override;
    void GetCharacterInventory(const std::string&, engine::Action<const Texts&> r) override;
    void SubcribeChangeStat(const std::string& guid, RefreshDefRate) override {
        Note("Subcribe " + guid);
    }
    void UnsubcribeChangeStat(const std::string& guid) override { Note("Unsubcribe " + guid); }

private:
    void Note(std::string call) { calls.push_back(std::move(call)); }
    void Answer(Done done);
    void Text(engine::Action<const std::string&> r, std::string v);
    void Number(engine::Action<int> r, int v);
    void Run(std::function<void()> job);

    std::thread::id mainThread_ = std::this_thread::get_id();
    bool answeredOnMain_ = false;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false, stop_ = false;
    std::thread worker_;
};

}  // namespace tharnvale::testing
