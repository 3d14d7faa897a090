#include <gmock/gmock.h>

#include "game/ui/hud/game_play_window.h"
#include "game/ui/hud/hud_player.h"
#include "game/ui/popups/message_popups.h"
#include "login_fixture.h"
#include "player_character_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;

class FakeHudPlayer final : public IHudPlayer {
public:
    std::vector<int> AttunedSpells() override { return spells; }
    std::optional<HudIcon> SpellIcon(int id) override {
        return HudIcon{"Spells", "Spell" + std::to_string(id)};
    }
    void ExecuteSpell(int id) override { cast.push_back(id); }
    int CWSlot() override { return slot; }
    std::optional<HudIcon> CurrentWeaponIcon() override {
        if (!weapon) return std::nullopt;
        return HudIcon{"Items", "Sword"};
    }
    int Level() override { return level; }
    float percentExp() override { return exp; }
    int FreePoints() override { return freePoints; }
    int CheckConsume(unsigned id) override { return id == GamePlayWindow::grassID ? herbs : 0; }
    void PayConsumeItem(unsigned id, int count) override {
        if (id == GamePlayWindow::grassID) herbs -= count;
    }
    bool CurrentlyEventsLocked() override { return locked; }
    void ExecuteHealing() override { ++heals; }
    engine::Event<>& InventoryChanged() override { return inventory; }
    engine::Event<>& SpellsAttuned() override { return attuned; }
    engine::Event<>& CurrentWeaponChanged() override { return weaponChanged; }
    engine::Event<int>& GoldChangedVal() override { return gold; }
    engine::Event<>& LevelChanged() override { return levelChanged; }
    engine::Event<>& ExpChanged() override { return expChanged; }
    engine::Event<>& StatsUpdated() override { return statsUpdated; }

    size_t Listeners() const {
        return inventory.Count() + attuned.Count() + weaponChanged.Count() + gold.Count() +
               levelChanged.Count() + expChanged.Count() + statsUpdated.Count();
    }

    std::vector<int> spells{10, 11, 12, 13, 14, 15};
    std::vector<int> cast;
    int slot = 10;
    bool weapon = true;
    int level = 3;
    float exp = 0.25f;
    int freePoints = 0;
    int herbs = 2;
    bool locked = false;
    int heals = 0;
    engine::Event<> inventory, attuned, weaponChanged, levelChanged, expChanged, statsUpdated;
    engine::Event<int> gold;
};

class HudTest : public LinkedUITest {
protected:
    HudTest() {
        IHudPlayer::Set(&hudPlayer);
        character.stats.Hp().ChangeMaxValue(100);
        character.stats.Hp().SetCurrent(100);
    }
    ~HudTest() override { IHudPlayer::Set(nullptr); }
    GamePlayWindow* Hud() { return ui->ShowWindow<GamePlayWindow>(); }
    AttunedSpellsButton* Spell(GamePlayWindow& hud, int i) {
        return hud.transform()
            .Find("Spells/Spell" + std::to_string(i))
            ->gameObject()
            .GetComponent<AttunedSpellsButton>();
    }
    float Alpha(GamePlayWindow& hud, const std::string& path) {
        return hud.transform().Find(path)->gameObject().GetComponent<engine::UIWidget>()->alpha();
    }

    FakeHudPlayer hudPlayer;
    PlainPlayer character;
};

TEST_F(HudTest, EveryOpeningAddsExactlyWhatItsClosingRemoves) {
    for (int i = 0; i < 5; ++i) {
        GamePlayWindow* hud = Hud();
        ASSERT_NE(hud, nullptr);
        Hud();  // shown again while open: closed and opened
        EXPECT_EQ(hudPlayer.Listeners(), 8u);
        EXPECT_EQ(hudPlayer.levelChanged.Count(), 2u);
        EXPECT_EQ(hudPlayer.statsUpdated.Count(), 1u);
        for (int e = 0; e < kTickElementCount; ++e)
            EXPECT_EQ(character.stats.BaseTickElements[e].Changed.Count(), 1u);
        EXPECT_EQ(character.statuses.TickStatusShift.Count(), 1u);
        ui->HideAll();
        EXPECT_EQ(hudPlayer.Listeners(), 0u);
        for (int e = 0; e < kTickElementCount; ++e)
            EXPECT_EQ(character.stats.BaseTickElements[e].Changed.Count(), 0u);
        EXPECT_EQ(character.statuses.TickStatusShift.Count(), 0u);
        EXPECT_EQ(character.statuses.TickStatusRedraw.Count(), 0u);
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""))
        << ::testing::PrintToString(log.texts());
}

struct RowCase {
    std::vector<int> spells;
    int row;
    std::vector<bool> pressable;
    std::vector<int> values;  // of the pressable buttons
};

