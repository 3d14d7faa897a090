/*
 * Checks the fight models through a fake host: which states each kind builds, where it starts, and
 * how fight messages, cancelling, the brain switch and hit points move it between states. A test
 * makes a model, calls Init with the host, then raises the host's events or calls Execute and
 * reads the model's state number and the host's records. Init builds the states, takes the agent
 * and subscribes, so the host has to be filled in first and must outlive the model. In the
 * two-state models state 0 is the fight and state 1 the peaceful one.
 */
#include <memory>
#include <typeinfo>

#include "brain_fixture.h"
#include "game/ai/models/ai_models.h"
#include "game/ai/states/peaceful_states.h"
#include "game/data/enum_names.h"

namespace tharnvale {
namespace {

using testing::BrainTest;
using testing::FakeHost;
using testing::FakeLabels;

class Models : public BrainTest {
protected:
    Models() : host(engine) {
        player = &engine.CreateObject("player lock").transform();
        other = &engine.CreateObject("other lock").transform();
        // Only these two GUIDs resolve; a fight asked for with another name finds no target.
        host.known = {{"player", player}, {"other", other}};
    }
    std::unique_ptr<AIBehaviour> Made(AI_Models m) {
        auto model = MakeAIModel(m);
        if (model) model->Init(host);
        return model;
    }
    FakeHost host;
    engine::Transform* player;
    engine::Transform* other;
};

TEST_F(Models, EachFightModelBuildsItsStatesAndStartState) {
    struct Case {
        AI_Models model;
        const std::type_info& combat;
        size_t states;
        int startState;
        int shields;
    };
    const Case cases[] = {
        {AI_Models::Chiller, typeid(AIState_Elite_Knight), 2, 1, 0},
        {AI_Models::FirstBoss, typeid(AIState_BossF_FirstStage), 3, 0, 0},
        {AI_Models::BlackKnight, typeid(AIState_BossBlackKnight), 1, -1, 1},
        {AI_Models::Faith, typeid(AIState_BossFaith), 1, -1, 0},
        {AI_Models::Ranger, typeid(AIState_Ranger), 2, 1, 0},
        {AI_Models::Berserk, typeid(AIState_CombaterBerserk), 2, 1, 0},
        {AI_Models::Defender, typeid(AIState_Defender), 2, 1, 1},
        {AI_Models::Rogue, typeid(AIState_RogueEvader), 2, 1, 0},
        {AI_Models::Swordsman, typeid(AIState_MeleeSimpleCombator), 2, 1, 0},
        {AI_Models::MageSorc, typeid(AIState_MageSorc), 2, 1, 0},
        {AI_Models::Elite_Knight, typeid(AIState_Elite_Knight), 2, 1, 0},
        {AI_Models::Blind, typeid(AIState_Blind), 1, 0, 0},
        {AI_Models::HandyGlover, typeid(AIState_Elite_Knight), 1, 0, 0},
        {AI_Models::Shepok, typeid(AIState_Elite_Knight), 1, 0, 0},
        {AI_Models::Ler, typeid(AIState_Leric), 1, 0, 0},
        {AI_Models::LC, typeid(AIState_LC), 1, 0, 0},
    };
    // Fails when a kind is added to the enum without a row here.
    ASSERT_EQ(std::size(cases), EnumNames<AI_Models>::entries.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.model));
        FakeHost npc(engine);
        npc.known = host.known;
        auto model = MakeAIModel(c.model);
        ASSERT_TRUE(model);
        model->Init(npc);
        ASSERT_EQ(model->StateCount(), c.states);
        // typeid of a reference to a polymorphic object gives the type actually made; of the
        // pointer it would give the declared one.
        const AIstate& combat = *model->State(0);
        EXPECT_EQ(typeid(combat), c.combat);
        // -1 means that no state is current yet, as for BlackKnight until BrainOn.
        EXPECT_EQ(model->CurrentNumericState, c.startState);
        EXPECT_EQ(npc.shieldArmed, c.shields);
        EXPECT_EQ(npc.navigatorsMade, 1);
        EXPECT_FALSE(model->Executable);
    }
    EXPECT_EQ(MakeAIModel(static_cast<AI_Models>(0)), nullptr);
    EXPECT_EQ(MakeAIModel(static_cast<AI_Models>(16)), nullptr);
}

