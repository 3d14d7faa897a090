/*
 * Puts the static player data into a known state around each test and offers short helpers to fill
 * the inventory, run frames, and press or read widgets. The constructor sets up the item table and
 * a cleared player first, then the offline character, and the window manager last, so windows are
 * built over data that is already there. The destructor clears the same statics, because they
 * outlive the test.
 */
#pragma once
// The window manager on the game's own templates, over a fresh profile, with a live offline
// character: a small item table, the character stored in the offline record and made
// current. Time moves only through Frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_root.h"
#include "game/base/application.h"
#include "game/data/model/meta_item.h"
#include "game/data/storages/game_data.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/progression/character_creation.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"
#include "game/test_support/temp_profile.h"
#include "game/ui/hud/hud_player.h"
#include "game/ui/ui_singleton.h"
#include "ui_fixture.h"

namespace tharnvale::testing {

namespace PlayerItem {
inline constexpr std::uint32_t Sword = 1001;     // scales with 0 (S), 1 (250) and 5 (E)
inline constexpr std::uint32_t Helm = 2003;      // +2 on characteristic 3
inline constexpr std::uint32_t Ring = 3003;      // a ring: +1 on characteristic 0
inline constexpr std::uint32_t Necklace = 3001;  // jewellery that is no ring
inline constexpr std::uint32_t Herb = 31115;     // stackable goods
inline constexpr std::uint32_t Undefined = 777;  // an id no definition has
}  // namespace PlayerItem

class PlayerWindowsTest : public ::testing::Test {
protected:
    PlayerWindowsTest() {
        previousProvider = IApplication::SetProvider(&QueueOnlyApplication::Instance);
        GameData::SetCurrent(Data());
        // Clears what an earlier test may have left in the statics before the new character is
        // written.
        ResetPlayer();
        PlayerSaveHandler::OFFLINE = true;
        CharacterCreation c;
        c.guid = "c1";
        c.name = "Ann";
        // One entry for each of the thirteen equipment slots.
        c.equiped.assign(13, "-1");
        // Each value is its index plus 10, so a characteristic read from the wrong index shows up
        // as a different number: index 3 must give 13.
        c.characteristics = {10, 11, 12, 13, 14, 15, 16, 17};
        // EXPECT, because the fatal ASSERT macros contain a return and cannot be used in a
        // constructor.
        EXPECT_TRUE(PlayerEntity::LocalData().CreateCharacter(c));
        CharInfo& live = PlayerEntity::CurrentCharacter;
        // The live character carries the same guid as the stored record, which ties the two
        // together.
        live.GUID = c.guid;
        live.Name = c.name;
        PlayerEntity::CharacterCalcr.SetCharacteristics(CharCharacteristics(1, c.characteristics));
        engine::SceneObject& root = engine.CreateObject("UIRoot");
        root.AddComponent<engine::UIRoot>();
        ui = root.AddComponent<UISingleton>();
        ui->EnterGameState();
    }
    ~PlayerWindowsTest() override {
        // The destructor body runs before the members are destroyed, so the engine and its windows
        // still exist while the player is reset.
        ResetPlayer();
        GameData::SetCurrent(GameData());
        IApplication::SetProvider(previousProvider);
    }

    static void ResetPlayer() {
        using Op = PlayerEntityOperator;
        // These events are static; handlers left in them could point to windows of a test that has
        // ended.
        for (auto* e : {&Op::CurrentWeaponChanged, &Op::GoldChanged, &Op::InventoryChanged})
            e->Clear();
        Op::getCExp.clear();
        PlayerEntity::CurrentCharacter = CharInfo();
        PlayerEntity::CharacterCalcr = CharacterCalculator();
        PlayerEntity::LocalConfig = PlayerData();
        IHudPlayer::Set(nullptr);
    }

