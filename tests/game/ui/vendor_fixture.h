/*
 * Builds one playable state for each test and takes it down again: the constructor installs the
 * posting application, the item and spell tables, one stored character and then the UI, and the
 * destructor clears the process-wide parts. The character exists twice, live in
 * PlayerEntity::CurrentCharacter and stored in PlayerEntity::LocalData(), so SetGold and Give
 * write both, Held reads the live one, and Stored and StoredPieces read the record. Tests act
 * through Press, Answer and Choose, then compare the two copies with the texts on screen. Effects
 * that come as a posted answer need an Advance first.
 */
#pragma once
// The window manager over a fresh profile with an offline character and a small item and
// spell table: the vendor and spell windows run on the real player operations, which store
// into the offline record. Time moves only through Advance.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/storages/game_data.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"
#include "game/test_support/temp_profile.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/popups/count_selection_popup.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/widgets/simple_text_button.h"
#include "ui_fixture.h"

namespace tharnvale::testing {

namespace VendorItem {
// The two bonuses cover both ways a weapon's value is shown: 500 turns into the grade A, while 450
// falls between grades and stays a number.
inline constexpr std::uint32_t Sword = 1001;    // weapon, 120, bonuses 500 and 450
inline constexpr std::uint32_t Hauberk = 2001;  // armour, 220
inline constexpr std::uint32_t Ring = 3003;     // jewellery, 140
inline constexpr std::uint32_t Herb = 31115;    // stackable, 15
inline constexpr std::uint32_t Metal = 23121;   // stackable material, 5
// Half of 7 is 3 in whole numbers, so a sale of this item shows the rounding down.
inline constexpr std::uint32_t Badge = 5001;    // not stackable, 7 (odd)
}  // namespace VendorItem

class VendorWindowTest : public ::testing::Test {
protected:
    // Key of the stored character. The live character gets the same GUID below, and the helpers
    // write the record under this key, so the two must stay equal.
    static constexpr const char* kGuid = "44444444-2222-4333-8444-555555555555";

    VendorWindowTest() {
        // The earlier provider is kept because the setting is process-wide and has to be put back
        // for whatever runs next.
        previousProvider = IApplication::SetProvider(&QueueOnlyApplication::Instance);
        // Answers of the player operations are posted; here they run in the next frame.
        IApplication::Open(QueueOnlyApplication::Instance());
        // Must come before Init, which is handed GameData::Current().
        GameData::SetCurrent(Data());
        Singleton<EntityObjectsSystem>::Current().Init(GameData::Current());
        // Has to run before the lines below: it replaces the live character and sets NewItemUID to
        // null, so a later call would wipe the name, the GUID, the gold and the UID source.
        ResetOperations();
        PlayerSaveHandler::OFFLINE = true;
        CharacterCreation c;
        c.guid = kGuid;
        c.name = "Ann";
        c.equiped.assign(13, "-1");
        c.characteristics = {10, 11, 12, 13, 14, 15, 16, 17};
        c.level = 1;
        // EXPECT rather than ASSERT, since googletest's fatal assertions return from the function
        // and cannot be used in a constructor. On failure the setup goes on.
        EXPECT_TRUE(PlayerEntity::LocalData().CreateCharacter(c));
        Live().GUID = kGuid;
        Live().Name = "Ann";
        // Writes the record as well, so the character must have been created by now.
        SetGold(1000);
        // UIDs come from a counter, which makes them distinct and repeatable within a test:
        // b0000001, then b0000002. The lambda holds this, so it must not outlive the fixture; the
        // destructor's ResetOperations drops it.
        PlayerEntityOperator::NewItemUID = [this] {
            // Eight hex digits and the terminator.
            char text[9];
            std::snprintf(text, sizeof text, "%08x", 0xb0000000u + static_cast<unsigned>(++uids));
            return std::string(text);
        };
        // The UI comes last, when the tables and the character its windows read are in place.
        engine::SceneObject& root = engine.CreateObject("UIRoot");
        root.AddComponent<engine::UIRoot>();
        ui = root.AddComponent<UISingleton>();
        ui->EnterGameState();
    }
    // The body runs before the members are destroyed, so the engine and its windows still exist
    // while the static listeners are emptied.
    ~VendorWindowTest() override {
        ResetOperations();
        GameData::SetCurrent(GameData());
        // Closed while it is still the installed provider; the earlier one returns after that.
        IApplication::Close(QueueOnlyApplication::Instance());
        IApplication::SetProvider(previousProvider);
    }

