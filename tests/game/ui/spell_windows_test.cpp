// The trainer's spell shop and the attunement window on the real player operations.

#include <gmock/gmock.h>

#include "game/ui/window_factory.h"
#include "game/ui/windows/spell_windows.h"
#include "vendor_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;

// Adds readers for what the spell windows show. The tests change the live character directly,
// press the windows' buttons and then compare the list, the attuned places and the stored texts.
class SpellWindowsTest : public VendorWindowTest {
protected:
    // The spell ids the list buttons in use carry, and whether each is shown.
    static std::vector<int> Listed(const SpellListWindow& window) {
        // Walks every button the list has made and keeps those active in the hierarchy. Surplus
        // buttons stay in the list hidden, and a closed window hides all of its own, so it lists
        // nothing.
        std::vector<int> ids;
        for (size_t i = 0; i < window.avaliableSpellButtons().size(); ++i)
            if (const SpellsButton* b = window.avaliableSpellButtons().at(i);
                b && b->gameObject().activeInHierarchy())
                ids.push_back(b->callbackValue());
        return ids;
    }
    // The index counts buttons in list order, and the result can be null, which Listed guards
    // against.
    static SpellsButton* Entry(const SpellListWindow& window, size_t i) {
        return window.avaliableSpellButtons().at(i);
    }
    // One entry per place in order, with -1 for an empty place.
    std::vector<int> Places() const {
        const auto& p = PlayerEntity::CurrentCharacter.AttunedSpells;
        return {p.begin(), p.end()};
    }
    // Reads the three texts of one column from the top: column 1 gives infoModuls/1/0,
    // infoModuls/1/1 and infoModuls/1/2.
    std::vector<std::string> Column(const UIWindow& w, int column) const {
        std::vector<std::string> texts;
        for (int i = 0; i < 3; ++i)
            texts.push_back(
                Text(w, "infoModuls/" + std::to_string(column) + "/" + std::to_string(i)));
        return texts;
    }
};

TEST_F(SpellWindowsTest, TheShopOffersWhatIsNotLearnedAndDescribesTheChoice) {
    Live().CharacterSpells = {2};
    auto* shop = ui->ShowPopUp<SpellVendorWindow>();
    ASSERT_NE(shop, nullptr);
    // Of the three offered, spell 2 is already known, so the list closes up: entry 0 is spell 1
    // and entry 1 is spell 3.
    shop->SetSpells({1, 2, 3});
    EXPECT_THAT(Listed(*shop), ElementsAre(1, 3));
    EXPECT_EQ(Text(*shop, "textButtonGet/Label"), "Not selected Spell");
    EXPECT_FALSE(shop->textButtonGet->pressable());
    Press(Entry(*shop, 0));
    EXPECT_EQ(Text(*shop, "selectedSpellName"), "Spell 1");
    EXPECT_EQ(Text(*shop, "textButtonGet/Label"), "Buy for 100");
    EXPECT_TRUE(shop->textButtonGet->pressable());
    // Radius and mana cost of nothing read "-"; the time is the cast and its delay.
    EXPECT_THAT(Column(*shop, 0), ElementsAre("Magical", "-", "1.5"));
    EXPECT_THAT(Column(*shop, 1), ElementsAre("-", "-", "7"));
    Press(Entry(*shop, 1));
    EXPECT_THAT(Column(*shop, 0), ElementsAre("Magical", "2.5", "1.5"));
    EXPECT_THAT(Column(*shop, 1), ElementsAre("-", "12", "7"));
}

TEST_F(SpellWindowsTest, BuyingTestsTheGoldTwiceAndTheSpellLeavesTheShop) {
    Live().CharacterSpells = {};
    SetGold(250);
    auto* shop = ui->ShowPopUp<SpellVendorWindow>();
    // The buttons keep the order given here, so entry 0 is spell 3 at 300 and entry 1 is spell 2
    // at 200.
    shop->SetSpells({3, 2});
    Press(Entry(*shop, 0));  // 300: too dear
    Press(shop->textButtonGet.get());
    EXPECT_EQ(Warning(), "Not enough gold");
    // Closed before going on, so that the next check of the same text finds a new warning and not
    // this one.
    ui->GetWindow<WarningPopUp>()->SClose();
    Press(Entry(*shop, 1));  // 200
    Press(shop->textButtonGet.get());
    EXPECT_EQ(Question(), "Buy Spell 2 for 200 gold?");
    // The first test of the gold passed with 250 against 200. Dropping to 150 while the question
    // is open makes the second test, on the answer, refuse: no spell is learned.
    SetGold(150);  // spent meanwhile
    Answer(true);
    EXPECT_EQ(Warning(), "Not enough gold");
    EXPECT_TRUE(Live().CharacterSpells.empty());
    ui->GetWindow<WarningPopUp>()->SClose();
    SetGold(250);
    // Pressed without choosing the spell again, so the refusal must have kept the selection. This
    // time 250 - 200 leaves 50.
    Press(shop->textButtonGet.get());
    Answer(true);
    EXPECT_THAT(Live().CharacterSpells, ElementsAre(2));
    EXPECT_EQ(Live().GetGold(), 50);
    EXPECT_EQ(Stored().gsps, "2");
    EXPECT_EQ(Stored().chGold, "50");
    // Redrawn at once: the learned spell is gone, the selection cleared, the spare hidden.
    EXPECT_THAT(Listed(*shop), ElementsAre(3));
    EXPECT_EQ(Text(*shop, "textButtonGet/Label"), "Not selected Spell");
    EXPECT_FALSE(Active(*shop, "uIScrollView/spellGrid/1"));
}