TEST_F(Models, StandardStateOneIsPatrolWithPointsElseReturnHome) {
    auto home = Made(AI_Models::Swordsman);
    EXPECT_NE(dynamic_cast<AIState_GetBack*>(home->State(1)), nullptr);
    FakeHost patroller(engine);
    // Set before Init, which chooses between patrol and return when it builds state 1.
    patroller.patrolPoints = {{1, 0, 1}};
    auto model = MakeAIModel(AI_Models::Swordsman);
    model->Init(patroller);
    EXPECT_TRUE(model->wantPatrol);
    EXPECT_NE(dynamic_cast<AIState_Patrol*>(model->State(1)), nullptr);
}

TEST_F(Models, StandardModelFightsGivesUpAndRetargetsOnlyWhenForced) {
    auto model = Made(AI_Models::Swordsman);
    EXPECT_TRUE(host.WantFightMessage);
    host.WantFightCallback.Raise("nobody", false);  // unknown: the GUID is kept, no fight
    EXPECT_EQ(model->CurrentTargetGUID, "nobody");
    EXPECT_EQ(model->CurrentNumericState, 1);

    // A known GUID starts the fight: state 0 with its target, and WantFightMessage goes down until
    // the fight is cancelled.
    host.WantFightCallback.Raise("player", false);
    EXPECT_EQ(model->CurrentNumericState, 0);
    EXPECT_EQ(model->State(0)->target(), player);
    EXPECT_FALSE(host.WantFightMessage);

    // During a fight an unforced call changes only the GUID: the model names other while state 0
    // still tracks player. The forced call after it moves the target as well.
    host.WantFightCallback.Raise("other", false);
    EXPECT_EQ(model->CurrentTargetGUID, "other");
    EXPECT_EQ(model->State(0)->target(), player);
    host.WantFightCallback.Raise("other", true);
    EXPECT_EQ(model->State(0)->target(), other);

    // Cancelling undoes the whole start: the peaceful state, no target, and the message flag up
    // again.
    host.TargetCanceled.Raise();
    EXPECT_EQ(model->CurrentNumericState, 1);
    EXPECT_EQ(model->State(0)->target(), nullptr);
    EXPECT_TRUE(host.WantFightMessage);
}

TEST_F(Models, BrainSwitchRestoresEachKindsState) {
    auto standard = Made(AI_Models::Defender);
    host.WantFightCallback.Raise("player", false);
    standard->BrainOff();
    EXPECT_FALSE(standard->Executable);
    EXPECT_FALSE(host.navigator->active);
    EXPECT_FALSE(host.aggro);
    standard->BrainOn();
    EXPECT_TRUE(standard->Executable);
    // The fight that BrainOff broke off is not resumed; a standard model comes back in state 1.
    EXPECT_EQ(standard->CurrentNumericState, 1);
    EXPECT_TRUE(host.aggro);

    FakeHost boss(engine);
    boss.known = host.known;
    auto arena = MakeAIModel(AI_Models::Blind);
    arena->Init(boss);
    arena->BrainOff();
    // Blind takes the player as its target with the switch alone, without a fight message.
    arena->BrainOn();
    EXPECT_EQ(arena->CurrentNumericState, 0);
    EXPECT_EQ(arena->State(0)->target(), player);
    EXPECT_TRUE(arena->drawedOnUI);  // marked shown even without a display

    FakeHost knight(engine);
    knight.known = host.known;
    auto bk = MakeAIModel(AI_Models::BlackKnight);
    bk->Init(knight);
    EXPECT_EQ(bk->CurrentState(), nullptr);
    bk->Execute();  // no state yet: stands
    bk->BrainOn();
    EXPECT_EQ(bk->CurrentNumericState, 0);
    knight.lockTarget = player;
    bk->BrainOff();
    EXPECT_EQ(knight.lockTarget, nullptr);
}