    // The operations keep listeners and hooks in static members, which outlive a fixture. Clearing
    // them at both ends keeps one test's callbacks out of the next.
    static void ResetOperations() {
        using Op = PlayerEntityOperator;
        // A braced list in a range-for needs elements of one type, so these four events are walked
        // by pointer.
        for (auto* e :
             {&Op::GoldChanged, &Op::InventoryChanged, &Op::SpellsAdded, &Op::SpellsAttuned})
            e->Clear();
        Op::GoldChangedVal.Clear();
        Op::RandomValue = nullptr;
        Op::NewItemUID = nullptr;
        PlayerEntity::CurrentCharacter = CharInfo();
    }

public:
    // Fills the fields the items share and returns the same object. Callers may pass a derived
    // type, such as MetaWearObject: the pointer comes back as the base type, but the object keeps
    // its own kind.
    static std::shared_ptr<MetaItemObject> Define(std::shared_ptr<MetaItemObject> item,
                                                  const char* name, MetaItemArchType arch,
                                                  int price) {
        item->Name = name;
        item->TypeName = std::string(name) + " type";
        item->Description = std::string("About ") + name;
        item->MetaItemArchType = arch;
        item->Price = price;
        item->IconAtlas = "Misc";
        item->IconName = "Healinggrass";
        return item;
    }
    // Makes new tables on each call, so a change made by one test does not reach another. Public
    // and static, so that tests of plain text functions can use it without building a UI.
    static GameData Data() {
        auto items = std::make_shared<MetaItemStorage>();
        auto sword = Define(std::make_shared<MetaItemObject>(VendorItem::Sword), "Iron sword",
                            MetaItemArchType::Weapon, 120);
        sword->CustomBaseStats = {10, 4};
        sword->CustomAdditiveStatsValue = {3};
        // Effects and values are matched by position: effect 0 has 500 and effect 1 has 450.
        sword->CustomBonusEffects = {0, 1};
        sword->CustomBonusEffectValue = {500, 450};
        auto hauberk = Define(std::make_shared<MetaWearObject>(VendorItem::Hauberk),
                              "Chain hauberk", MetaItemArchType::Armor, 220);
        hauberk->EnchantType = EnchantType::HeavyArmor;
        hauberk->CustomBaseStats = {20, 5};
        hauberk->CustomBonusEffects = {3};
        hauberk->CustomBonusEffectValue = {2};
        auto ring = Define(std::make_shared<MetaJewerlyObject>(VendorItem::Ring), "Iron ring",
                           MetaItemArchType::Jewerly, 140);
        auto herb = Define(std::make_shared<MetaConsumablesObject>(VendorItem::Herb),
                           "Healing grass", MetaItemArchType::Etc, 15);
        herb->StackableInInventory = true;
        auto metal = Define(std::make_shared<MetaResourcesObject>(VendorItem::Metal),
                            "Metal pieces", MetaItemArchType::Etc, 5);
        metal->StackableInInventory = true;
        auto badge = Define(std::make_shared<MetaQuestObject>(VendorItem::Badge), "Shrine badge",
                            MetaItemArchType::Etc, 7);
        items->Items = {sword, hauberk, ring, herb, metal, badge};
        auto spells = std::make_shared<SpellsStorage>();
        // The spells differ by rule: spell 3 costs 300 and is not physical, spell 4 costs 400 and
        // is. Spell 1 alone has no radius and a zero second cost.
        for (int id = 0; id < 6; ++id) {
            MetaSpell s(id);
            s.Name = "Spell " + std::to_string(id);
            s.IconAtlas = "Spells";
            s.IconName = "Fireball";
            s.Description = "Does " + std::to_string(id);
            s.SpellPrice = 100 * id;
            s.Radius = id == 1 ? 0.0f : 2.5f;
            s.CastTime = 0.5f;
            s.AfterCastDelay = 1.0f;
            s.Costs = {0, id == 1 ? 0 : 12, 7};
            s.Physical = id % 2 == 0;
            spells->Spells.push_back(s);
        }
        GameData data;
        data.MetaItemStorage = items;
        data.SpellsStorage = spells;
        return data;
    }

protected:
    CharInfo& Live() { return PlayerEntity::CurrentCharacter; }
    // Sets both copies; the record takes the amount as text.
    void SetGold(int gold) {
        Live().SetGold(gold);
        PlayerEntity::LocalData().SetGold(kGuid, std::to_string(gold));
    }
    // A new instance in the character's inventory, stored; its copy.
    ItemContainer Give(std::uint32_t id, int count = 1, int state = 0) {
        // The returned copy does not follow later changes to the inventory entry, so tests find
        // the entry again by UID.
        ItemContainer item = ItemContainer::WithUID(PlayerEntityOperator::FreshUID());
        item.MetaItem = PlayerEntityOperator::Items().GetMetaItem(id);
        item.Count = count;
        item.State = state;
        Live().Inventory.push_back(item);
        // Serialized after the count and state are set, so the record holds them too.
        PlayerSaveHandler::UploadInventoryItem(kGuid, item.UID, item.Serialize());
        return item;
    }
    // Goods for a shop's list: built from the definition, with no UID assigned here and in
    // nobody's inventory.
    ItemContainer Offer(std::uint32_t id, int count = 1) {
        ItemContainer item(id, PlayerEntityOperator::Items());
        item.Count = count;
        return item;
    }
    // Adds up pieces, not entries: stacks of 2 and 1 give 3.
    int Held(std::uint32_t id) const {
        int n = 0;
        for (const ItemContainer& i : PlayerEntity::CurrentCharacter.Inventory)
            if (i.MetaID() == id) n += i.Count;
        return n;
    }
    // The constructor creates one character, read here as the first slot; at() throws if there is
    // none.
    const CharacterSlot& Stored() const {
        return PlayerEntity::LocalData().record().CharacterSlots.at(0);
    }
    // Reads the stored text back into items, so it checks what was really written. Entries that do
    // not deserialize are skipped.
    int StoredPieces(std::uint32_t id) const {
        int n = 0;
        for (const KeyValSlot& entry : Stored().Inventory) {
            auto item = ItemContainer::Deserialize(entry.value, PlayerEntityOperator::Items());
            if (item && item->MetaID() == id) n += item->Count;
        }
        return n;
    }

