/*
 * Gives each world-object test a fresh engine with recording screens and actors installed behind
 * the WorldScreens and FightActors globals, so a test drives an object by hand and then reads what
 * it asked for. Prompts, menus and loot previews are kept together with their callbacks, which run
 * only when the test invokes them. Fades advance only through Tick, which Run calls after each
 * engine frame, so a test that steps engine.Frame directly leaves them standing. The fixture's
 * constructor resets static player and room state that would otherwise carry over from the test
 * before, and its destructor uninstalls the recorders.
 */
#pragma once
// A bare engine for the world objects' tests, with recorders in place of the screens and of
// the characters a fight moves. The recorder's fades take their 1.5 s of frame time, as the
// loading fade does, and its skip button works while a fade from black allows it; bodies
// are plain objects with a HumanoidWrapper and a collider, owned by whoever the test says.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/box_collider.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/online/room_service_manager.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/world/fight_actors.h"
#include "game/world/world_screens.h"
#include "tests/game/test_support/temp_profile.h"

namespace tharnvale::testing {

// Set as the current character's GUID by the fixture, so a body made with this owner is the
// player's and one with another owner is not.
inline constexpr const char* kPlayerId = "0b7e4d3c-1111-4222-8333-944455556666";
inline constexpr float kFadeSeconds = 1.5f;

class RecordingScreens final : public IWorldScreens {
public:
    struct Prompt {
        std::string guid;
        engine::Action<> pressed;
    };
    std::vector<Prompt> prompts;
    std::vector<std::string> calls;
    bool hud = true;
    // The pending fade: to black (in) or from black (out), its time left and callback.
    bool fading = false, fadeIn = false, canSkip = false;
    float left = 0;
    engine::Action<> done;
    std::vector<engine::Action<>> skips;
    float black = 0;  // 1 while the screen is black

