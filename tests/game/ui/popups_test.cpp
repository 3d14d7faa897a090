/*
 * Shows each pop-up through the window manager, calls the methods its buttons would call, and
 * checks labels, visibility, fading and how often callbacks run. Callbacks write into local
 * counters or lists, so a second run or a lost one changes the numbers. The manager reuses its
 * windows: tests show a pop-up again and go on using the pointer from the first time. Timed
 * pop-ups move only through Advance, and the expected alpha values follow from the seconds added
 * up so far.
 */
#include <gmock/gmock.h>

#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_root.h"
#include "game/characters/entity/character_entity.h"
#include "game/characters/entity/entity_manager.h"
#include "game/progression/player_entity.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/popups/count_selection_popup.h"
#include "game/ui/popups/loading_fade.h"
#include "game/ui/popups/message_popups.h"
#include "ui_fixture.h"

namespace tharnvale::testing {
namespace {

// Every pair of windows shown as pop-ups, the second after the first: wherever the second
// has something that takes touches over one of the first's controls, the tap goes to the
// second, unless the first's template places it higher (an error over a picker).
TEST_F(UIManagerTest, APopUpShownLaterTakesTheTouchesItCovers) {
    // Climbs from the object to the root, counting the window's own object as inside it.
    const auto within = [](const engine::SceneObject& object, const UIWindow& window) {
        for (const engine::Transform* t = &object.transform(); t; t = t->parent())
            if (t == &window.transform()) return true;
        return false;
    };
    const engine::UIRoot* root = ui->gameObject().GetComponent<engine::UIRoot>();
    ASSERT_NE(root, nullptr);
    for (int a = 0; a < kWindowCount; ++a) {
        for (int b = 0; b < kWindowCount; ++b) {
            // Both orders of a pair are tried, since whichever is shown second has to win; only a
            // window paired with itself is left out.
            if (a == b) continue;
            ui->HideAll();
            UIWindow* under = ui->ShowPopUp(static_cast<UIWindowEnum>(a));
            UIWindow* over = ui->ShowPopUp(static_cast<UIWindowEnum>(b));
            ASSERT_TRUE(under && over);
            // Strictly lower only: at equal template depth the order of showing must decide, so
            // those pairs are still checked.
            if (over->templateDepth() < under->templateDepth()) continue;
            for (const engine::UICollider* c :
                 under->gameObject().GetComponentsInChildren<engine::UICollider>()) {
                if (!c->takesHits()) continue;
                // The collider's centre goes from local to world to screen space, because the
                // raycast takes a screen point.
                const engine::Vector2 at = root->WorldToScreen(
                    c->transform().TransformPoint(engine::Vector3(c->localRect().center())));
                const std::vector<engine::UIHit> hits = engine::UIRaycastAll(engine, at);
                // Looks through the whole stack of hits, not just the top one, to learn whether
                // the later window has anything at this point. Without that, the tap rightly
                // belongs to the window below.
                const bool covered = std::any_of(hits.begin(), hits.end(), [&](const auto& h) {
                    return within(h.collider->gameObject(), *over);
                });
                if (!covered) continue;
                // The first hit is the one that gets the tap. The list cannot be empty here, as
                // covered was found in it.
                EXPECT_TRUE(within(hits.front().collider->gameObject(), *over))
                    << WindowName(over->WindowEnum) << " shown over "
                    << WindowName(under->WindowEnum) << " lets a tap through to "
                    << hits.front().collider->gameObject().name();
            }
        }
    }
}

TEST_F(UIManagerTest, ConfirmationAnswersOnceThroughTheShownLayout) {
    auto* accept = ui->ShowPopUp<AcceptWindow>();
    std::vector<bool> answers;
    accept->Show(
        "Buy Iron Sword for 120 gold?", [&](bool a) { answers.push_back(a); }, "Buy");
    EXPECT_EQ(Text(*accept, "variantDva/Text"), "Buy Iron Sword for 120 gold?");
    EXPECT_EQ(Text(*accept, "variantDva/Apply/Label"), "Buy");
    EXPECT_TRUE(Active(*accept, "variantDva"));
    EXPECT_FALSE(Active(*accept, "variantTri"));
    accept->Apply();
    // The answer was already given by Apply, so this must add nothing to the list.
    accept->Cancel();
    EXPECT_THAT(answers, ::testing::ElementsAre(true));
    EXPECT_FALSE(accept->isOpen());

    ui->ShowPopUp<AcceptWindow>();
    // Left unanswered and replaced by the next call. Its callback stores the opposite value, so if
    // it ran in place of the new one, the right button would add true where false is expected.
    accept->ShowThird(
        "Conflict", [&](bool a) { answers.push_back(!a); }, "Overwrite", "Load Save");
    accept->ShowThird(
        "Conflict", [&](bool a) { answers.push_back(a); }, "Overwrite", "Load Save");
    EXPECT_EQ(Text(*accept, "variantTri/Left/Label"), "Load Save");
    EXPECT_EQ(Text(*accept, "variantTri/Right/Label"), "Overwrite");
    accept->ApplyRight();
    // A second answer after the first, which must again be ignored.
    accept->ApplyLeft();
    EXPECT_THAT(answers, ::testing::ElementsAre(true, false));
}

// A limit, the presses in order, and the count that Buy must report.
struct PickerCase {
    int limit;
    std::vector<std::string> steps;  // "+", "-", or a step size
    int expected;
};

TEST_F(UIManagerTest, QuantityPickerStaysWithinOneAndItsLimit) {
    // With limit 5, "3", "+", "+" goes 0, 3, then 6 cut to 5; "5", "+", "1", "-" goes 5, then 4.
    // Stepping down stops at 1, even from the starting 0. A limit of 0 leaves nothing to pick, so
    // the count stays 0.
    const PickerCase cases[] = {
        {5, {"+"}, 1}, {5, {"-"}, 1}, {5, {"3", "+", "+"}, 5}, {5, {"5", "+", "1", "-"}, 4},
        {0, {"+"}, 0}, {0, {"-"}, 0}, {2, {"5", "-", "-"}, 1},
    };
    auto* picker = ui->ShowPopUp<CountSelectionPopUp>();
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(c.limit);
        ui->ShowPopUp<CountSelectionPopUp>();
        // A count the picker should not report, so a callback that never ran shows as -1.
        int reported = -1;
        picker->Show(c.limit, [&](int n) { reported = n; });
        // The display starts at 0, below the smallest count that can be picked, and keeps it until
        // the first step.
        EXPECT_EQ(Text(*picker, "Current"), "0");
        for (const std::string& s : c.steps) {
            if (s == "+")
                picker->AddValue();
            else if (s == "-")
                picker->RemoveValue();
            else
                picker->ScrollValue(std::stoi(s));
        }
        picker->Buy();
        EXPECT_EQ(reported, c.expected);
        EXPECT_LE(reported, std::max(c.limit, 0));
    }
    int closed = -1;
    ui->ShowPopUp<CountSelectionPopUp>();
    picker->Show(9, [&](int n) { closed = n; });
    picker->AddValue();
    picker->SClose();
    picker->SClose();
    // Closing is not buying: 0 is reported although one had been added.
    EXPECT_EQ(closed, 0);
}

TEST_F(UIManagerTest, WarningKeepsAnUnansweredCallbackAndRunsItOnce) {
    auto* warning = ui->ShowPopUp<WarningPopUp>();
    int calls = 0;
    warning->Show("While playing offline, all your data will be saved locally.", [&] { ++calls; });
    // Replaces the text but brings no callback, so the one from the first call stays waiting.
    warning->Show("Not enough gold");
    EXPECT_EQ(Text(*warning, "Text"), "Not enough gold");
    warning->SClose();
    ui->ShowPopUp<WarningPopUp>();
    // The callback was used up by the first close, so closing the reopened window must not run it
    // again.
    warning->SClose();
    EXPECT_EQ(calls, 1);
}

TEST_F(UIManagerTest, ErrorOffersTheActionButtonOnlyWithAnAction) {
    auto* error = ui->ShowPopUp<ErorrPopUp>();
    // The button caption is passed but there is no action, so the plain Ok is shown and the
    // caption has no effect.
    error->SetStatus("Please use more than 3 letters", "Short Nickname", nullptr, "Recconect");
    EXPECT_EQ(Text(*error, "Title"), "Short Nickname");
    EXPECT_EQ(Text(*error, "Text"), "Please use more than 3 letters");
    EXPECT_TRUE(Active(*error, "Ok"));
    EXPECT_FALSE(Active(*error, "Action"));

    int runs = 0;
    error->SetStatus(
        "Lost connection", "Error", [&] { ++runs; }, "Recconect");
    EXPECT_TRUE(Active(*error, "Action"));
    EXPECT_FALSE(Active(*error, "Ok"));
    EXPECT_EQ(Text(*error, "Action/Label"), "Recconect");
    // The action runs and the window closes in the same call.
    error->Pressed();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(error->isOpen());
}

TEST_F(UIManagerTest, MiniWarningFadesOverFourSecondsAndRestartsOnANewCall) {
    auto* mini = ui->ShowPopUp<MiniWarningPopUp>();
    mini->Show("Not enough healing grass");
    const engine::UILabel* label = Label(*mini, "Message");
    EXPECT_FLOAT_EQ(label->alpha(), 1.0f);
    EXPECT_TRUE(label->useFloatSpacing());
    Advance(2.0f);
    // Half of the four seconds has passed, so half of the alpha is left.
    EXPECT_NEAR(label->alpha(), 0.5f, 0.02f);
    mini->Show("Require Weapon");
    EXPECT_FLOAT_EQ(label->alpha(), 1.0f);
    EXPECT_EQ(label->text(), "Require Weapon");
    // Counted from the second Show: 3.9 s leaves about 0.025 of alpha. Without the restart, 5.9 s
    // would have gone by and the label would already be clear.
    Advance(3.9f);
    EXPECT_GT(label->alpha(), 0.0f);
    Advance(0.2f);
    EXPECT_FLOAT_EQ(label->alpha(), 0.0f);
    // Only the text fades; the window itself stays open.
    EXPECT_TRUE(mini->isOpen());
}

TEST_F(UIManagerTest, LocationBannerFadesInHoldsFadesOutAndCloses) {
    auto* banner = ui->ShowPopUp<PreviewLocationPopUp>();
    banner->Show("Refuge Cursed Humans");
    Advance(1.2f);
    // The fade-in takes 2.4 s, so 1.2 s gives one half.
    EXPECT_NEAR(banner->labelAlpha(), 0.5f, 0.02f);
    Advance(1.3f);  // 2.5 s: the second phase, from 2 down, holds the name at full
    EXPECT_FLOAT_EQ(banner->labelAlpha(), 1.0f);
    Advance(1.7f);  // 4.2 s: the second phase is just short of 1
    EXPECT_FLOAT_EQ(banner->labelAlpha(), 1.0f);
    // Now 5.2 s, or 2.8 s into the second phase. Falling from 2 to 0 over 3.7 s, its value is
    // about 0.49, below 1 at last, so the name is visibly fading.
    Advance(1.0f);
    EXPECT_LT(banner->labelAlpha(), 1.0f);
    EXPECT_TRUE(banner->isOpen());
    Advance(1.0f);  // past 2.4 + 3.7 s
    EXPECT_FALSE(banner->isOpen());
    EXPECT_FLOAT_EQ(banner->labelAlpha(), 0.0f);
}

TEST_F(UIManagerTest, LoadingFadeRunsEachCallbackOnceAndSkipDropsTheFadeOut) {
    auto* fade = ui->ShowPopUp<LoadingFade>();
    int hidden = 0, opened = 0, skipped = 0;
    fade->OnLoadIn([&] { ++hidden; });
    // The fade to black needs about 1.5 s: at 1.4 s the callback must still wait, and at 1.6 s it
    // must have run.
    Advance(1.4f);
    EXPECT_EQ(hidden, 0);
    Advance(0.2f);
    EXPECT_EQ(hidden, 1);
    EXPECT_FLOAT_EQ(fade->blackAlpha(), 1.0f);

    fade->SubscribeSkip([&] { ++skipped; });
    // The true asks for the Skip button, which is checked on the next line.
    fade->OnLoadOut([&] { ++opened; }, true);
    EXPECT_TRUE(Active(*fade, "Skip"));
    Advance(0.5f);
    // Clears the black at once. The second call must not run the skip callback again.
    fade->Skip();
    fade->Skip();
    EXPECT_FLOAT_EQ(fade->blackAlpha(), 0.0f);
    // Long enough for a fade-out that was still running to finish and call its callback late.
    Advance(2.0f);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(hidden, 1);
}

// The fade to black of a state change keeps hits off the player's character from its
// first frame: its dodge flag is set, and no other character's. Without a character (the
// login, or a scene without an entity manager) it fades all the same.
TEST_F(UIManagerTest, TheStateChangeFadeSetsThePlayersCharacterDodging) {
    auto* fade = ui->ShowPopUp<LoadingFade>();
    int loaded = 0;
    // First round: no entity manager exists yet.
    fade->OnLoad([&] { ++loaded; });
    Advance(0.6f);
    EXPECT_EQ(loaded, 1);

    // PlayerEntity is static, so the id is kept here and put back at the end.
    const std::string kept = PlayerEntity::CurrentCharacter.GUID;
    PlayerEntity::CurrentCharacter.GUID = "5d8a3f1e-0000-4000-8000-00000000a11c";
    auto* manager = engine.CreateObject("Entities").AddComponent<EntityManager>();
    // Second round: the manager exists, but no character has been created in it.
    fade->OnLoad([&] { ++loaded; });
    Advance(0.6f);
    EXPECT_EQ(loaded, 2);

    CharacterEntity* player =
        manager->CreateControlledEntities<CharacterEntity>(PlayerEntity::MainCharacterGUID());
    CharacterEntity* npc = manager->CreateControlledEntities<CharacterEntity>("Swordsman3");
    ASSERT_TRUE(player && npc);
    fade->OnLoad([&] { ++loaded; });
    // Checked before any time passes, so the flag must be set by OnLoad itself and not by a later
    // frame.
    EXPECT_TRUE(player->InfoComponent.Dodge);
    EXPECT_FALSE(npc->InfoComponent.Dodge);
    Advance(0.6f);
    EXPECT_EQ(loaded, 3);
    EXPECT_TRUE(player->InfoComponent.Dodge);
    manager->ClearCharacters();
    PlayerEntity::CurrentCharacter.GUID = kept;
}

TEST_F(UIManagerTest, StatusToastBlinksWhileItLivesThenCloses) {
    auto* toast = ui->ShowPopUp<StatusInvadePopUp>();
    toast->Show("[ff0000]Bjorn[-] joined", 3.0f);
    const engine::UILabel* label = Label(*toast, "Text");
    EXPECT_EQ(label->renderedText(), "[ff0000]Bjorn[-] joined");
    EXPECT_TRUE(toast->InProcces());
    Advance(1.0f);
    // The blink runs from full to clear in one second and back in the next, so the alpha is 0 at 1
    // s and 1 at 2 s.
    EXPECT_NEAR(toast->textAlpha(), 0.0f, 0.02f);
    Advance(1.0f);
    EXPECT_NEAR(toast->textAlpha(), 1.0f, 0.02f);
    // 3.05 s in all, just past the 3 s given to Show.
    Advance(1.05f);
    EXPECT_FALSE(toast->isOpen());
    EXPECT_FALSE(toast->InProcces());
}

}  // namespace
}  // namespace tharnvale::testing