TEST_F(Models, FirstBossStagesChangeAtStrictBounds) {
    host.maxHp = 100;
    auto model = Made(AI_Models::FirstBoss);
    auto& boss = static_cast<AI_Boss_First&>(*model);
    EXPECT_EQ(boss.State(0)->target(), player);  // the body, as the stages track
    struct Case {
        int hp;
        int stage;
        int changes;  // how many state changes this frame made
    };
    // The bounds are 70 and 35 percent, both strict: 70 stays in stage 0 and 69 leaves it, 35
    // stays in stage 1 and 34 leaves it. Healing to 50 brings stage 2 back to 1, but 80 does not
    // bring back stage 0.
    const Case cases[] = {{80, 0, 0}, {70, 0, 0}, {69, 1, 1}, {35, 1, 0},
                          {34, 2, 1}, {34, 2, 0}, {50, 1, 1}, {80, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        host.hp = c.hp;
        int activations = 0;
        const int before = boss.prevBossState;
        boss.Execute();
        activations = boss.prevBossState != before ? 1 : 0;
        EXPECT_EQ(boss.CurrentNumericState, c.stage);
        EXPECT_EQ(activations, c.changes);
    }
    // With no HP maximum the fraction is not a number: no stage changes.
    host.maxHp = 0;
    boss.Execute();
    EXPECT_EQ(boss.CurrentNumericState, 1);
    // It takes no fight messages.
    EXPECT_EQ(host.WantFightCallback.Count(), 0u);
}

TEST_F(Models, SettingUpAgainLeavesOneBrainAgentAndSubscription) {
    auto first = Made(AI_Models::Swordsman);
    // The replaced model is destroyed: its agent object goes, its subscriptions too.
    auto second = Made(AI_Models::Rogue);
    // Destroyed after the second model has subscribed to the same host, so it has to remove only
    // its own handlers: one of each is left.
    first.reset();
    EXPECT_EQ(host.navigatorsMade, 2);
    EXPECT_EQ(host.navigatorsDestroyed, 1);
    EXPECT_EQ(host.WantFightCallback.Count(), 1u);
    EXPECT_EQ(host.TargetCanceled.Count(), 1u);
    // Destroy runs once, however often it is called.
    second->Destroy();
    second->Destroy();
    second.reset();
    EXPECT_EQ(host.navigatorsDestroyed, 2);
    EXPECT_TRUE(host.WantFightCallback.Empty());
    EXPECT_TRUE(host.TargetCanceled.Empty());
}

TEST_F(Models, LabelsShowOncePerFightAndGoWithCancelAndBrainOff) {
    FakeLabels hud;
    NpcHealthLabels::SetCurrent(&hud);
    auto chiller = Made(AI_Models::Chiller);
    host.WantFightCallback.Raise("player", false);
    // The repeated call pings again but adds no label: 2 pings, 1 shown.
    host.WantFightCallback.Raise("player", false);
    EXPECT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.pings, 2);
    host.TargetCanceled.Raise();
    EXPECT_EQ(hud.removed.size(), 1u);
    EXPECT_EQ(hud.pings, 3);
    EXPECT_EQ(chiller->CurrentNumericState, 1);

    FakeHost knight(engine);
    auto model = MakeAIModel(AI_Models::Swordsman);
    model->Init(knight);
    // Shows the label without a fight, so that BrainOff has one to take down.
    model->BeginDrawUIBAR();
    model->BrainOff();
    EXPECT_EQ(hud.removed.back(), "npc");
    EXPECT_FALSE(model->drawedOnUI);
}

TEST_F(Models, TheLordCallsTwoCompanionsAtThePlayer) {
    auto lc = Made(AI_Models::LC);
    // Both are made during Init, and each is told to fight the player by force, which its own
    // callback records.
    ASSERT_EQ(host.companions.size(), 2u);
    EXPECT_EQ(host.companions[0]->BrainGUID(), "_ComXX");
    EXPECT_EQ(host.companions[1]->BrainGUID(), "_ComX");
    for (auto& companion : host.companions)
        EXPECT_EQ(companion->fightsAsked,
                  (std::vector<std::pair<std::string, bool>>{{"player", true}}));
    EXPECT_EQ(host.companions[0]->body().position(), AI_LC::kCompanionPositions[0]);
}

TEST_F(Models, ChangeStateOutsideTheArrayChangesNothing) {
    auto model = Made(AI_Models::Swordsman);
    // Two states make 0 and 1 the valid numbers; 2 and -1 are the nearest outside.
    model->ChangeState(2);
    model->ChangeState(-1);
    EXPECT_EQ(model->CurrentNumericState, 1);
}

TEST_F(Models, ExecuteKeepsTheAgentOnTheBody) {
    auto model = Made(AI_Models::Swordsman);
    // Moved after Init, so the agent can have this position only from Execute.
    host.Place({4, 0, 2});
    model->Execute();
    EXPECT_EQ(host.navigator->next, (engine::Vector3{4, 0, 2}));
}

}  // namespace
}  // namespace tharnvale