    // Counts instead of testing for presence, so a prompt put up twice shows as 2.
    int Count(const std::string& guid) const {
        int n = 0;
        for (const Prompt& p : prompts) n += p.guid == guid;
        return n;
    }
    // Matches by prefix because the recorded calls carry their arguments: "Shrine" finds "Shrine
    // 3".
    bool Called(const std::string& prefix) const {
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
    void Press(const std::string& guid) {
        for (const Prompt& p : prompts)
            if (p.guid == guid) {
                // Run from a copy: the action may take its own prompt down, which erases the
                // Prompt holding it. For the same reason the loop is left straight after the call.
                engine::Action<> a = p.pressed;
                a();
                return;
            }
        ADD_FAILURE() << "no prompt " << guid;
    }
    // The skip button: only while a fade from black shows it.
    bool Skip() {
        if (!fading || fadeIn || !canSkip) return false;
        fading = false;
        // A skipped fade never runs its completion callback; the skip subscribers run in its
        // stead.
        done = {};
        black = 0;
        // Moved out before running, so a subscriber that subscribes again is kept for a later skip
        // and does not change the vector being walked.
        std::vector<engine::Action<>> run = std::move(skips);
        skips.clear();
        for (const auto& s : run) s();
        return true;
    }
    void Tick(float dt) {
        if (!fading) return;
        left -= dt;
        // Ends in the tick that brings the time left to zero or below: with dt 0.5 the 1.5 s go
        // 1.0, 0.5, 0 and the third tick ends the fade.
        if (left > 0) return;
        fading = false;
        black = fadeIn ? 1.0f : 0.0f;
        // The fade's state is cleared before the callback runs, so the callback can start the next
        // fade; clearing afterwards would wipe that one out.
        engine::Action<> d = std::move(done);
        done = {};
        d();
    }

    void PromptUp(const engine::Vector3&, const std::string& guid, const std::string&,
                  const std::string&, const std::string&, engine::Action<> pressed) override {
        prompts.push_back({guid, std::move(pressed)});
    }
    void PromptDown(const std::string& guid) override {
        // Removes only the first prompt with this guid, so a duplicate survives one call and still
        // shows in Count. Returning at once matters, as erase invalidates the iterator.
        for (auto it = prompts.begin(); it != prompts.end(); ++it)
            if (it->guid == guid) {
                prompts.erase(it);
                return;
            }
    }
    void InventoryChanged() override { calls.push_back("InventoryChanged"); }
    void HideHud() override { hud = false; }
    void ShowHudExclusive() override {
        hud = true;
        // An exclusive show closes the fade pop-up: its pending callback is dropped.
        fading = false;
        done = {};
        skips.clear();
    }
    void ShowActionList(const std::string& title, std::vector<MenuEntry> entries) override {
        std::string names;
        for (const MenuEntry& e : entries) names += "|" + e.name;
        calls.push_back("List " + title + names);
        // Kept so that a test can choose an entry by running menu[i].action().
        menu = std::move(entries);
    }
    void ShowBuyList(std::vector<ItemContainer> items, const std::string& title, bool price,
                     bool arch) override {
        // The record is "Buy", the title, the ids, then the flags that are set, so the title "Buy
        // Weapon" with items 1001 and 22 sorted by price reads "Buy Buy Weapon 1001 22 price".
        std::string ids;
        for (const ItemContainer& i : items) ids += " " + std::to_string(i.MetaID());
        calls.push_back("Buy " + title + ids + (price ? " price" : "") + (arch ? " arch" : ""));
    }
    void ShowSellList() override { calls.push_back("Sell"); }
    void ShowSpellVendor(const std::vector<int>& ids) override {
        calls.push_back("Spells " + std::to_string(ids.size()));
    }
    void ShowAttuneSpells() override { calls.push_back("Attune"); }
    void ShowEnchant() override { calls.push_back("Enchant"); }
    void ShowShrine(int key) override { calls.push_back("Shrine " + std::to_string(key)); }
    void ShowTravel(std::vector<std::optional<TeleportPointData>>, engine::Action<int>) override {
        calls.push_back("Travel");
    }
    bool ShowWindowByEnum(int w) override {
        calls.push_back("Window " + std::to_string(w));
        return true;
    }
    void ShowLootPreview(const std::vector<ItemContainer>& loot, const std::string& title,
                         const std::string& button, engine::Action<> picked) override {
        calls.push_back("Loot " + std::to_string(loot.size()) + " " + title + "/" + button);
        lootPicked = std::move(picked);
    }
    void MiniWarning(const std::string& text) override { calls.push_back("Warning " + text); }
    void FadeIn(engine::Action<> d) override { Start(true, std::move(d), false); }
    void FadeOut(engine::Action<> d, bool skip) override { Start(false, std::move(d), skip); }
    void SubscribeSkip(engine::Action<> s) override { skips.push_back(std::move(s)); }

    std::vector<MenuEntry> menu;
    engine::Action<> lootPicked;

private:
    // Starting a fade over a running one restarts the full time and overwrites the pending
    // callback, which then never runs.
    void Start(bool in, engine::Action<> d, bool skip) {
        fading = true;
        fadeIn = in;
        canSkip = skip;
        left = kFadeSeconds;
        done = std::move(d);
        // A fade to black leaves the value as it was until Tick finishes it, while a fade from
        // black counts as fully black from its first moment to its last.
        black = in ? black : 1.0f;
    }
};

class RecordingActors final : public IFightActors {
public:
    bool dodge = false, frozen = false, inBossFight = false, brain = false, bar = false;
    bool canceled = false;
    std::string music, camera = "rig";
    engine::Vector3 player, boss;
    std::string bossId;
    // Set by the test to play the failures: with makeFails, MakeBoss returns an empty id and
    // leaves the count, the position and the callback untouched.
    bool templateExists = true, makeFails = false;
    int made = 0, syncEvents = 0, readies = 0;
    engine::Action<> defeated;

