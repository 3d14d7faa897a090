/*
 * Lets a test act out a room while deciding how much deferred work has run. Actions the game posts
 * wait in a locked queue until the test drains it, so a chain in which one action posts the next
 * can be stopped between any two links. A recording character turns the operations called on it
 * into lines of text in call order. The fixture's set-up opens the queue as the application and
 * resets static session state (own id, own side, joined flag, host progress), which the characters
 * and streams made afterwards then share.
 */
#pragma once
// The entity fixture in a room: this player's own character, other players' characters that
// follow their streams, and a queue standing for the application's, which the test drains one
// pass at a time (each pass is the next frame's deferred work).

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "game/base/application.h"
#include "game/characters/net/net_character_entity.h"
#include "game/online/room_service_manager.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_save_handler.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale::testing {

// The main id becomes the current character's GUID in the fixture's set-up, so a character or
// stream made under it counts as this player's own.
inline const std::string kMainId = "0a0a0a0a-0000-4000-8000-000000000001";
inline const std::string kAllyId = "0b0b0b0b-0000-4000-8000-000000000002";
inline const std::string kFoeId = "0c0c0c0c-0000-4000-8000-000000000003";

class QueueApplication final : public IApplication {
public:
    void DeferredInvoke(engine::Action<> action) override {
        // The lock covers just the push; the action runs later, in whichever thread drains.
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(action));
    }
    void AddNextState(GameStates, bool) override {}
    void RestartCurrentState() override {}
    // What is waiting now, not what it posts: one frame's worth.
    int DrainOnce() {
        // The queue is swapped out under the lock and run without it. An action may post another,
        // and std::mutex cannot be locked twice by one thread; the new one lands in the emptied
        // queue and waits for the next pass. With two waiting and the first posting a third, this
        // returns 2 and the third runs on the next call.
        std::deque<engine::Action<>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queue_);
        }
        for (auto& a : batch) a();
        return static_cast<int>(batch.size());
    }
    void DrainAll() {
        // Stops at the first empty pass, so a chain of three actions takes four passes. An action
        // that keeps posting itself would never let this end.
        while (DrainOnce() > 0) {
        }
    }

private:
    std::mutex mutex_;
    std::deque<engine::Action<>> queue_;
};

// A character that writes down the operations the receivers reach.
class RecordingCharacter : public CharacterEntity {
public:
    // Oldest call first. Arguments left out of a line cannot be checked through it.
    std::vector<std::string> calls;
    void Parry() override { calls.push_back("Parry"); }
    void ExecuteRoll(float f, float s) override {
        // std::to_string prints six decimals for a float, so a roll of 1 and 0 reads "Roll
        // 1.000000 0.000000".
        calls.push_back("Roll " + std::to_string(f) + " " + std::to_string(s));
    }
    void ExecuteAttack(int n) override { calls.push_back("Attack " + std::to_string(n)); }
    void CallSpecialSealed(int n) override { calls.push_back("Sealed " + std::to_string(n)); }
    void WallBreak() override { calls.push_back("WallBreak"); }
    void RotateWhenMoving(float a) override { calls.push_back("Rotate " + std::to_string(a)); }
    void ExecuteDeath() override { calls.push_back("Death"); }
    void ExecuteHealing() override { calls.push_back("Healing"); }
    void ExecuteRessurection(bool now) override {
        calls.push_back(now ? "Ressurection now" : "Ressurection");
    }
    void Resed() override { calls.push_back("Resed"); }
    void UnEquipWeapon() override { calls.push_back("UnEquipWeapon"); }
    void UnEquip(int slot) override { calls.push_back("UnEquip " + std::to_string(slot)); }
    SkinWearObject* EquipWear(std::uint32_t id, int state) override {
        calls.push_back("EquipWear " + std::to_string(id) + " " + std::to_string(state));
        // No wear object is made, so the caller gets null after the call is recorded.
        return nullptr;
    }
    void SetWeapon(std::uint32_t id, int state, bool) override {
        calls.push_back("SetWeapon " + std::to_string(id) + " " + std::to_string(state));
    }
    void ExecuteCastSpell(int id, std::shared_ptr<const MetaSpell>) override {
        calls.push_back("Cast " + std::to_string(id));
    }
    void Restore(std::span<const int> v) override {
        // An empty span leaves the bare word "Restore".
        std::string text = "Restore";
        for (int x : v) text += " " + std::to_string(x);
        calls.push_back(text);
    }
    void GettedDamage(const std::string& sender, int damage, int stagger,
                      const engine::Vector3&) override {
        calls.push_back("Damage " + sender + " " + std::to_string(damage) + " " +
                        std::to_string(stagger));
    }
    void AddHateVal(const std::string& sender, int val) override {
        calls.push_back("Hate " + sender + " " + std::to_string(val));
    }
    void ExecuteDisbalanced(float v, bool forward, bool) override {
        // A backward stagger has no suffix, and the last flag is not recorded.
        calls.push_back("Disbalanced " + std::to_string(v) + (forward ? " forward" : ""));
    }
    void AddStackStatus(const std::shared_ptr<const MetaSpell>& spell, int index) override {
        // A null spell is written as -1 instead of being dereferenced.
        calls.push_back("Status " + std::to_string(spell ? spell->MetaID : -1) + " " +
                        std::to_string(index));
    }
    void ManaBurn(int v) override { calls.push_back("ManaBurn " + std::to_string(v)); }
    void DropLockTarget() override { calls.push_back("DropLock"); }
    void LockTarget(engine::Transform* t) override { calls.push_back(t ? "Lock" : "Lock none"); }
    void NET_SetAndApplyHP(int hp, float, const std::vector<std::string>& ids,
                           const std::vector<int>&) override {
        // Records how many ids came, not which ones.
        calls.push_back("SetState " + std::to_string(hp) + " " + std::to_string(ids.size()));
    }
    void TransferResult(bool granted, tharnvale::StreamComponent*) override {
        calls.push_back(granted ? "Transfer granted" : "Transfer refused");
    }
    // Answers from the field below, which a test may set; the question itself leaves no line.
    bool Net_CanHandOver() const override { return canHandOver; }
    void Net_HandedOver(tharnvale::StreamComponent*) override { calls.push_back("HandedOver"); }
    void Net_ClearCustomStr(const std::string& id) override { calls.push_back("Forget " + id); }
    bool canHandOver = false;
    // Calling back() on an empty vector is undefined, so an empty record gives an empty string.
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }
};

class NetTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        IApplication::Open(app);
        PlayerSaveHandler::OFFLINE = true;
        // Replaced whole before the id is set, so nothing from an earlier test's character
        // remains.
        PlayerEntity::CurrentCharacter = CharInfo();
        PlayerEntity::CurrentCharacter.GUID = kMainId;
        RoomServiceManager::Ally = true;
        RoomServiceManager::WeAreJoined = false;
        RoomServiceManager::HostProgress = RoomServiceManager::kUnknownProgress;
    }
    void TearDown() override {
        IApplication::Close(app);
        // These are statics and outlive the fixture, so they are put back for the tests that
        // follow.
        RoomServiceManager::Ally = false;
        PlayerEntity::CurrentCharacter = CharInfo();
        EntityTest::TearDown();
    }

    template <class T>
    T* Make(const std::string& id, const engine::Vector3& at) {
        // Copies the preset, so changing this character's record leaves the shared preset alone.
        auto record = std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
        T* c = manager->CreateControlledEntities<T>(id, record);
        if (!c) return nullptr;
        // The id goes to the character and to its skin's wrapper, which is where a hit looks for
        // the owner.
        c->InfoComponent.GUID = id;
        if (c->SkinComponent) c->SkinComponent->SetOnCharWrapperOwnerGUID(id);
        if (c->MovementComponent) c->MovementComponent->ForceSetPosition(at);
        return c;
    }
    StreamComponent& Stream(const std::string& id) {
        // Makes a new object on each call, so asking twice for one id gives two separate streams.
        StreamComponent* s = engine.CreateObject("stream " + id).AddComponent<StreamComponent>();
        s->SetGUID(id);
        return *s;
    }
    // A remote player whose owner answered the side question with `ownerAlly`.
    NetCharacterEntity* Remote(const std::string& id, const engine::Vector3& at, bool ownerAlly) {
        NetCharacterEntity* c = Make<NetCharacterEntity>(id, at);
        c->Net_SetStreamComponent(&Stream(id));
        // Ally is read here once. With the set-up's true, inverse becomes false; a test that wants
        // the other side must change Ally before making the remote.
        c->inverse = !RoomServiceManager::Ally;
        c->SetSide(ownerAlly);
        return c;
    }

    QueueApplication app;
};

}  // namespace tharnvale::testing