TEST_F(HudTest, SpellRowsShowTheirSlotsAndNeverReadPastTheList) {
    for (const RowCase& c : {
             RowCase{{10, 11, 12, 13, 14, 15}, 1, {true, true, true}, {10, 11, 12}},
             RowCase{{10, 11, 12, 13, 14, 15}, 2, {true, true, true}, {13, 14, 15}},
             RowCase{{10, -1, 12, -1, 14, -1}, 1, {true, false, true}, {10, 12}},
             RowCase{{10, -1, 12, -1, 14, -1}, 2, {false, true, false}, {14}},
             RowCase{{10, 11, 12, 13}, 2, {true, false, false}, {13}},
             RowCase{{10, 11}, 1, {true, true, false}, {10, 11}},
             RowCase{{10, 11}, 2, {false, false, false}, {}},
             RowCase{{}, 1, {false, false, false}, {}},
         }) {
        hudPlayer.spells = c.spells;
        GamePlayWindow* hud = Hud();
        EXPECT_EQ(hud->currentRow(), 1);
        if (c.row == 2) hud->ChangeRow();
        EXPECT_EQ(Text(*hud, "Spells/changeRow/Label"), c.row == 2 ? "II" : "I");
        std::vector<bool> pressable;
        std::vector<int> values;
        for (int i = 0; i < 3; ++i) {
            AttunedSpellsButton* b = Spell(*hud, i);
            pressable.push_back(b->pressable());
            EXPECT_FLOAT_EQ(Alpha(*hud, "Spells/Spell" + std::to_string(i)),
                            b->pressable() ? 1.0f : 0.3f);
            if (!b->pressable()) {
                EXPECT_EQ(b->spellIcon->spriteName(), "");
                continue;
            }
            values.push_back(b->callbackValue());
            EXPECT_EQ(b->spellIcon->spriteName(), "Spell" + std::to_string(b->callbackValue()));
            EXPECT_FALSE(b->Sfx);
        }
        EXPECT_EQ(pressable, c.pressable) << ::testing::PrintToString(c.spells) << " row " << c.row;
        EXPECT_EQ(values, c.values) << ::testing::PrintToString(c.spells) << " row " << c.row;
        ui->HideAll();
    }
    // A press casts the button's spell; the row button twice is row 1 again.
    hudPlayer.spells = {10, 11, 12, 13, 14, 15};
    GamePlayWindow* hud = Hud();
    hud->ChangeRow();
    hud->ChangeRow();
    EXPECT_EQ(Text(*hud, "Spells/changeRow/Label"), "I");
    Spell(*hud, 2)->OnPress(true);
    Spell(*hud, 2)->OnPress(false);
    EXPECT_THAT(hudPlayer.cast, ElementsAre(12));
    hudPlayer.spells = {20, 21, 22};
    hudPlayer.attuned.Raise();
    EXPECT_EQ(Spell(*hud, 0)->callbackValue(), 20);
}

TEST_F(HudTest, HerbIsIgnoredWhileLockedWarnsWhenNoneAndHealsOtherwise) {
    GamePlayWindow* hud = Hud();
    EXPECT_EQ(Text(*hud, "Herb/Count"), "2");
    hudPlayer.locked = true;
    hud->UseGrass();
    EXPECT_EQ(hudPlayer.herbs, 2);
    EXPECT_EQ(ui->GetWindow<MiniWarningPopUp>(), nullptr);
    hudPlayer.locked = false;
    hud->UseGrass();
    EXPECT_EQ(hudPlayer.herbs, 1);
    EXPECT_EQ(hudPlayer.heals, 1);
    EXPECT_EQ(Text(*hud, "Herb/Count"), "1");
    hudPlayer.herbs = 0;
    hud->UseGrass();
    EXPECT_EQ(hudPlayer.heals, 1);
    MiniWarningPopUp* warning = ui->GetWindow<MiniWarningPopUp>();
    ASSERT_TRUE(warning && warning->isOpen());
    EXPECT_EQ(Text(*warning, "Message"), "Not enough healing grass");
    hudPlayer.herbs = 5;
    hudPlayer.inventory.Raise();
    EXPECT_EQ(Text(*hud, "Herb/Count"), "5");
}

TEST_F(HudTest, ASecondGoldGainShowsItsAmountAndFadesFromFullAgain) {
    GamePlayWindow* hud = Hud();
    EXPECT_FLOAT_EQ(Label(*hud, "Gold")->alpha(), 0.0f);
    hudPlayer.gold.Raise(5);
    EXPECT_EQ(Text(*hud, "Gold"), "+5 gold");
    Advance(1.5f);
    EXPECT_NEAR(Label(*hud, "Gold")->alpha(), 0.5f, 0.02f);
    hudPlayer.gold.Raise(7);
    EXPECT_EQ(Text(*hud, "Gold"), "+7 gold");
    Advance(0.01f);
    EXPECT_GT(Label(*hud, "Gold")->alpha(), 0.98f);
    Advance(3.0f);
    EXPECT_FLOAT_EQ(Label(*hud, "Gold")->alpha(), 0.0f);
}

