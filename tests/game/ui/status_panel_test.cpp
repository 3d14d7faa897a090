/*
 * Feeds statuses into a plain player and checks which icons the tick status panel shows, where
 * they sit and what happens to them on expiry. The fixture builds the panel by hand, with an
 * inactive pool and two grid rows below it, and leaves Init to each test. After Init the panel
 * follows the player's status events, so Add and Execute on the player are enough to change the
 * icons. Drop ends that link.
 */
#include <gmock/gmock.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_grid.h"
#include "game/ui/hud/tick_status_panel.h"
#include "player_character_fixture.h"

namespace tharnvale::testing {
namespace {

class StatusPanelTest : public ::testing::Test {
protected:
    StatusPanelTest() {
        engine::SceneObject& object = engine.CreateObject("TickStatusPanel");
        panel = object.AddComponent<TickStatusPanel>();
        engine::SceneObject& pool = engine.CreateObject("Pool");
        pool.transform().SetParent(&object.transform(), false);
        pool.SetActive(false);
        // The panel's references are filled in here because they have to be in place before a test
        // calls Init.
        panel->Pool = &pool;
        panel->buffStack = Row("Buffs", 100.0f);
        panel->debuffStack = Row("Debuffs", 0.0f);
    }
    engine::UIGrid* Row(const char* name, float y) {
        engine::SceneObject& row = engine.CreateObject(name);
        row.transform().SetParent(&panel->transform(), false);
        row.transform().SetLocalPosition({-200.0f, y, 0.0f});
        return row.AddComponent<engine::UIGrid>();
    }
    // (spell, buff, stack) of every shown icon, in order.
    std::vector<std::tuple<int, bool, int>> Icons() const {
        std::vector<std::tuple<int, bool, int>> out;
        for (const auto& v : panel->shown()) out.emplace_back(v->M_TD, v->buff(), v->stack);
        return out;
    }
    void Add(const std::shared_ptr<MetaSpell>& spell) { player.statuses.AddStackStatus(spell, 0); }

