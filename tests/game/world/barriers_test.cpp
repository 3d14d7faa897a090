// Boss fog walls, progress gates and the fog master: the fight and the cut-scene in frames
// at two frame rates, a skip at each phase of the cut-scene, the walls and gates set from
// the progress, the room guard, and the faults mended (a fight started twice, a boss that
// cannot be made, an abandoned fight, indices from peers).

#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/fx/particle_system.h"
#include "game/world/global_fog_master.h"
#include "tests/game/world/world_fixture.h"

namespace tharnvale::testing {
namespace {

using Phase = InteractiveBossFight::Phase;

// Builds walls, gates and a master by hand, with each reference set as a scene would set it. The
// tests then read the phase and the recorded effects in actors and screens.
class Barriers : public WorldTest {
protected:
    InteractiveBossFight& Wall(int index) {
        engine::SceneObject& o = Object("FogWall " + std::to_string(index));
        InteractiveBossFight* w = o.AddComponent<InteractiveBossFight>();
        w->Guid = "FogWall" + std::to_string(index);
        w->GlobalIndex = index;
        w->bossKey = "GraveWarden";
        // The three positions differ so that a mix-up shows: the player must land on Ppos, and the
        // boss must be at EndPointBoss, not at Bpos, once it is placed.
        w->Ppos = {33, 0, 10};
        w->Bpos = {44, 0, 10};
        w->EndPointBoss = {40, 0, 10};
        w->trigCollider = engine::Ref(o.AddComponent<engine::BoxCollider>());
        w->trigCollider->SetIsTrigger(true);
        w->parent = engine::Ref(&Object("wall " + std::to_string(index)));
        // Both barriers start hidden. The first goes up when the player is placed, the second when
        // the fight begins.
        w->blockExit = {engine::Ref(&Object("exit", false)), engine::Ref(&Object("back", false))};
        engine::SceneObject& fog = Object("fog");
        // Starts out playing, so a test can see the fog stop when the boss falls and play again
        // when the wall is restored.
        fog.AddComponent<engine::ParticleSystem>()->Play();
        w->ppat = {engine::Ref(fog.GetComponent<engine::ParticleSystem>())};
        return *w;
    }
    InteractiveOpenGate& Gate(int up) {
        engine::SceneObject& o = Object("Gate");
        InteractiveOpenGate* g = o.AddComponent<InteractiveOpenGate>();
        g->Guid = "Gate";
        // The value Progress takes when this gate opens; it is assigned, so it can lower the
        // progress as well.
        g->upProgressFor = up;
        // Matches the length of the camera's curve below. The gate's own lift is shorter, 2
        // against 3.
        g->fullTime = 3.0f;
        g->gatePAn = engine::Ref(&Object("closed"));
        g->gateStat = engine::Ref(&Object("open", false));
        engine::SceneObject& anchor = Object("anchor");
        // The camera is attached to this object during the cut-scene, so its name "anchor" is what
        // the gate test looks for.
        g->cameraParent = engine::Ref(&anchor);
        engine::Animation* fly = anchor.AddComponent<engine::Animation>();
        fly->position[0] = engine::AnimationCurve::Linear(0, 0, 3, 3);
        g->cameraAnimation = engine::Ref(fly);
        engine::Animation* lift = g->gatePAn->AddComponent<engine::Animation>();
        lift->position[1] = engine::AnimationCurve::Linear(0, 0, 2, 3);
        g->gateAnimation = engine::Ref(lift);
        return *g;
    }
    // A wall's place in the list is the index that events use. The thresholds run parallel to the
    // gates, one for each.
    GlobalFogMaster& Master(std::vector<InteractiveBossFight*> walls,
                            std::vector<InteractiveOpenGate*> gates, std::vector<int> thresholds) {
        GlobalFogMaster* m = Object("Master").AddComponent<GlobalFogMaster>();
        for (auto* w : walls) m->objectGroup.emplace_back(w);
        for (auto* g : gates) m->gates.emplace_back(g);
        m->wansedGatesProgres = std::move(thresholds);
        return *m;
    }
    bool Active(const engine::Ref<engine::SceneObject>& o) const { return o->activeSelf(); }
};

// The parameter is the length of one frame in seconds.
class FightAtRate : public Barriers, public ::testing::WithParamInterface<float> {};

TEST_P(FightAtRate, TheFightRunsIntroToBeatenOnItsFadesWhateverTheFrameRate) {
    const float dt = GetParam();
    InteractiveBossFight& wall = Wall(1);
    // The prompt appears when the player's body enters the trigger, and Press needs it to be
    // there.
    wall.OnTriggerEnter(Body(kPlayerId));
    screens.Press("FogWall1");
    EXPECT_EQ(wall.phase(), Phase::Intro);
    EXPECT_FALSE(screens.hud);
    EXPECT_TRUE(actors.dodge);
    EXPECT_EQ(screens.Count("FogWall1"), 1);  // the prompt stays
    // The checks fall at 1.4, 1.6 and 3.1 s after the press. The switch to black lies between the
    // first two and the screen is clear by the third, with enough margin for frames of either
    // length.
    Run(1.4f, dt);                            // still going black: nothing placed yet
    EXPECT_TRUE(actors.music.empty());
    EXPECT_EQ(actors.made, 0);
    Run(0.2f, dt);  // black: placed, the boss made and moved, fading back
    EXPECT_EQ(actors.music, "bf1");
    EXPECT_EQ(actors.player, wall.Ppos);
    EXPECT_EQ(actors.made, 1);
    EXPECT_EQ(actors.boss, wall.EndPointBoss);
    // The player is free again as the screen clears, but the boss's brain stays off until the
    // fight phase.
    EXPECT_FALSE(actors.brain);
    EXPECT_FALSE(actors.frozen);
    EXPECT_FALSE(actors.dodge);
    EXPECT_TRUE(actors.inBossFight);
    EXPECT_EQ(actors.camera, "rig");
    EXPECT_TRUE(screens.hud);
    EXPECT_TRUE(Active(wall.blockExit[0]));
    EXPECT_FALSE(Active(wall.blockExit[1]));
    // The trigger stays on through the fade and goes off together with the second barrier going
    // up.
    EXPECT_TRUE(wall.trigCollider->enabled());
    Run(1.5f, dt);  // clear: the fight
    EXPECT_EQ(wall.phase(), Phase::Fight);
    EXPECT_TRUE(actors.brain);
    EXPECT_TRUE(actors.bar);
    EXPECT_TRUE(Active(wall.blockExit[1]));
    EXPECT_FALSE(wall.trigCollider->enabled());

    // A second press does nothing; the boss falls; a second fall does nothing either.
    screens.Press("FogWall1");
    EXPECT_EQ(actors.made, 1);
    // A copy, so that the second call still has something to run even if the first one clears the
    // stored callback.
    engine::Action<> fell = actors.defeated;
    fell();
    fell();
    EXPECT_EQ(wall.phase(), Phase::Beaten);
    EXPECT_FALSE(wall.ppat[0]->isEmitting());
    EXPECT_FALSE(Active(wall.blockExit[0]));
    EXPECT_FALSE(Active(wall.blockExit[1]));
    EXPECT_TRUE(actors.music.empty());
    // Index 1 is added once: a second fall that was not ignored would give {0, 1, 1}.
    EXPECT_EQ(PlayerEntityOperator::weKnowBossProgress, (std::vector<int>{0, 1}));
    EXPECT_FALSE(actors.inBossFight);
    EXPECT_TRUE(actors.canceled);
    EXPECT_EQ(screens.Count("FogWall1"), 0);
    EXPECT_FALSE(wall.gameObject().activeSelf());
    // Calls the wall directly, since its prompt is already gone and can no longer be pressed.
    wall.BeginExecuteInteractive();  // a press after the fall does nothing
    EXPECT_EQ(actors.made, 1);
    EXPECT_EQ(wall.phase(), Phase::Beaten);
}

INSTANTIATE_TEST_SUITE_P(Rates, FightAtRate, ::testing::Values(1.0f / 60.0f, 1.0f / 30.0f));

TEST_F(Barriers, AWallWhoseBossCannotBeMadeStartsNoIntroOrStandsAgainAsBefore) {
    InteractiveBossFight& wall = Wall(1);
    // Without a template the start is refused before any fade, so the display stays and the wall
    // can be activated again below.
    actors.templateExists = false;
    wall.Activate();
    EXPECT_EQ(wall.phase(), Phase::Standing);
    EXPECT_FALSE(screens.fading);  // no black screen
    EXPECT_TRUE(screens.hud);
    actors.templateExists = true;
    // Here the template exists but making the boss fails, which comes out only once the screen is
    // black. Player, music, barrier and display must then go back to their state before the fight.
    actors.makeFails = true;
    wall.Activate();
    Run(1.6f, 1.0f / 60.0f);
    EXPECT_EQ(wall.phase(), Phase::Standing);
    EXPECT_FALSE(actors.frozen);
    EXPECT_TRUE(actors.music.empty());
    EXPECT_FALSE(Active(wall.blockExit[0]));
    EXPECT_TRUE(screens.hud);
    // After 1.6 s the screen was still dark; this second stretch lets the fade back finish.
    Run(1.6f, 1.0f / 60.0f);
    EXPECT_EQ(screens.black, 0.0f);
}

TEST_F(Barriers, AnAbandonedFightLeavesTheWallStandingAsBeforeItAtTheNextPrepareFogs) {
    InteractiveBossFight& wall = Wall(1);
    // Wall 0 fills the first place, so that the wall with GlobalIndex 1 also stands at position 1
    // in the master's list.
    GlobalFogMaster& master = Master({&Wall(0), &wall}, {}, {});
    wall.Activate();
    // Long enough for both fades, so the fight itself is what gets abandoned.
    Run(3.2f, 1.0f / 60.0f);
    ASSERT_EQ(wall.phase(), Phase::Fight);
    // Index 1 is not in the beaten list, so the master puts the wall back up and undoes what the
    // fight had changed on it.
    GlobalFogMaster::PrepareFogs();  // the state restarted, the scene kept
    EXPECT_EQ(wall.phase(), Phase::Standing);
    EXPECT_FALSE(Active(wall.blockExit[0]));
    EXPECT_FALSE(Active(wall.blockExit[1]));
    EXPECT_TRUE(wall.ppat[0]->isPlaying());
    EXPECT_TRUE(wall.BOSSENTITY.empty());
    EXPECT_FALSE(actors.defeated);  // the old boss no longer ends it
    EXPECT_TRUE(wall.trigCollider->enabled());
    EXPECT_TRUE(Active(wall.parent));
    EXPECT_EQ(master.objectGroup[0]->phase(), Phase::Beaten);  // the placeholder
}

// One moment at which the player skips. A negative time means no skip, and the name becomes part
// of the test's name, so it may hold only letters, digits and underscores.
struct GateSkip {
    const char* when;
    float at;  // seconds after the press
};

class GateAtRate : public Barriers,
                   public ::testing::WithParamInterface<std::tuple<float, GateSkip>> {};

TEST_P(GateAtRate, TheCutSceneEndsAlikeWhetherItRunsOrIsSkippedAtAnyPhase) {
    const auto [dt, skip] = GetParam();
    PlayerEntityOperator::Progress = 5;  // a gate lowers it too
    InteractiveOpenGate& gate = Gate(2);
    gate.OnTriggerEnter(Body(kPlayerId));
    screens.Press("Gate");
    // Unlike a fog wall, a gate takes its prompt away as soon as it is pressed.
    EXPECT_EQ(screens.Count("Gate"), 0);
    EXPECT_TRUE(actors.frozen);
    EXPECT_FALSE(screens.hud);
    int prepared = 0;
    bool skipped = false;
    // Twelve seconds cover the whole cut-scene with its fades, so each skip is judged by the same
    // final state.
    for (float t = 0; t < 12.0f; t += dt) {
        // Tries again each frame until Skip reports success, so a skip that is not accepted at its
        // first moment is not lost.
        if (!skipped && skip.at >= 0 && t >= skip.at) skipped = screens.Skip() || skip.at > 9;
        // The engine and the screens advance by the same step, which keeps the fades and the
        // animations on one clock.
        engine.Frame(dt);
        screens.Tick(dt);
        // Shortly after the screen first goes black, a run without a skip must have handed the
        // camera to the gate. Skipped runs are left out because theirs may already be back.
        if (t > 1.6f && t < 1.7f && skip.at < 0) {
            EXPECT_EQ(actors.camera, "anchor");
            EXPECT_TRUE(gate.cameraAnimation->isPlaying());
        }
        prepared = gate.open() ? prepared + (prepared == 0) : prepared;
    }
    EXPECT_TRUE(gate.open());
    EXPECT_FALSE(Active(gate.gatePAn));
    EXPECT_FALSE(gate.gameObject().activeSelf());
    // The gate set 2 over the earlier 5, even when its cut-scene was cut short.
    EXPECT_EQ(PlayerEntityOperator::Progress, 2);
    EXPECT_FALSE(actors.frozen);
    EXPECT_FALSE(actors.dodge);
    // A skip must also give the camera back and stop its animation, or the player would be left
    // with the gate's view.
    EXPECT_EQ(actors.camera, "rig");
    EXPECT_FALSE(gate.cameraAnimation->isPlaying());
    EXPECT_TRUE(screens.hud);
    EXPECT_EQ(screens.black, 0.0f);
    EXPECT_FALSE(gate.cutSceneRunning());
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndSkips, GateAtRate,
    ::testing::Combine(::testing::Values(1.0f / 60.0f, 1.0f / 30.0f),
                       ::testing::Values(GateSkip{"never", -1}, GateSkip{"going_black", 0.5f},
                                         GateSkip{"clearing", 2.0f}, GateSkip{"playing", 4.0f},
                                         GateSkip{"black_again", 7.0f})),
    [](const auto& info) {
        // Builds names such as "60fps_never". A frame of 1/60 s is about 0.017, below the 0.02
        // limit, and 1/30 s is about 0.033, above it.
        return std::string(std::get<0>(info.param) < 0.02f ? "60fps_" : "30fps_") +
               std::get<1>(info.param).when;
    });

// The expected strings hold one letter per wall or gate in list order, so "dsd" means walls 0 and
// 2 are down and wall 1 stands.
struct FogCase {
    const char* what;
    bool guest;
    int progress;
    std::vector<int> beaten;
    const char* walls;  // by position: d down, s standing
    const char* gates;  // o open, c closed
};

class PrepareFogs : public Barriers, public ::testing::WithParamInterface<FogCase> {};

TEST_P(PrepareFogs, WallsFollowTheBeatenListAndGatesTheProgress) {
    const FogCase& c = GetParam();
    std::vector<InteractiveBossFight*> walls{&Wall(0), &Wall(1), &Wall(2)};
    std::vector<InteractiveOpenGate*> gates{&Gate(2), &Gate(3)};
    // The gates open at progress 2 and 3, in the order of the list.
    Master(walls, gates, {2, 3});
    PlayerEntityOperator::IsJoined = c.guest;
    // A guest's case fills the host's values and an owner's case its own, so reading the wrong
    // source gives the wrong walls or gates.
    if (c.guest) {
        RoomServiceManager::HostProgress = c.progress;
        RoomServiceManager::weKnowBossProgress = c.beaten;
    } else {
        PlayerEntityOperator::Progress = c.progress;
        PlayerEntityOperator::weKnowBossProgress = c.beaten;
    }
    GlobalFogMaster::PrepareFogs();
    std::string w, g;
    for (auto* wall : walls) w += wall->phase() == Phase::Beaten ? 'd' : 's';
    for (auto* gate : gates) g += gate->open() ? 'o' : 'c';
    EXPECT_EQ(w, c.walls);
    EXPECT_EQ(g, c.gates);
    // The helper leaves a gate's GlobalIndex alone, so the 1 shows that the master assigns it from
    // the position in its list.
    EXPECT_EQ(gates[1]->GlobalIndex, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, PrepareFogs,
    ::testing::Values(FogCase{"fresh", false, 1, {0}, "dss", "cc"},
                      FogCase{"threshold_equal_opens", false, 2, {0, 2}, "dsd", "oc"},
                      FogCase{"all", false, 9, {0, 1, 2, 1}, "ddd", "oo"},
                      FogCase{"guest_reads_the_host", true, 3, {0}, "dss", "oo"},
                      FogCase{"guest_before_the_host_arrives", true, -999, {0}, "dss", "cc"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Barriers, TheMastersStaticsLogAndStopWithoutAMasterOrForAnIndexOutsideItsLists) {
    engine::LogCapture log;
    // No master exists yet, so the call must log and return instead of using a null one.
    GlobalFogMaster::ActivateEvent(0, "gate");
    EXPECT_TRUE(log.Contains("no fog master"));
    InteractiveBossFight& wall = Wall(0);
    {
        engine::SceneObject& m = Object("Master");
        // One wall and no gates: wall index 0 is valid, while 5, 1 and -1 fall outside the lists.
        m.AddComponent<GlobalFogMaster>()->objectGroup.emplace_back(&wall);
        ASSERT_NE(GlobalFogMaster::current(), nullptr);
        GlobalFogMaster::ActivateEvent(5, "bffog");
        GlobalFogMaster::ActivateEvent(-1, "gate");
        GlobalFogMaster::ReadyEventBF(1);
        GlobalFogMaster::ActivateEvent(0, "nonsense");
        EXPECT_TRUE(log.Contains("no fog wall 5"));
        EXPECT_TRUE(log.Contains("no gate -1"));
        EXPECT_EQ(wall.phase(), Phase::Standing);
        // After the refused calls a valid one still starts the wall, so they have not disturbed
        // the master.
        GlobalFogMaster::ActivateEvent(0, "bffog");
        EXPECT_EQ(wall.phase(), Phase::Intro);
        engine::Destroy(&m);
    }
    // One frame later the static must no longer hand out the destroyed master.
    engine.Frame(0.02f);
    EXPECT_EQ(GlobalFogMaster::current(), nullptr);  // its scene is gone
}

// The guard holds in a room while it is busy or the player is a guest. Offline the other two flags
// do not count, which the first row checks by setting both.
struct GuardCase {
    bool net, busy, joined, guarded;
};

class RoomGuard : public Barriers, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(RoomGuard, WallsAndGatesShowNoPromptAndDoNothingInARoomWhileBusyOrAGuest) {
    const GuardCase& c = GetParam();
    PlayerEntityOperator::IsNet = c.net;
    RoomServiceManager::inProcces = c.busy;
    RoomServiceManager::WeAreJoined = c.joined;
    InteractiveBossFight& wall = Wall(1);
    InteractiveOpenGate& gate = Gate(2);
    engine::Collider& player = Body(kPlayerId);
    wall.OnTriggerEnter(player);
    gate.OnTriggerEnter(player);
    EXPECT_EQ(screens.Count("FogWall1"), c.guarded ? 0 : 1);
    EXPECT_EQ(screens.Count("Gate"), c.guarded ? 0 : 1);
    // Called without the prompt, so the guard must also hold inside the action and not just hide
    // the button.
    wall.BeginExecuteInteractive();
    gate.BeginExecuteInteractive();
    // Compares two booleans: the wall still stands exactly when it is guarded.
    EXPECT_EQ(wall.phase() == Phase::Standing, c.guarded);
    EXPECT_EQ(gate.cutSceneRunning(), !c.guarded);
    // Offline nothing is sent to a room.
    EXPECT_EQ(actors.syncEvents, c.net && !c.guarded ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, RoomGuard,
                         ::testing::Values(GuardCase{false, true, true, false},
                                           GuardCase{true, false, false, false},
                                           GuardCase{true, true, false, true},
                                           GuardCase{true, false, true, true}));

TEST_F(Barriers, AGuestWaitsForTheHostsReadyAndKeepsItsBossBrainOff) {
    PlayerEntityOperator::IsNet = true;
    PlayerEntityOperator::IsJoined = true;
    InteractiveBossFight& wall = Wall(1);
    Master({&Wall(0), &wall}, {}, {});
    GlobalFogMaster::ActivateEvent(1, "bffog");  // the host's event
    // The screen is black by now, yet the guest makes no boss and keeps the player frozen until
    // the host reports ready.
    Run(1.6f, 1.0f / 60.0f);
    EXPECT_EQ(wall.phase(), Phase::WaitingForHost);
    EXPECT_EQ(actors.made, 0);
    EXPECT_TRUE(actors.frozen);
    GlobalFogMaster::ReadyEventBF(1);
    // The ready call lets the guest place its boss, and this stretch covers the fade back to the
    // fight.
    Run(1.6f, 1.0f / 60.0f);
    EXPECT_EQ(wall.phase(), Phase::Fight);
    EXPECT_EQ(actors.made, 1);
    // The fight phase switches the brain on for an owner, but a guest's boss stays without one.
    EXPECT_FALSE(actors.brain);
    // The guest answers the host's ready without sending one of its own.
    EXPECT_EQ(actors.readies, 0);
}

}  // namespace
}  // namespace tharnvale::testing