    void PlayerDodge(bool on) override { dodge = on; }
    void PlayerFreeze(bool f) override { frozen = f; }
    void PlayerPlace(const engine::Vector3& p, const engine::Vector3&) override { player = p; }
    void PlayerInBossFight(bool on) override { inBossFight = on; }
    void PlayerSyncEvent(int, const std::string&) override { ++syncEvents; }
    bool BossTemplateExists(const std::string&) const override { return templateExists; }
    std::string MakeBoss(const std::string& key, const engine::Vector3& p, const engine::Vector3&,
                         engine::Action<> d) override {
        if (makeFails) return {};
        ++made;
        boss = p;
        brain = false;
        defeated = std::move(d);
        // Derived from the key alone, so key "Ogre" gives "Ogreboss" and making it twice gives the
        // same id; `made` tells the two apart.
        bossId = key + "boss";
        return bossId;
    }
    void BossPlace(const std::string& id, const engine::Vector3& p,
                   const engine::Vector3&) override {
        // A move addressed to an id other than the last boss made is ignored.
        if (id == bossId) boss = p;
    }
    void BossBrain(const std::string&, bool on) override { brain = on; }
    void BossShowBar(const std::string&) override { bar = true; }
    void BossCancel(const std::string&) override { canceled = true; }
    void BossForget(const std::string&, engine::Action<> d) override {
        // Drops the callback only if it equals the one held, so forgetting another callback leaves
        // the current one in place.
        if (defeated == d) defeated = {};
    }
    void BossSendReady(const std::string&, int) override { ++readies; }
    void CameraToRig() override { camera = "rig"; }
    void CameraToAnchor(engine::Transform& anchor) override { camera = anchor.gameObject().name(); }
    void PlayMusic(const std::string& key) override { music = key; }
    void StopMusic() override { music.clear(); }
};

class WorldTest : public ::testing::Test {
protected:
    WorldTest() {
        engine::Log::SetStderr(false);
        WorldScreens::Set(&screens);
        FightActors::Set(&actors);
        PlayerEntity::CurrentCharacter.GUID = kPlayerId;
        PlayerEntity::CurrentCharacter.Inventory.clear();
        PlayerEntityOperator::IsNet = false;
        PlayerEntityOperator::IsJoined = false;
        PlayerEntityOperator::Progress = 1;
        PlayerEntityOperator::weKnowBossProgress = {0};
        RoomServiceManager::inProcces = false;
        RoomServiceManager::WeAreJoined = false;
        RoomServiceManager::HostProgress = RoomServiceManager::kUnknownProgress;
        RoomServiceManager::weKnowBossProgress = {0};
    }
    ~WorldTest() override {
        // The recorders are members and die after this body, so the globals must let go of them
        // first.
        WorldScreens::Set(nullptr);
        FightActors::Set(nullptr);
        PlayerEntityOperator::IsNet = false;
        PlayerEntityOperator::IsJoined = false;
        engine::Log::SetStderr(true);
    }

    // A body owned by `owner`; an empty owner makes a collider without a HumanoidWrapper.
    engine::Collider& Body(const std::string& owner) {
        // Each call makes a new body, even for an owner used before; keep the reference to enter
        // and leave with the same one.
        engine::SceneObject& o = engine.CreateObject("body " + owner);
        if (!owner.empty()) o.AddComponent<HumanoidWrapper>()->OwnerGUID = owner;
        return *o.AddComponent<engine::BoxCollider>();
    }
    template <class T>
    T& Make(const std::string& name, const std::string& guid = "") {
        engine::SceneObject& o = engine.CreateObject(name);
        T* t = o.AddComponent<T>();
        // Only kinds that have a Guid member get one. It defaults to the object's name, which is
        // why Make<InteractiveTrader>("Trader") is later answered by Press("Trader").
        if constexpr (requires { t->Guid; }) t->Guid = guid.empty() ? name : guid;
        return *t;
    }
    engine::SceneObject& Object(const std::string& name, bool active = true) {
        engine::SceneObject& o = engine.CreateObject(name);
        o.SetActive(active);
        return o;
    }
    // Frames of `dt` until `seconds` have passed, the fades ticking after each.
    void Run(float seconds, float dt) {
        // The small margin keeps rounding in the summed steps from adding a frame. A time that is
        // no multiple of dt is rounded up: Run(1, 0.3) runs four frames.
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            engine.Frame(dt);
            screens.Tick(dt);
        }
    }

    TempProfile profile;
    // Built from the profile's options, so the profile is declared first and outlives the engine.
    engine::Engine engine{profile.Options()};
    RecordingScreens screens;
    RecordingActors actors;
};

}  // namespace tharnvale::testing
