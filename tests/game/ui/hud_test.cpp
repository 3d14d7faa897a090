/*
 * Checks the in-game display against a fake player and a plain character: spell rows, weapon
 * marks, herbs, gold, bars, prompts, touch controls, the lock mark and the labels over characters.
 * Data reaches the display in two ways, read from the player when the display opens and read again
 * when one of the player's events is raised, so a test changes a field first and raises the event
 * after it. Input runs the other way, from a touch element through the InputWrapper to counters in
 * the fixture. The display has to drop its listeners on closing, since the player, the character
 * and the camera processor all stay when it goes.
 */
#include <gmock/gmock.h>

#include <map>
#include <string>
#include <utility>

#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"

#include "game/ui/hud/game_play_window.h"
#include "game/ui/hud/hud_player.h"
#include "game/ui/popups/message_popups.h"
#include "login_fixture.h"
#include "player_character_fixture.h"

namespace tharnvale::testing {
namespace {

using ::testing::ElementsAre;

// Stands in for the player with plain public fields. Writing to a field tells nobody; the display
// learns of it when the test raises the matching event or opens the display again.
class FakeHudPlayer final : public IHudPlayer {
public:
    std::vector<int> AttunedSpells() override { return spells; }
    // Gives an icon for any id, even -1, so an empty slot stays blank only if the display checks
    // the id itself.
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
    bool CanBlockShield() override { return canBlock; }
    int CheckConsume(unsigned id) override { return id == GamePlayWindow::grassID ? herbs : 0; }
    // Takes the herbs without raising InventoryChanged, so the display has to redraw its count by
    // itself after using one.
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

    // Adds up the listeners of all seven events, so that a single number shows whether closing has
    // left one behind.
    size_t Listeners() const {
        return inventory.Count() + attuned.Count() + weaponChanged.Count() + gold.Count() +
               levelChanged.Count() + expChanged.Count() + statsUpdated.Count();
    }

