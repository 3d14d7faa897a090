/*
 * Pins down, by exact step numbers and values, how character stats regenerate, clamp and report,
 * and how timed statuses change them. The first tests drive one BaseTickElement by hand; later
 * ones go through StatComponent, which groups the elements, and RegenTicker, which advances those
 * of several components. In the status tests StatusComponent::Execute calls back into Owner, which
 * changes its stats and, on a fatal removal, clears the status list while Execute is still
 * running. Time passes through the step given to Tick or Execute, usually a binary fraction such
 * as 0.125, so the sums are exact and expected steps don't drift.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "game/characters/stats/regen_ticker.h"
#include "game/characters/stats/stat_component.h"
#include "game/characters/stats/status_component.h"

namespace tharnvale {
namespace {

// Steps until the element first regenerates, then until it regenerates again.
struct RegenCase {
    float rate;
    // Zero or negative: the count is set to this value by a removal, so -0.5 adds half a second to
    // the first wait but not to later ones.
    float delayAfterRemove;
    float step;
    bool spendFirst;
    int firstRegenStep;
    int period;
};

class Regeneration : public ::testing::TestWithParam<RegenCase> {};

TEST_P(Regeneration, ComesOnTheStepThatFindsTheCountAtTheRate) {
    const RegenCase c = GetParam();
    BaseTickElement e;
    // 500 of 1000 leaves room for three gains of 2, so clamping at the maximum can't hide a
    // regeneration.
    e.ChangeMaxValue(1000);
    e.SetCurrent(500);
    e.SetTickRate(c.rate);
    e.SetRegenValue(2);
    e.SetTickDelayRemove(c.delayAfterRemove);
    // Has to follow SetTickDelayRemove, since the removal is what puts the delay into the count.
    // It also comes before `last` is read, so the spent point isn't mistaken for a regeneration.
    if (c.spendFirst) e.RemoveCurrent(1);
    std::vector<int> regenSteps;
    int last = e.Current();
    // The cap of 200 steps ends the loop if the element stops regenerating; the size check below
    // then fails before the vector is indexed.
    for (int step = 1; step <= 200 && regenSteps.size() < 3; ++step) {
        e.Tick(c.step);
        if (e.Current() != last) regenSteps.push_back(step);
        last = e.Current();
    }
    ASSERT_EQ(regenSteps.size(), 3u);
    EXPECT_EQ(regenSteps[0], c.firstRegenStep);
    EXPECT_EQ(regenSteps[1] - regenSteps[0], c.period);
    // The second gap shows that the count restarts from 0 after a regeneration, not from the
    // delay: at rate 1.0 and step 0.5 the first wait is 5 steps from -1.0, the later ones 3.
    EXPECT_EQ(regenSteps[2] - regenSteps[1], c.period);
}

INSTANTIATE_TEST_SUITE_P(
    RatesDelaysAndSteps, Regeneration,
    ::testing::Values(
        // The count reaches 1.0 after 8 steps of 0.125; the 9th finds it at the rate.
        RegenCase{1.0f, 0, 0.125f, false, 9, 9}, RegenCase{0.5f, 0, 0.125f, false, 5, 5},
        RegenCase{0.25f, 0, 0.25f, false, 2, 2},
        // Stamina: spent, the count restarts at -0.5 and needs more than 0.6 s to reach 0.1.
        RegenCase{0.1f, -0.5f, 0.03125f, true, 21, 5}, RegenCase{1.0f, -1.0f, 0.5f, true, 5, 3}));

TEST(TickElement, AddAndRemoveClampAndReport) {
    BaseTickElement e;
    e.ChangeMaxValue(100);
    e.SetCurrent(90);
    std::vector<float> reported;
    // Subscribed after the setup, so the list holds just the two changes under test, as fractions
    // of the maximum: 90 + 50 stops at 100 and reports 1.0, then 100 - 500 stops at 0 and reports
    // 0.0.
    e.Changed.Subscribe([&](float p) { reported.push_back(p); });
    e.AddCurrent(50);
    EXPECT_EQ(e.Current(), 100);
    e.RemoveCurrent(500);
    EXPECT_EQ(e.Current(), 0);
    EXPECT_EQ(reported, (std::vector<float>{1.0f, 0.0f}));
}

TEST(TickElement, AFrozenElementWaitsPastTheRateAndRegeneratesWhenThawed) {
    BaseTickElement e;
    e.ChangeMaxValue(100);
    e.SetRegenValue(3);
    e.SetTickRate(0.25f);
    for (int i = 0; i < 5; ++i) e.Tick(0.125f);  // regenerates in step 3, then reaches the rate
    EXPECT_EQ(e.Current(), 3);
    e.Freeze(true);
    for (int i = 0; i < 4; ++i) e.Tick(0.125f);
    EXPECT_EQ(e.Current(), 3);
    // The count was already at the rate when the freeze began; frozen steps neither regenerate nor
    // move it, which is why a single step is enough after thawing.
    EXPECT_FLOAT_EQ(e.LastTick(), 0.25f);
    e.Freeze(false);
    e.Tick(0.125f);  // the first step after thawing regenerates
    EXPECT_EQ(e.Current(), 6);
    e.Freeze(true);
    e.SetTickDelayRemove(-0.5f);
    e.RemoveCurrent(1);  // a removal while frozen still resets the count
    EXPECT_FLOAT_EQ(e.LastTick(), -0.5f);
}

TEST(TickElement, PercentFromAPeerIsClampedAndNonFiniteIgnored) {
    BaseTickElement e;
    e.ChangeMaxValue(200);
    std::vector<float> reported;
    e.Changed.Subscribe([&](float p) { reported.push_back(p); });
    struct Case {
        float percent;
        int current;
    };
    // The argument is a fraction of the maximum of 200: 0.5 gives 100, while 1.7 and -3.0 are
    // clamped to 1 and 0.
    for (const Case c : {Case{0.5f, 100}, Case{1.7f, 200}, Case{-3.0f, 0}, Case{0.255f, 51}}) {
        e.SetPercentValue(c.percent);
        EXPECT_EQ(e.Current(), c.current) << c.percent;
    }
    const size_t raised = reported.size();
    e.SetPercentValue(std::numeric_limits<float>::quiet_NaN());
    // Infinity is dropped, not clamped to the maximum: the value stays at 51 and no event is
    // raised.
    e.SetPercentValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(e.Current(), 51);
    EXPECT_EQ(reported.size(), raised);
}

TEST(TickElement, AMaximumOfZeroReportsZeroPercent) {
    BaseTickElement e;
    // Starts at -1, outside the reported range, so a 0 proves that the event was raised even
    // though the value couldn't rise above a maximum of 0.
    float reported = -1;
    e.Changed.Subscribe([&](float p) { reported = p; });
    e.AddCurrent(5);
    EXPECT_EQ(reported, 0.0f);
    EXPECT_EQ(e.Percent(), 0.0f);
    EXPECT_EQ(e.PercentByRegenFull(), 0.0f);
    e.SetCurrentPercent(50);
    EXPECT_EQ(e.Current(), 0);
}

TEST(Stats, CostsRestoresAndDefaults) {
    StatComponent stats;
    stats.ApplyCharacterDefaults();
    EXPECT_EQ(stats.Stamina().RegenValue(), 5);
    EXPECT_FLOAT_EQ(stats.Stamina().RegenRate(), 0.1f);
    EXPECT_FLOAT_EQ(stats.Stamina().TickDelayAfterRemove(), -0.5f);
    EXPECT_FLOAT_EQ(stats.Mp().RegenRate(), 0.5f);
    for (BaseTickElement& e : stats.BaseTickElements) {
        e.ChangeMaxValue(100);
        e.SetCurrent(50);
    }
    const std::vector<int> costs = {10, 20, 50};
    EXPECT_TRUE(stats.CanPay(costs));
    // Costs are matched by position, HP, MP, then stamina. 51 exceeds the 50 available, whereas a
    // cost equal to the current value can be paid; a shorter list leaves the remaining elements
    // unchecked.
    EXPECT_FALSE(stats.CanPay(std::vector<int>{0, 0, 51}));
    EXPECT_TRUE(stats.CanPay(std::vector<int>{50}));
    stats.DecreaseFull(costs);
    EXPECT_EQ(stats.Hp().Current(), 40);
    EXPECT_EQ(stats.Mp().Current(), 30);
    EXPECT_EQ(stats.Stamina().Current(), 0);
    stats.Restore(std::vector<int>{5, 5, 5, 5, 5, 5});  // entries past the four are ignored
    EXPECT_EQ(stats.Balance().Current(), 55);
    stats.SetDefence(std::vector<int>{7, 9});
    EXPECT_EQ(stats.Defence, (std::vector<int>{7, 9}));
}

TEST(Ticker, TicksEveryRegisteredElementInOrderUntilRemoved) {
    StatComponent a, b;
    for (StatComponent* s : {&a, &b})
        for (BaseTickElement& e : s->BaseTickElements) {
            e.ChangeMaxValue(10);
            e.SetRegenValue(1);
            // With a rate of 0 the fresh count is already at the rate, so one Tick gives exactly
            // one point whatever its step.
            e.SetTickRate(0);
        }
    RegenTicker ticker;
    ticker.AddTickElements(a);
    ticker.AddTickElements(b);
    EXPECT_EQ(ticker.elements().size(), 8u);
    ticker.Tick(0.02f);
    EXPECT_EQ(a.Hp().Current(), 1);
    ticker.RemoveTickElements(a);
    ticker.Tick(0.02f);
    EXPECT_EQ(a.Hp().Current(), 1);
    // b was ticked twice and a once, so removing one component leaves the other registered. The
    // gains show up in the components themselves, so the ticker works on their elements and not on
    // copies.
    EXPECT_EQ(b.Balance().Current(), 2);
    ticker.Clear();
    EXPECT_TRUE(ticker.elements().empty());
}

// --- timed statuses ---

std::shared_ptr<MetaSpell> Spell(int id, SpellDefinition kind, bool positive, float duration,
                                 std::vector<int> types, std::vector<int> values,
                                 bool single = false) {
    // The spell gets a single effect, so 0 is its one valid effect index. Types and values pair up
    // by position: {3, 5} with {30, 15} means 30 for type 3 and 15 for type 5.
    auto spell = std::make_shared<MetaSpell>(id);
    SpellDefine d;
    d.S_Definition = kind;
    d.pasitive = positive;
    d.fNumeric = duration;
    d.tNumeric = std::move(types);
    d.iNumeric = std::move(values);
    d.bSingle = single;
    spell->SpellDefine.push_back(d);
    return spell;
}

// A character stand-in: applications land on its stats, and dying clears its statuses.
class Owner : public IStatusOwner {
public:
    Owner() {
        stats.Hp().ChangeMaxValue(1000);
        stats.Hp().SetCurrent(500);
    }
    void AddedTickValue(std::span<const int> t, std::span<const int> v) override {
        stats.AddTickValues(t, v);
    }
    void RemovedTickValue(std::span<const int> t, std::span<const int> v) override {
        // Runs inside StatusComponent::Execute, so RemoveAll empties the list that the current
        // pass is working through; Execute has to cope with that.
        if (stats.RemoveTickValues(t, v)) statuses.RemoveAll();
    }
    StatComponent stats;
    // Receives a pointer to this Owner for its callbacks, so the Owner must stay at one address
    // while statuses run.
    StatusComponent statuses{this};
};

// The passes in which HP changed, over `passes` passes of 0.125 s.
std::vector<int> ChangedPasses(Owner& o, int passes) {
    std::vector<int> out;
    int last = o.stats.Hp().Current();
    for (int p = 1; p <= passes; ++p) {
        o.statuses.Execute(0.125f);
        if (o.stats.Hp().Current() != last) out.push_back(p);
        last = o.stats.Hp().Current();
    }
    return out;
}

TEST(Statuses, OneRegenIsAppliedEveryThirdPass) {
    Owner o;
    o.statuses.AddStackStatus(Spell(1, SpellDefinition::Regen, true, 10, {0}, {5}), 0);
    EXPECT_EQ(ChangedPasses(o, 9), (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(o.stats.Hp().Current(), 515);
}

// Each status still lands once in three passes, as when alone, but A comes a pass earlier because
// both advance the same accumulator: two steps of 0.125 in pass 1 make it ready for A in pass 2.
TEST(Statuses, TwoStatusesShareTheAccumulatorAndTakeTurns) {
    Owner o;
    auto a = Spell(1, SpellDefinition::Regen, true, 10, {0}, {5});
    auto b = Spell(2, SpellDefinition::Regen, true, 10, {0}, {7});
    o.statuses.AddStackStatus(a, 0);
    o.statuses.AddStackStatus(b, 0);
    std::vector<int> seen;
    int last = o.stats.Hp().Current();
    for (int p = 1; p <= 9; ++p) {
        o.statuses.Execute(0.125f);
        seen.push_back(o.stats.Hp().Current() - last);
        last = o.stats.Hp().Current();
    }
    // A in passes 2, 5, 8; B in 3, 6, 9.
    EXPECT_EQ(seen, (std::vector<int>{0, 5, 7, 0, 5, 7, 0, 5, 7}));
}

TEST(Statuses, ALoneStatusOfOneSecondIsAppliedTwiceAndLeavesAtPassEight) {
    Owner o;
    int shifts = 0;
    o.statuses.TickStatusShift.Subscribe([&] { ++shifts; });
    o.statuses.AddStackStatus(Spell(3, SpellDefinition::Dot, false, 1.0f, {0}, {10}), 0);
    EXPECT_EQ(shifts, 1);
    std::vector<int> passes;
    int last = o.stats.Hp().Current();
    for (int p = 1; p <= 8; ++p) {
        // Checked before Execute, so the status must still be listed on entering pass 8, where 8 *
        // 0.125 reaches its duration of 1.0 and it leaves without a third application. HP ends at
        // 500 - 2 * 10 = 480.
        EXPECT_EQ(o.statuses.getAllStatus().size(), 1u) << p;
        o.statuses.Execute(0.125f);
        if (o.stats.Hp().Current() != last) passes.push_back(p);
        last = o.stats.Hp().Current();
    }
    EXPECT_EQ(passes, (std::vector<int>{3, 6}));
    EXPECT_TRUE(o.statuses.getAllStatus().empty());
    EXPECT_EQ(shifts, 2);
    EXPECT_EQ(o.stats.Hp().Current(), 480);
}

TEST(Statuses, SingleEffectsRefreshAndOthersStack) {
    Owner o;
    auto single = Spell(4, SpellDefinition::Buff, true, 5, {3}, {10}, true);
    auto stacking = Spell(5, SpellDefinition::Buff, true, 5, {3}, {10});
    o.statuses.AddStackStatus(single, 0);
    // Ages the status to 0.5 s, so the zero found below can only come from the second add
    // restarting it.
    o.statuses.Execute(0.5f);
    o.statuses.AddStackStatus(single, 0);
    ASSERT_EQ(o.statuses.getAllStatus().size(), 1u);
    EXPECT_EQ(o.statuses.getAllStatus()[0].CurrentTime, 0.0f);
    EXPECT_FALSE(o.statuses.getAllStatus()[0].Stackable);
    o.statuses.AddStackStatus(stacking, 0);
    o.statuses.AddStackStatus(stacking, 0);
    EXPECT_EQ(o.statuses.getAllStatus().size(), 3u);
    EXPECT_EQ(o.statuses.CollectByIndexType(3), 30);
}

TEST(Statuses, ModifiersSumSignedPercentages) {
    Owner o;
    o.statuses.AddStackStatus(Spell(6, SpellDefinition::DeBuff, false, 5, {3}, {20}), 0);
    o.statuses.AddStackStatus(Spell(7, SpellDefinition::Buff, true, 5, {3, 5}, {30, 15}), 0);
    // Type 3 feeds this sum: -20 from the debuff and +30 from the buff give +10 percent of 100.
    // Type 5 feeds CollectPD, and CollectMAR finds no matching type, so it returns its base
    // unchanged.
    EXPECT_EQ(o.statuses.CollectPAR(100), 110);
    EXPECT_EQ(o.statuses.CollectPD(33), 37);  // 33 + trunc(495 / 100)
    EXPECT_EQ(o.statuses.CollectMAR(100), 100);
}

TEST(Statuses, DeathFromAnApplicationEndsThePassCleanly) {
    Owner o;
    o.stats.Hp().SetCurrent(5);
    int redraws = 0;
    o.statuses.TickStatusRedraw.Subscribe([&](const std::vector<TickStatus>&) { ++redraws; });
    o.statuses.AddStackStatus(Spell(8, SpellDefinition::Dot, false, 0.25f, {0}, {50}), 0);
    // A second status is still waiting when the first one's application clears the list, so the
    // pass must not go on to an entry that has been removed.
    o.statuses.AddStackStatus(Spell(9, SpellDefinition::Dot, false, 0.25f, {0}, {50}), 0);
    o.statuses.Execute(0.125f);
    o.statuses.Execute(0.125f);  // A is applied, HP falls to 0, the owner clears the list
    EXPECT_EQ(o.stats.Hp().Current(), 0);
    EXPECT_TRUE(o.statuses.getAllStatus().empty());
    o.statuses.Execute(0.125f);
    EXPECT_EQ(redraws, 2);
}

TEST(Statuses, AnUnknownEffectIndexIsLoggedAndIgnored) {
    // This setting is shared with other tests, so it is put back at the end. The checks between
    // are EXPECT, not ASSERT, so a failed one doesn't return before that.
    engine::Log::SetStderr(false);
    engine::LogCapture log;
    Owner o;
    o.statuses.AddStackStatus(Spell(10, SpellDefinition::Buff, true, 1, {3}, {1}), 4);
    o.statuses.AddStackStatus(nullptr, 0);
    EXPECT_TRUE(o.statuses.getAllStatus().empty());
    EXPECT_TRUE(log.Contains("no effect 4 in spell 10"));
    engine::Log::SetStderr(true);
}

}  // namespace
}  // namespace tharnvale