    // Declared first and so destroyed last: the panel and its rows are objects of this engine, and
    // the raw panel pointer is only good while it lives.
    engine::Engine engine;
    engine::LogCapture log;
    PlainPlayer player;
    TickStatusPanel* panel = nullptr;
};

TEST_F(StatusPanelTest, StacksBySpellAndPolarityAndShowsFillOnlyForALoneStatus) {
    panel->Init();
    const auto haste = StatusSpell(1, true);
    Add(haste);
    Add(haste);
    Add(StatusSpell(2, false));
    Add(StatusSpell(1, false));  // same spell, other polarity: its own icon
    using ::testing::ElementsAre;
    using T = std::tuple<int, bool, int>;
    // Icons keep the order in which their first status arrived; the second haste raises the stack
    // of the first icon and adds none.
    EXPECT_THAT(Icons(), ElementsAre(T{1, true, 2}, T{2, false, 1}, T{1, false, 1}));

    // These raw pointers are used again after Execute below, which works because no status has run
    // out by then and the icons stay shown.
    TickStatusView* stacked = panel->shown()[0].get();
    TickStatusView* lone = panel->shown()[1].get();
    EXPECT_EQ(stacked->stackL->text(), "2");
    EXPECT_FALSE(stacked->filling->gameObject().activeSelf());
    EXPECT_EQ(lone->stackL->text(), "");
    EXPECT_TRUE(lone->filling->gameObject().activeSelf());
    EXPECT_EQ(lone->icon->spriteName(), "Spell2");
    EXPECT_EQ(lone->icon->color(), lone->debuffColor);
    EXPECT_EQ(stacked->transform().parent(), &panel->buffStack->transform());
    EXPECT_EQ(lone->transform().parent(), &panel->debuffStack->transform());

    player.statuses.Execute(5.0f);  // half of their time: the redraw sets the lone fills
    EXPECT_NEAR(lone->filling->fillAmount(), 0.5f, 1e-4f);
    // A stack has no single remaining time to show, so its hidden fill stays full while the lone
    // one drops to half.
    EXPECT_FLOAT_EQ(stacked->filling->fillAmount(), 1.0f);
}

TEST_F(StatusPanelTest, ExpiredIconsArePooledAndReusedSoThePoolKeepsThePeak) {
    panel->Init();
    Add(StatusSpell(1, true, 1.0f));
    Add(StatusSpell(2, true, 1.0f));
    Add(StatusSpell(3, false, 3.0f));
    // Ends the two statuses of length 1 and leaves the third, of length 3, running.
    player.statuses.Execute(1.0f);
    EXPECT_THAT(Icons(), ::testing::ElementsAre(std::tuple<int, bool, int>{3, false, 1}));
    EXPECT_EQ(panel->pooled(), 2u);
    // A pooled icon must have given up its sprite name, so nothing of the old spell is left on it
    // for its next use.
    for (const auto& pooled : panel->Pool->transform().children())
        EXPECT_EQ(pooled->gameObject().GetComponent<TickStatusView>()->icon->spriteName(), "");

    Add(StatusSpell(4, true));
    Add(StatusSpell(5, true));
    EXPECT_EQ(panel->pooled(), 0u);
    EXPECT_EQ(panel->shown().size(), 3u);
    // The pool is a child of the panel and inactive objects are included, so a total of 3 proves
    // both new icons came from the pool and no extra view was created.
    EXPECT_EQ(panel->gameObject().GetComponentsInChildren<TickStatusView>(true).size(), 3u);
}

TEST_F(StatusPanelTest, DebuffRowMovesDownByTheBuffCount) {
    panel->Init();
    // The buff row is the reference: it sits at 100, so the debuff row is expected at 95 with no
    // buffs, 45 with 1 to 15 and -5 with 16, wherever it started.
    const float buffY = panel->buffStack->transform().localPosition().y;
    struct Case {
        int buffs;
        float drop;
    };
    int next = 100;
    // Carried from case to case, since buffs are only ever added, so the cases must be listed in
    // rising order of count.
    int buffs = 0;
    for (const Case c :
         {Case{0, 0}, Case{1, 50}, Case{8, 50}, Case{9, 50}, Case{15, 50}, Case{16, 100}}) {
        // Every status gets a new spell number, because repeated ones would stack into one icon
        // instead of lengthening the row.
        for (; buffs < c.buffs; ++buffs) Add(StatusSpell(next++, true));
        Add(StatusSpell(next++, false));  // a debuff, so the row has something and shifts
        EXPECT_FLOAT_EQ(panel->debuffStack->transform().localPosition().y, buffY - 5.0f - c.drop)
            << c.buffs << " buffs";
        EXPECT_FLOAT_EQ(panel->debuffStack->transform().localPosition().x, -200.0f);
    }
}

TEST_F(StatusPanelTest, DropStopsWatchingAndWithoutACharacterNothingIsWatched) {
    panel->Drop();  // watching nothing: nothing happens
    panel->Init();
    EXPECT_TRUE(panel->watching());
    panel->Drop();
    EXPECT_FALSE(panel->watching());
    EXPECT_EQ(player.statuses.TickStatusShift.Count(), 0u);
    EXPECT_EQ(player.statuses.TickStatusRedraw.Count(), 0u);
    // Added after Drop, so the player has the status but the panel must not show it.
    Add(StatusSpell(1, true));
    EXPECT_TRUE(panel->shown().empty());

    PlayerStatsLink::Set(nullptr);
    panel->Init();  // no character: nothing to watch
    EXPECT_FALSE(panel->watching());
    // The link is shared state, so it is pointed back at the fixture's player before the test
    // ends.
    PlayerStatsLink::Set(&player);
}

}  // namespace
}  // namespace tharnvale::testing