    // Six spells fill two rows of three: indexes 0 to 2 are row 1 and indexes 3 to 5 are row 2.
    std::vector<int> spells{10, 11, 12, 13, 14, 15};
    std::vector<int> cast;
    // Weapon slots are numbered from 10, so slot 10 belongs to Mark0 and slot 12 to Mark2.
    int slot = 10;
    bool weapon = true;
    int level = 3;
    float exp = 0.25f;
    int freePoints = 0;
    int herbs = 2;
    bool locked = false;
    bool canBlock = true;
    int heals = 0;
    engine::Event<> inventory, attuned, weaponChanged, levelChanged, expChanged, statsUpdated;
    engine::Event<int> gold;
};

class HudTest : public LinkedUITest {
protected:
    // The player has to be in place before a test opens the display, which reads it on opening.
    // Health starts at 100 of 100.
    HudTest() {
        IHudPlayer::Set(&hudPlayer);
        character.stats.Hp().ChangeMaxValue(100);
        character.stats.Hp().SetCurrent(100);
    }
    // Members are destroyed after this body has run, so the shared pointer is cleared while
    // hudPlayer still exists.
    ~HudTest() override { IHudPlayer::Set(nullptr); }
    // Showing the display while it is open closes and opens it again, so a second call also serves
    // as a refresh from the fake player.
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
    // Five rounds make a leak add up: one listener left behind per closing would already spoil the
    // counts of the second round.
    for (int i = 0; i < 5; ++i) {
        GamePlayWindow* hud = Hud();
        ASSERT_NE(hud, nullptr);
        Hud();  // shown again while open: closed and opened
        // Eight listeners on seven events: two on levelChanged, one on statsUpdated and five on
        // the remaining five together.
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

// One spell list, the row to show and what its three buttons should offer.
struct RowCase {
    std::vector<int> spells;
    int row;
    std::vector<bool> pressable;
    std::vector<int> values;  // of the pressable buttons
};

// Button i of row r shows index (r - 1) * 3 + i. With four spells, row 2 starts at index 3 and
// shows 13, while indexes 4 and 5 lie past the end. Such a slot is treated like one that holds -1:
// dimmed to 0.3, without an icon and not pressable.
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
        // An earlier case may have closed the display on row 2, so this also shows that each
        // opening goes back to row 1.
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
                // The value of a button that cannot be pressed is not checked, since it has no
                // spell to stand for.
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
    // The third button of row 1 is index 2, which holds spell 12. Press and release together must
    // cast it once.
    Spell(*hud, 2)->OnPress(true);
    Spell(*hud, 2)->OnPress(false);
    EXPECT_THAT(hudPlayer.cast, ElementsAre(12));
    hudPlayer.spells = {20, 21, 22};
    // The list is now shorter and holds other ids; the event alone must make the open display read
    // it again.
    hudPlayer.attuned.Raise();
    EXPECT_EQ(Spell(*hud, 0)->callbackValue(), 20);
}

TEST_F(HudTest, HerbIsIgnoredWhileLockedWarnsWhenNoneAndHealsOtherwise) {
    GamePlayWindow* hud = Hud();
    EXPECT_EQ(Text(*hud, "Herb/Count"), "2");
    // The lock is checked before the stock: while it holds, a use takes no herb and brings up no
    // warning.
    hudPlayer.locked = true;
    hud->UseGrass();
    EXPECT_EQ(hudPlayer.herbs, 2);
    EXPECT_EQ(ui->GetWindow<MiniWarningPopUp>(), nullptr);
    hudPlayer.locked = false;
    hud->UseGrass();
    EXPECT_EQ(hudPlayer.herbs, 1);
    EXPECT_EQ(hudPlayer.heals, 1);
    // No event was raised after the herb was paid for, so the new count comes from UseGrass
    // itself.
    EXPECT_EQ(Text(*hud, "Herb/Count"), "1");
    hudPlayer.herbs = 0;
    // With no herb left the heal count stays at 1, and the warning appears instead.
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
    // The fade lasts three seconds, so 1.5 seconds brought it to 0.5. After the second gain and
    // 0.01 seconds the alpha must be near 0.997; a fade that carried on from the first gain would
    // be below 0.5.
    hudPlayer.gold.Raise(7);
    EXPECT_EQ(Text(*hud, "Gold"), "+7 gold");
    Advance(0.01f);
    EXPECT_GT(Label(*hud, "Gold")->alpha(), 0.98f);
    Advance(3.0f);
    EXPECT_FLOAT_EQ(Label(*hud, "Gold")->alpha(), 0.0f);
}

TEST_F(HudTest, TheSlotInHandLightsItsMarkAndTheButtonShowsItsWeapon) {
    for (const int slot : {10, 11, 12}) {
        // The slot is set before Hud opens the display again, and that opening moves the mark; no
        // event is raised for it.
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
    // Losing the weapon clears the sprite name but leaves the atlas as it was.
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
    // Spending points does not change the level, so the indicator has to listen to statsUpdated as
    // well as to levelChanged.
    hudPlayer.freePoints = 0;
    hudPlayer.statsUpdated.Raise();
    EXPECT_FALSE(Active(*hud, "FreePointsWaiting"));
    hudPlayer.exp = 0.75f;
    hudPlayer.expChanged.Raise();
    EXPECT_FLOAT_EQ(
        hud->transform().Find("Exp")->gameObject().GetComponent<engine::UIProgressBar>()->value(),
        0.75f);
    // The new item mark comes on with an inventory change and goes off once the inventory is
    // opened.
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
    // Half of the 100 health is taken. Two seconds are enough for the trailing slider to catch up
    // with the main one at 0.5.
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
    // One action adds 1 and the other 10, so the sum shows which prompt was used and how often.
    int used = 0;
    hud->OnPopUsePreview({0, 0, 5}, "chest", "Icons", "Chest", "Open", [&] { ++used; });
    hud->OnPopUsePreview({1, 0, 5}, "door", "Icons", "Door", "Enter", [&] { used += 10; });
    ASSERT_EQ(hud->popPreviews().size(), 2u);
    // This pointer belongs to the entry in the list, so it is not used again after OnPopHide has
    // removed that entry.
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
    // An id that no prompt has is passed over, and ClearLabels then removes the door prompt that
    // is left.
    hud->OnPopHide("nothing");
    hud->ClearLabels();
    EXPECT_TRUE(hud->popPreviews().empty());
}

// Adds a counter for each input event, so a test can see what a control sets off. The events
// belong to the InputWrapper, and the display has to find its way to them.
class HudControlsTest : public HudTest {
protected:
    HudControlsTest() {
        InputWrapper& input = Singleton<InputWrapper>::Current();
        input.Dodge += [this] { ++hub["dodge"]; };
        input.SpamAttack += [this] { ++hub["attack"]; };
        input.BlockShieldChanged += [this] { ++hub["block"]; };
        input.WantSwapWeapon += [this] { ++hub["swap"]; };
        // Assigned and not added with +=, so LockTarget holds one handler, while the events above
        // can have several.
        input.LockTarget = [this] { ++hub["lock"]; };
    }
    // A press followed by its release, without a drag between them. ASSERT_NE leaves only this
    // function, so the calling test goes on after a missing control.
    void Tap(GamePlayWindow& hud, int control) {
        TouchElement* c = hud.touchElement(control);
        ASSERT_NE(c, nullptr) << control;
        c->OnPress(true);
        c->OnPress(false);
    }
    // Looking up a name that was never counted adds it with 0, so a comparison with 0 works for an
    // event that did not happen.
    std::map<std::string, int> hub;
};

TEST_F(HudControlsTest, EachControlReachesItsHubEventOnlyWhileTheDisplayIsOpen) {
    struct Case {
        int control;
        const char* event;
    };
    GamePlayWindow* hud = Hud();
    // Control 0 is left out because it is the stick, which reports a direction and has a test of
    // its own.
    for (const Case& c : {Case{1, "dodge"}, Case{2, "lock"}, Case{3, "attack"}, Case{4, "block"}}) {
        Tap(*hud, c.control);
        EXPECT_EQ(hub[c.event], 1) << c.event;
    }
    auto* weapon = hud->transform().Find("Weapon")->gameObject().GetComponent<SimpleSpriteButton>();
    weapon->OnPress(true);
    weapon->OnPress(false);
    EXPECT_EQ(hub["swap"], 1);
    EXPECT_EQ(hub.size(), 5u);

    ui->HideAll();
    // Closing switches the controls off and must also let go of them, or one held at that moment
    // would still count as pressed at the next opening.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(hud->touchElement(i)->gameObject().activeSelf());
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(hud->touchElement(i)->Pressed);
    // Two openings in a row would leave two listeners if the second did not close first, and the
    // single press below would then take the count from 1 to 3.
    Hud();
    Hud();
    weapon->OnPress(true);
    weapon->OnPress(false);
    EXPECT_EQ(hub["swap"], 2);  // one listener however often it opened
    EXPECT_EQ(Singleton<CameraProccesor>::Current().OnLockTarget.Count(), 1u);
    ui->HideAll();
    EXPECT_EQ(Singleton<CameraProccesor>::Current().OnLockTarget.Count(), 0u);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""))
        << ::testing::PrintToString(log.texts());
}

TEST_F(HudControlsTest, BlockIsHalfSeenAndDeafWithoutAShieldToRaise) {
    // Set before the display opens, so the first check already finds that no block is possible:
    // the control is drawn at 0.5 and its tap never reaches the hub.
    hudPlayer.canBlock = false;
    GamePlayWindow* hud = Hud();
    TouchElement* block = hud->touchElement(GamePlayWindow::kBlockControl);
    EXPECT_FLOAT_EQ(Alpha(*hud, "Controls/Block"), 0.5f);
    Tap(*hud, GamePlayWindow::kBlockControl);
    EXPECT_EQ(hub["block"], 0);
    hudPlayer.canBlock = true;
    hudPlayer.inventory.Raise();  // a shield put on
    EXPECT_FLOAT_EQ(Alpha(*hud, "Controls/Block"), 1.0f);
    EXPECT_FALSE(block->ignore);
    Tap(*hud, GamePlayWindow::kBlockControl);
    EXPECT_EQ(hub["block"], 1);
}

TEST_F(HudControlsTest, TheStickReportsThroughTheHubForwardFirst) {
    std::vector<std::pair<float, float>> moved;
    Singleton<InputWrapper>::Current().DeltaPosition +=
        [&](float v, float h) { moved.emplace_back(v, h); };
    // The values 1.0 and 0.5 differ, so a display that swapped forward and sideways on the way to
    // the hub would fail the pair below.
    GamePlayWindow* hud = Hud();
    auto* stick = static_cast<JoystickController*>(hud->touchElement(0));
    EXPECT_GT(stick->rootPosition().x, 0.0f);
    EXPECT_GT(stick->rootPosition().y, 0.0f);
    ASSERT_TRUE(stick->OnJoydeltaChanged);
    stick->OnJoydeltaChanged(1.0f, 0.5f);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(1.0f, 0.5f));
}

TEST_F(HudControlsTest, LockMarkFollowsTheLockAndThePingOnlyShowsWithoutOne) {
    GamePlayWindow* hud = Hud();
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    // With no target locked the ping may show. Locking one hides it, and a further ping is refused
    // until the lock is gone.
    hud->PingMark(true);
    EXPECT_TRUE(hud->pingLockMark()->activeSelf());
    engine::SceneObject& target = engine.CreateObject("Target");
    camera.OnLockTarget.Raise(&target);
    EXPECT_FALSE(hud->pingLockMark()->activeSelf());
    EXPECT_TRUE(hud->targetLocked());
    LockTargetMark* mark = hud->lockMark();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->targetLocked());
    EXPECT_TRUE(mark->activeMarker->activeSelf());
    // The marker starts at twice its size and shrinks. By 0.6 seconds the animation is over and
    // the scale is close to 1.
    EXPECT_FLOAT_EQ(mark->markerTransform->transform().localScale().x, 2.0f);
    hud->PingMark(true);
    EXPECT_FALSE(hud->pingLockMark()->activeSelf());
    Advance(0.6f);
    EXPECT_FALSE(mark->animation);
    EXPECT_LT(mark->markerTransform->transform().localScale().x, 1.1f);