TEST_F(HudTest, TheSlotInHandLightsItsMarkAndTheButtonShowsItsWeapon) {
    for (const int slot : {10, 11, 12}) {
        hudPlayer.slot = slot;
        GamePlayWindow* hud = Hud();
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(Alpha(*hud, "Weapon/Mark" + std::to_string(i)),
                            i == slot - 10 ? 1.0f : 0.0f)
                << slot;
    }
    GamePlayWindow* hud = ui->GetWindow<GamePlayWindow>();
    auto* weapon = hud->transform().Find("Weapon")->gameObject().GetComponent<SimpleSpriteButton>();
    EXPECT_EQ(weapon->GetIcon(), "Sword");
    hudPlayer.weapon = false;
    hudPlayer.weaponChanged.Raise();
    EXPECT_EQ(weapon->GetIcon(), "");
    EXPECT_EQ(weapon->GetAtlas(), "Items");
}

TEST_F(HudTest, LevelExperienceAndIndicatorsFollowTheirEvents) {
    GamePlayWindow* hud = Hud();
    EXPECT_EQ(Text(*hud, "Level/Value"), "3");
    EXPECT_FALSE(Active(*hud, "FreePointsWaiting"));
    hudPlayer.level = 4;
    hudPlayer.freePoints = 5;
    hudPlayer.levelChanged.Raise();
    EXPECT_EQ(Text(*hud, "Level/Value"), "4");
    EXPECT_TRUE(Active(*hud, "FreePointsWaiting"));
    hudPlayer.freePoints = 0;
    hudPlayer.statsUpdated.Raise();
    EXPECT_FALSE(Active(*hud, "FreePointsWaiting"));
    hudPlayer.exp = 0.75f;
    hudPlayer.expChanged.Raise();
    EXPECT_FLOAT_EQ(
        hud->transform().Find("Exp")->gameObject().GetComponent<engine::UIProgressBar>()->value(),
        0.75f);
    hud->InvetoryChanged();
    EXPECT_TRUE(Active(*hud, "NewItem"));
    hud->OpenInventoryWindow();
    EXPECT_FALSE(Active(*hud, "NewItem"));
}

TEST_F(HudTest, BarsOpenFullAndMoveAtTheNextChange) {
    GamePlayWindow* hud = Hud();
    auto* health = hud->transform()
                       .Find("Bars/Health")
                       ->gameObject()
                       .GetComponent<TickValueSliderWithLerpSecondarySlider>();
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->recievedValue(), 1.0f);
    character.stats.Damage(50);
    Advance(2.0f);
    EXPECT_NEAR(health->value(), 0.5f, 1e-3f);
    EXPECT_NEAR(health->lerpSlider->value(), 0.5f, 1e-3f);
    character.statuses.AddStackStatus(StatusSpell(4, false), 0);
    auto* panel =
        hud->transform().Find("TickStatusPanel")->gameObject().GetComponent<TickStatusPanel>();
    EXPECT_EQ(panel->shown().size(), 1u);
}

TEST_F(HudTest, PromptsArePlacedTappedAndRemoved) {
    GamePlayWindow* hud = Hud();
    int used = 0;
    hud->OnPopUsePreview({0, 0, 5}, "chest", "Icons", "Chest", "Open", [&] { ++used; });
    hud->OnPopUsePreview({1, 0, 5}, "door", "Icons", "Door", "Enter", [&] { used += 10; });
    ASSERT_EQ(hud->popPreviews().size(), 2u);
    PopGamePlayInteractiveLabel* chest = hud->popPreviews()[0].get();
    EXPECT_EQ(chest->label->text(), "Open");
    EXPECT_EQ(chest->sprite->spriteName(), "Chest");
    chest->OnPress(true);
    chest->OnDrag({2.0f, std::sqrt(2.0f)});  // squared length 6: still a tap
    chest->OnPress(false);
    EXPECT_EQ(used, 1);
    chest->OnPress(true);
    chest->OnDrag({2.0f, 1.5f});  // 6.25: a drag
    chest->OnPress(false);
    EXPECT_EQ(used, 1);

    hud->OnPopHide("chest");
    ASSERT_EQ(hud->popPreviews().size(), 1u);
    EXPECT_EQ(hud->popPreviews()[0]->GUID, "door");
    hud->OnPopHide("nothing");
    hud->ClearLabels();
    EXPECT_TRUE(hud->popPreviews().empty());
}

}  // namespace
}  // namespace tharnvale::testing