    static GameData Data() {
        auto items = std::make_shared<MetaItemStorage>();
        auto sword = std::make_shared<MetaItemObject>(PlayerItem::Sword);
        sword->Name = "Iron sword";
        sword->MetaItemType = "Sword";
        sword->CustomBaseStats = {20, 10};
        // Paired by index with the values below: characteristic 0 gets 600, 1 gets 250 and 5 gets
        // 100.
        sword->CustomBonusEffects = {0, 1, 5};
        sword->CustomBonusEffectValue = {600, 250, 100};
        auto helm = std::make_shared<MetaWearObject>(PlayerItem::Helm);
        helm->Name = "Iron helm";
        helm->MetaItemArchType = MetaItemArchType::Armor;
        helm->EnchantType = EnchantType::HeavyArmor;
        helm->CustomBaseStats = {7, 3};
        helm->CustomBonusEffects = {3};
        helm->CustomBonusEffectValue = {2};
        auto ring = std::make_shared<MetaJewerlyObject>(PlayerItem::Ring);
        ring->Name = "Iron ring";
        ring->MetaItemArchType = MetaItemArchType::Jewerly;
        ring->EnchantType = EnchantType::Jewerly;
        ring->ExcliseveAdditiveStats = 8;
        ring->CustomBonusEffects = {0};
        ring->CustomBonusEffectValue = {1};
        // Shares class, arch type and enchant type with the ring, but has neither
        // ExcliseveAdditiveStats nor a bonus set.
        auto necklace = std::make_shared<MetaJewerlyObject>(PlayerItem::Necklace);
        necklace->Name = "Amber necklace";
        necklace->MetaItemArchType = MetaItemArchType::Jewerly;
        necklace->EnchantType = EnchantType::Jewerly;
        auto herb = std::make_shared<MetaConsumablesObject>(PlayerItem::Herb);
        herb->Name = "Healing grass";
        herb->Description = "Heals";
        herb->MetaItemArchType = MetaItemArchType::Etc;
        // Set on this item alone, so tests of stacks need the herb.
        herb->StackableInInventory = true;
        items->Items = {sword, helm, ring, necklace, herb};
        GameData data;
        data.MetaItemStorage = items;
        return data;
    }

    // A new instance in the live inventory; its copy.
    ItemContainer Give(std::uint32_t id, int state = 0, int count = 1) {
        // A fresh UID each time keeps two items of the same definition apart.
        ItemContainer item = ItemContainer::WithUID(PlayerEntityOperator::FreshUID());
        item.MetaItem = PlayerEntityOperator::Items().GetMetaItem(id);
        // An id without a definition, such as Undefined, leaves MetaItem null; the id is then kept
        // on the item as unresolved.
        if (!item.MetaItem) item.SetUnresolvedId(id);
        item.State = state;
        item.Count = count;
        PlayerEntity::CurrentCharacter.Inventory.push_back(item);
        // The inventory holds its own copy, so changing the returned item does not change the one
        // in the inventory.
        return item;
    }
    void Frames(int n) {
        // Each frame is 0.01 s, so Frames(100) makes one second.
        for (int i = 0; i < n; ++i) engine.Frame(0.01f);
    }
    template <class B>
    static void Press(B* button) {
        // Guards the two calls below; on failure it leaves this helper only, not the test that
        // called it.
        ASSERT_NE(button, nullptr);
        button->OnPress(true);
        button->OnPress(false);
    }
    engine::SceneObject* Find(const UIWindow& window, const std::string& path) const {
        engine::Transform* t = window.transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // A path that does not exist also reads as inactive, so a test expecting false should be sure
    // of its path.
    bool Active(const UIWindow& window, const std::string& path) const {
        engine::SceneObject* o = Find(window, path);
        return o && o->activeInHierarchy();
    }
    std::string Text(const UIWindow& window, const std::string& path) const {
        engine::SceneObject* o = Find(window, path);
        const engine::UILabel* label = o ? o->GetComponent<engine::UILabel>() : nullptr;
        // A missing object or label gives text that names the path, which then appears in the
        // failed comparison.
        return label ? label->text() : "<missing " + path + ">";
    }

    // Declared before the engine, which is built from its Options. Members are destroyed in
    // reverse order, so the profile also outlasts the engine.
    TempProfile profile;
    engine::Engine engine{profile.Options()};
    // Ready before the constructor body runs, so messages logged while the manager is set up are
    // captured too.
    engine::LogCapture log;
    IApplication::Provider previousProvider = nullptr;
    // Not owned here: the manager is a component of the UIRoot object created in the engine.
    UISingleton* ui = nullptr;
};

}  // namespace tharnvale::testing