    // Nobody tells the mark that its target has gone; it has to notice by itself as time advances
    // and put its marker away.
    engine::Destroy(&target);
    Advance(0.05f);
    EXPECT_FALSE(mark->targetLocked());
    EXPECT_FALSE(mark->activeMarker->activeSelf());

    engine::SceneObject& other = engine.CreateObject("Other");
    camera.OnLockTarget.Raise(&other);
    // Here the target still exists, so the release comes from HideLock alone. It clears the lock
    // in the display and in the mark, and pings may show again.
    hud->HideLock();
    EXPECT_FALSE(hud->targetLocked());
    EXPECT_FALSE(mark->activeMarker->activeSelf());
    hud->PingMark(true);
    EXPECT_TRUE(hud->pingLockMark()->activeSelf());
}

TEST_F(HudControlsTest, LabelsTakeDamageByIdAndTheBossBarIsOne) {
    GamePlayWindow* hud = Hud();
    BaseTickElement hpA, hpB, hpBoss;
    for (BaseTickElement* hp : {&hpA, &hpB, &hpBoss}) {
        hp->ChangeMaxValue(100);
        hp->SetCurrent(100);
    }
    engine::SceneObject& a = engine.CreateObject("A");
    // Two characters join with the same id but separate health, which shows later that a lookup by
    // id takes the first match. Ann joins with the last flag true and gets a white name, the other
    // with false and gets a red one.
    hud->OnCharacterJoined(&a.transform(), "Ann", "a", &hpA, false, true);
    hud->OnCharacterJoined(&a.transform(), "", "a", &hpB, false, false);
    // The boss has no transform to follow. It goes to the one boss bar and not into the list,
    // which therefore keeps two labels.
    hud->OnCharacterJoined(nullptr, "Warden", "warden", &hpBoss, true, false);
    ASSERT_EQ(hud->characterLabels().size(), 2u);
    CharacterGameplayLabel* first = hud->characterLabels()[0].get();
    CharacterGameplayLabel* second = hud->characterLabels()[1].get();
    CharacterGameplayLabel* boss = hud->bossLabel();
    EXPECT_EQ(first->nicknameLabel->text(), "Ann");
    EXPECT_EQ(first->nicknameLabel->color(), engine::Color::white());
    EXPECT_EQ(second->nicknameLabel->color(), engine::Color(1, 0, 0, 1));
    EXPECT_TRUE(boss->gameObject().activeSelf());
    EXPECT_EQ(boss->nicknameLabel->text(), "Warden");

    hud->ShowDamage("a", 42);
    hud->ShowDamage("warden", "Block");
    // An id without a label is ignored; nothing is created for it.
    hud->ShowDamage("nobody", 7);
    EXPECT_EQ(first->damageLabel->text(), "42");
    EXPECT_FLOAT_EQ(first->damageLabel->alpha(), 1.0f);
    EXPECT_EQ(second->damageLabel->text(), "");
    EXPECT_EQ(boss->damageLabel->text(), "Block");
    // The number fades over two seconds, so one second leaves 0.5. After the second hit and 0.01
    // seconds it must be back near 0.995.
    Advance(1.0f);
    EXPECT_NEAR(first->damageLabel->alpha(), 0.5f, 0.02f);
    hud->ShowDamage("a", 5);  // restarts the fade
    Advance(0.01f);
    EXPECT_GT(first->damageLabel->alpha(), 0.98f);

    // Each bar follows the element it was joined with: 25 of 100 lost leaves Ann at 0.75, and the
    // label that shares her id stays full.
    hpA.RemoveCurrent(25);
    EXPECT_FLOAT_EQ(first->currentHpSlider->value(), 0.75f);
    EXPECT_FLOAT_EQ(second->currentHpSlider->value(), 1.0f);

    // Removes the first label with this id only, so the second one moves to the front of the list.
    hud->OnCharacterDisconnected("a");
    ASSERT_EQ(hud->characterLabels().size(), 1u);
    EXPECT_EQ(hud->characterLabels()[0].get(), second);
    hud->OnCharacterDisconnected("warden");
    // The boss bar is hidden rather than removed, since it is a fixed part of the display and can
    // serve the next boss.
    EXPECT_FALSE(boss->gameObject().activeSelf());
    hud->OnCharacterDisconnected("nobody");
    EXPECT_EQ(hud->characterLabels().size(), 1u);
    Advance(2.5f);  // the destroyed label's fade is gone with it
    hud->ClearLabels();
    EXPECT_TRUE(hud->characterLabels().empty());
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""))
        << ::testing::PrintToString(log.texts());
}