    void Advance(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so 0.02 gives 2 frames even if the product falls
        // just below 2.
        const int frames = static_cast<int>(seconds * 100.0f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(0.01f);
    }
    // A missing part gives a marker with its path, so a comparison fails with a readable message
    // instead of a null access.
    std::string Text(const UIWindow& window, const std::string& path) const {
        engine::Transform* t = window.transform().Find(path);
        const engine::UILabel* label =
            t ? t->gameObject().GetComponent<engine::UILabel>() : nullptr;
        return label ? label->text() : "<missing " + path + ">";
    }
    // False for a part that is missing as well as for one hidden by itself or by a parent.
    bool Active(const UIWindow& window, const std::string& path) const {
        engine::Transform* t = window.transform().Find(path);
        return t && t->gameObject().activeInHierarchy();
    }
    // The open pop-up's text, or "" when it is closed.
    std::string Warning() {
        auto* w = ui->GetWindow<WarningPopUp>();
        return w && w->isOpen() ? Text(*w, "Text") : "";
    }
    std::string Question() {
        auto* a = ui->GetWindow<AcceptWindow>();
        return a && a->isOpen() ? Text(*a, "variantDva/Text") : "";
    }
    // A failed ASSERT leaves this helper but not the test that called it.
    void Answer(bool yes) {
        auto* a = ui->GetWindow<AcceptWindow>();
        ASSERT_TRUE(a && a->isOpen());
        yes ? a->Apply() : a->Cancel();
    }
    // Chooses `count` pieces in the open count pop-up (0: closes it).
    void Choose(int count) {
        auto* c = ui->GetWindow<CountSelectionPopUp>();
        ASSERT_TRUE(c && c->isOpen());
        if (count == 0) return c->SClose();
        // Adds one piece at a time, as a player would, so the pop-up's own limit applies: with a
        // limit of 3, Choose(5) buys 3.
        for (int i = 0; i < count; ++i) c->AddValue();
        c->Buy();
    }
    // Log lines holding the fragment.
    int Logged(std::string_view fragment) const {
        // Counts lines, not occurrences: a line holding the fragment twice counts once.
        int n = 0;
        for (const std::string& line : log.texts())
            if (line.find(fragment) != std::string::npos) ++n;
        return n;
    }
    // A click is a press and a release; the buttons fire on the release.
    static void Press(SimpleTextButton* button) {
        ASSERT_NE(button, nullptr);
        button->OnPress(true);
        button->OnPress(false);
    }

    // Declared before the engine, which is built from its options; members are destroyed in
    // reverse, so the profile outlives the engine.
    TempProfile profile;
    engine::Engine engine{profile.Options()};
    engine::LogCapture log;
    IApplication::Provider previousProvider = nullptr;
    UISingleton* ui = nullptr;
    int uids = 0;
};

}  // namespace tharnvale::testing