TEST_F(SpellWindowsTest, AttuningMarksReplacesAndRemovesTheFirstHolder) {
    Live().CharacterSpells = {1, 2, 3};
    // Spell 2 sits in places 0 and 2 at once, which the replacing below and the removal rely on.
    Live().AttunedSpells = {2, -1, 2, -1, -1, -1};
    auto* attune = ui->ShowPopUp<AttuneSpellsWindow>();
    ASSERT_NE(attune, nullptr);
    EXPECT_THAT(Listed(*attune), ElementsAre(1, 2, 3));
    // A list button is marked as similar when its spell is attuned, and a place can be pressed
    // only when it holds a spell.
    EXPECT_FALSE(Entry(*attune, 0)->similar());
    EXPECT_TRUE(Entry(*attune, 1)->similar());
    EXPECT_TRUE(attune->attunedSpells[0]->pressable());
    EXPECT_FALSE(attune->attunedSpells[1]->pressable());
    // An attuned spell offers removal; one that is not offers the places.
    Press(Entry(*attune, 1));
    EXPECT_TRUE(Active(*attune, "buttonRemoveSpellFromAttuned"));
    EXPECT_FALSE(Active(*attune, "setOnSlotsWidget"));
    Press(Entry(*attune, 2));
    EXPECT_FALSE(Active(*attune, "buttonRemoveSpellFromAttuned"));
    EXPECT_TRUE(Active(*attune, "setOnSlotsWidget"));
    // A place that holds a spell takes the new one.
    Press(attune->setOnSlotsButtons[2].get());
    EXPECT_THAT(Places(), ElementsAre(2, -1, 3, -1, -1, -1));
    EXPECT_EQ(Stored().atnsps, "2,-1,3,-1,-1,-1");
    EXPECT_FALSE(Active(*attune, "setOnSlotsWidget"));  // redrawn, selection cleared
    // Set directly with no event raised, so the next press has to read the places anew. Spell 2 is
    // now in 0 and 3; the removal clears place 0 only and leaves the one in 3.
    Live().AttunedSpells = {2, -1, 3, 2, -1, -1};
    Press(Entry(*attune, 1));
    Press(attune->buttonRemoveSpellFromAttuned.get());
    EXPECT_THAT(Places(), ElementsAre(-1, -1, 3, 2, -1, -1));
    // Still attuned once: the removal is offered again.
    EXPECT_TRUE(Active(*attune, "buttonRemoveSpellFromAttuned"));
}

TEST_F(SpellWindowsTest, SurplusAttunementButtonsAreHiddenAndUnknownSpellsLeftOut) {
    // Spell 44 has no definition, so it gets no button and is logged once.
    Live().CharacterSpells = {1, 2, 3, 44};
    auto* attune = ui->ShowPopUp<AttuneSpellsWindow>();
    EXPECT_THAT(Listed(*attune), ElementsAre(1, 2, 3));
    EXPECT_EQ(Logged("no spell 44 is defined"), 1);
    // Shrinks the list from three spells to one, which turns the other two buttons into spares.
    Live().CharacterSpells = {1};
    attune->RedrawFull();
    EXPECT_THAT(Listed(*attune), ElementsAre(1));
    EXPECT_FALSE(Active(*attune, "uIScrollView/spellGrid/1"));
    // The spare buttons lost their action as well.
    for (const auto& spare : attune->avaliableSpellButtons().spare)
        EXPECT_TRUE(spare->Pressed.Empty());
    // The count stays at 1 because the second drawing no longer meets spell 44.
    EXPECT_EQ(Logged("no spell 44 is defined"), 1);
}

TEST_F(SpellWindowsTest, BothWindowsFollowTheirEventWhileClosed) {
    Live().CharacterSpells = {1};
    auto* attune = ui->ShowPopUp<AttuneSpellsWindow>();
    attune->Close();
    auto* shop = ui->ShowPopUp<SpellVendorWindow>();
    shop->SetSpells({1, 2});
    shop->Close();
    Live().CharacterSpells = {1, 2};
    PlayerEntityOperator::SpellsAdded.Raise();
    // Puts spell 2 into place 0. The attunement window was drawn with spell 1 alone, so its entry
    // 1 exists, and is marked, only if the window redrew itself while closed.
    PlayerEntityOperator::AttuneSpell(0, 2);
    EXPECT_THAT(Listed(*shop), ElementsAre());
    EXPECT_TRUE(Entry(*attune, 1)->similar());
}

TEST_F(SpellWindowsTest, ATemplateWithoutSixPlacesIsNamed) {
    UIWindow* window = MakeWindow<AttuneSpellsWindow>(ui->transform(), "AttuneSpellsWindow");
    ASSERT_NE(window, nullptr);
    engine::Destroy(&window->transform().Find("attunedSpells/5")->gameObject());
    // A frame runs between the destruction and InitWindow, so the place is gone when the window
    // counts: 5 place buttons are left against 6 untouched choices.
    engine.Frame(0.01f);
    window->InitWindow();
    EXPECT_TRUE(log.Contains(
        "the template 'AttuneSpellsWindow' has 5 place buttons and 6 place choices, not 6"));
}

}  // namespace
}  // namespace tharnvale::testing