TEST_F(HudControlsTest, ALabelShowsOnlyWhileItsCharacterIsAheadAndNearerThan19) {
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    camera.SetOnReady([] {});
    // The distance is measured from the render camera, so the rig has to exist before a label can
    // be placed.
    camera.EnterGameState();  // the rig and its render camera
    ASSERT_NE(CameraProccesor::Camera(), nullptr);
    GamePlayWindow* hud = Hud();
    struct Case {
        float z;
        bool shown;
    };
    // The limit itself is outside: 18.9 is shown and 19.0 is not. A character exactly at the
    // camera, at 0, is as little ahead as one behind it at -1.
    for (const Case& c : {Case{18.9f, true}, Case{19.0f, false}, Case{5.0f, true},
                          Case{-1.0f, false}, Case{0.0f, false}}) {
        const engine::Transform& eye = CameraProccesor::Camera()->transform();
        engine::SceneObject& look = engine.CreateObject("Look");
        // Placed along the view direction of the camera, so that only the distance and its sign
        // differ from case to case.
        look.transform().SetPosition(eye.position() + eye.forward() * c.z);
        hud->OnCharacterJoined(&look.transform(), "", "x", nullptr, false, false);
        CharacterGameplayLabel* label = hud->characterLabels().back().get();
        // Joining alone does not place the label; time has to advance for it to be moved to its
        // character or out of view.
        Advance(0.02f);
        // A label that should not be seen is moved to fallOffPos, so its position is compared and
        // not whether it is active.
        const bool offScreen =
            label->transform().localPosition() == CharacterGameplayLabel::fallOffPos;
        EXPECT_EQ(!offScreen, c.shown) << c.z;
        // The label goes before the object it follows, and the list is empty again for the next
        // case.
        hud->OnCharacterDisconnected("x");
        engine::Destroy(&look);
    }
}

TEST_F(HudControlsTest, AMissingControlIsNamedAndTheOthersStillWork) {
    GamePlayWindow* hud = Hud();
    // The display is closed before its part is destroyed, and the log is cleared after that, so
    // the error found below comes from InitWindow.
    ui->HideAll();
    engine.DestroyImmediate(&hud->transform().Find("Controls/Block")->gameObject());
    log.Clear();
    hud->InitWindow();  // as a template without the control builds it
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no such part 'Controls/Block'"));
    Hud();
    EXPECT_EQ(hud->touchElement(GamePlayWindow::kBlockControl), nullptr);
    // The missing control leaves an empty place and does not shift the others: 1 is still the
    // dodge and 3 the attack.
    Tap(*hud, 1);
    Tap(*hud, 3);
    EXPECT_EQ(hub["dodge"], 1);
    EXPECT_EQ(hub["attack"], 1);
    hudPlayer.inventory.Raise();  // the block check has nothing to fade
}

}  // namespace
}  // namespace tharnvale::testing
