/*
 * Checks how a pooled character body behaves in a small physics scene: foot and head IK weights,
 * death zone and aggro triggers, footstep dust and the life of pooled effects. The fixture lays a
 * floor before each test. A test then makes a SkinComponent, reaches the wrapper, animator and IK
 * parts through it, places things and either steps an IK part by hand or runs whole frames so that
 * triggers fire. Out counts show how many pooled effects are still in use. Tests that depend on
 * who is a player install a local Registry as the global hook and clear it at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/characters/body/body_layers.h"
#include "game/characters/body/foot_ik.h"
#include "game/characters/body/head_ik_look_target.h"
#include "game/characters/effects/effect_object.h"
#include "game/characters/entity_manager_hooks.h"
#include "game/data/model/meta_item.h"
#include "tests/game/characters/body_fixture.h"

namespace tharnvale::testing {
namespace {

const int kMovement = engine::Animator::StringToHash("Movement");
const int kWithOutBody = engine::Animator::StringToHash("WithOutBody");
const int kOnFire = engine::Animator::StringToHash("ONFIRE");
const int kLossGround = engine::Animator::StringToHash("lossGround");

// Arguments of AppliedWeight and its result. The rows fit ground + (target - ground) * k, where
// the tag picks the target; previous is the target for a tag that has none of its own.
struct WeightCase {
    int tag;
    float ground, previous, k, expected;
};

// The leading :: is needed. Inside tharnvale::testing a plain testing:: names this namespace, not
// the one of GoogleTest.
class FootWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(FootWeights, BlendFromTheGroundWeightTowardTheStatesTarget) {
    const WeightCase c = GetParam();
    EXPECT_FLOAT_EQ(FootIK::AppliedWeight(c.tag, c.ground, c.previous, c.k), c.expected);
}

// Movement heads for 1: 0.2 + (1 - 0.2) * 0.5 = 0.6. ONFIRE heads for 0.2: 1 + (0.2 - 1) * 0.5 =
// 0.6. lossGround with k = 1 lands on its target, 0.1, and ignores the previous 0.9. Tag 0 heads
// for the previous weight: 1 + (0.4 - 1) * 0.5 = 0.7. With k = 0 the ground weight comes back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, FootWeights,
    ::testing::Values(WeightCase{kMovement, 0.2f, 0, 0.5f, 0.6f},  // speed 0.8 or more
                      WeightCase{kMovement, 0, 0, 0.2f, 0.2f},     // over a gap: k
                      WeightCase{kWithOutBody, 1, 0, 0.2f, 1},
                      WeightCase{kOnFire, 1, 0, 0.5f, 0.6f},
                      WeightCase{kLossGround, 0, 0.9f, 1, 0.1f},
                      WeightCase{0, 1, 0.4f, 0.5f, 0.7f},  // other: toward the last weight
                      WeightCase{0, 0, 0.4f, 0, 0}));

class Wrapper : public BodyTest {
protected:
    void SetUp() override {
        // The base goes first because the floor is made in its engine. That member shares its name
        // with the namespace; before :: the compiler looks past it, so engine::BoxCollider still
        // resolves.
        BodyTest::SetUp();
        floor = &engine.CreateObject("Floor");
        // A box 1 high centred at -0.5 has its top at y = 0, and it reaches from -2 to 2 in x and
        // z. The heights and gaps in the tests below rely on both.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({4, 1, 4});
    }
    // Each frame lasts exactly one fixed time step, so n counts physics steps as well as frames.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(engine::Time::fixedDeltaTime());
    }
    // A death zone, 1 x 2 x 1, centred at `at`.
    engine::SceneObject& Pit(const engine::Vector3& at) {
        engine::SceneObject& pit = engine.CreateObject("Pit");
        pit.SetLayer(kDeathZoneLayer);
        pit.transform().SetPosition(at);
        auto* zone = pit.AddComponent<engine::BoxCollider>();
        // A trigger reports overlaps without pushing the body out, so a body can stand inside the
        // zone.
        zone->SetIsTrigger(true);
        zone->SetSize({1, 2, 1});
        return pit;
    }
    engine::SceneObject* floor = nullptr;
};

TEST_F(Wrapper, FeetOnGroundMoveTheirGoalsAndFeetOverAGapGetNone) {
    SkinComponent body(Record(0, 0));
    engine::Animator& animator = *body.GetAnimator();
    FootIK& feet = *body.FootIk();
    animator.SetIKPosition(engine::AvatarIKGoal::LeftFoot, {-0.15f, 0.3f, 0});
    animator.SetIKPosition(engine::AvatarIKGoal::RightFoot, {9, 0.3f, 0});  // beyond the floor
    // Steps the foot IK directly, without an engine frame, so the goals set above are its input.
    feet.Step(0.02f);
    EXPECT_FLOAT_EQ(feet.curWeightFootL, 1);
    EXPECT_FLOAT_EQ(feet.curWeightFootR, 0);
    // The goal comes down from 0.3 to 0.1 over a floor top at 0: the foot keeps a clearance of 0.1
    // and is not put on the surface itself.
    EXPECT_NEAR(animator.GetIKPosition(engine::AvatarIKGoal::LeftFoot).y, 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(animator.GetIKPosition(engine::AvatarIKGoal::RightFoot).y, 0.3f);
    // Idle is tagged "Movement": both applied weights blend toward 1 by k = 0.2.
    EXPECT_FLOAT_EQ(feet.lpWeightFootL, 1);
    // Over the gap the ground weight is 0, yet the applied one is 0 + (1 - 0) * 0.2 = 0.2. The
    // animator gets this applied weight, while the goal's position stays where it was.
    EXPECT_FLOAT_EQ(feet.lpWeightFootR, 0.2f);
    EXPECT_FLOAT_EQ(animator.GetIKRotationWeight(engine::AvatarIKGoal::RightFoot), 0.2f);
}

TEST_F(Wrapper, AProbeThatMissesGivesNoCapsuleCorrection) {
    SkinComponent body(Record(0, 0));
    FootIK& feet = *body.FootIk();
    // Starting at -1 shows that a miss writes zeros to both outputs and does not just leave them
    // alone.
    float height = -1, center = -1;
    const engine::Vector3 off{20, 0, 0};
    EXPECT_EQ(feet.FixedColliderCorrection(off, height, center), off);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(center, 0);
    // Over the floor with a foot raised onto a step: the drop is the step's height.
    engine::SceneObject& step = engine.CreateObject("Step");
    // The step is 0.4 high and centred at 0.2, so it stands on the floor with its top at 0.4,
    // right under the raised right foot.
    step.transform().SetPosition({0.15f, 0.2f, 0});
    step.AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.4f, 0.2f});
    feet.footR->transform().SetPosition({0.15f, 0.5f, 0});
    // The probe at x = -1 is clear of the step and finds the floor at 0. The centre shifts by the
    // full drop of 0.4 and the height by half of it, 0.2.
    const engine::Vector3 ground = feet.FixedColliderCorrection({-1, 0, 0}, height, center);
    EXPECT_NEAR(ground.y, 0, 1e-4f);
    EXPECT_NEAR(center, 0.4f, 1e-4f);
    EXPECT_NEAR(height, 0.2f, 1e-4f);
}

struct LookCase {
    const char* situation;
    int target;  // 0 none, 1 in front, 2 behind
    bool bowUp;
    const char* state;
    float head, body, overall;
};

class LookAt : public Wrapper, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookAt, WeightsMoveTowardTheCasesTargets) {
    const LookCase c = GetParam();
    SkinComponent body(Record(0, 0));
    engine::Animator& animator = *body.GetAnimator();
    animator.Play(c.state, 0, 0);
    animator.Advance(0.01f);
    if (c.bowUp) animator.SetLayerWeight(HeadIKLookTarget::kBowLayer, 1);
    engine::SceneObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({0, 1.6f, c.target == 2 ? -5.0f : 5.0f});
    // The target object exists in every case; case 0 passes null instead of it.
    body.LookTarget(c.target ? &target.transform() : nullptr);
    HeadIKLookTarget& head = body.wrapper()->HeadIk;
    head.Step(1.0f);  // a full blend: the weights land on the targets
    EXPECT_FLOAT_EQ(head._weights.y, c.head) << c.situation;
    EXPECT_FLOAT_EQ(head._weights.x, c.body) << c.situation;
    EXPECT_FLOAT_EQ(head.fullweightMult, c.overall) << c.situation;
    head.Step(1.0f);  // applied at the start of the next pass
    EXPECT_FLOAT_EQ(animator.GetLookAtWeights().head, c.head) << c.situation;
    // The position is compared only where a target in front decides the look; the rows with a
    // raised bow check weights alone.
    if (c.target == 1 && !c.bowUp) {
        EXPECT_EQ(animator.GetLookAtPosition(), target.transform().position());
    }
}

// A raised bow gives the same weights with or without a target. With the bow down, a target behind
// counts as none, and the state sets the body share: 0.25 moving, 0.1 attacking, 0 in Death.
// Attacking also cuts the overall weight from 0.99 to 0.15.
INSTANTIATE_TEST_SUITE_P(
    Table, LookAt,
    ::testing::Values(LookCase{"no target, bow up", 0, true, "Idle", 0.15f, 0.99f, 0.99f},
                      LookCase{"no target", 0, false, "Idle", 0, 0, 0},
                      LookCase{"behind", 2, false, "Locomotion", 0, 0, 0},
                      LookCase{"in front, bow up", 1, true, "Locomotion", 0.15f, 0.99f, 0.99f},
                      LookCase{"in front, moving", 1, false, "Locomotion", 0.85f, 0.25f, 0.99f},
                      LookCase{"in front, no body", 1, false, "Death", 0.85f, 0, 0.99f},
                      LookCase{"in front, attacking", 1, false, "Attack 0", 0.85f, 0.1f, 0.15f}));

TEST_F(Wrapper, ADeathZoneKillsOnlyWhenTheCapsuleEntersIt) {
    SkinComponent body(Record(0, 0));
    int deaths = 0;
    body.DeadTrigger = [&] { ++deaths; };
    body.SetDeathCollision();
    body.SetRadiusAgr(5);
    body.SetActiveAgrColliderPawn(true);
    body.ActiveIK(false);
    // A pit inside the aggro box but away from the capsule.
    engine::SceneObject& pit = Pit({3.5f, 1, 0});
    Steps(3);
    EXPECT_EQ(deaths, 0);
    pit.transform().SetPosition({0, 1, 0});
    Steps(3);
    // Three steps inside the zone still make one death: entering counts, staying does not.
    EXPECT_EQ(deaths, 1);
}

// The registry stand-in: ids starting with "player" are other players' characters.
class Registry : public IEntityManagerHooks {
public:
    // rfind with position 0 can match only at the start. A "player" prefix gives 0, which turns
    // into false; otherwise npos turns into true. So "player-1" is not local and "wolf0" is.
    bool IsLocalCharacter(const std::string& id) const override { return id.rfind("player", 0); }
    void AddSubjectForFixedMove(SubjectEntity&) override {}
    void RemoveSubjectForFixedMove(SubjectEntity& s) override { removed.push_back(&s); }
    std::vector<SubjectEntity*> removed;
};

TEST_F(Wrapper, TheAggroBoxReportsOtherPlayersOnlyAndNeverItsOwnBody) {
    Registry registry;
    EntityManagerHooks::Install(&registry);
    SkinComponent npc(Record(0, 0));
    npc.SetOnCharWrapperOwnerGUID("wolf0");
    std::vector<std::string> reported;
    npc.SubscribePawn([&](const std::string& id, bool) { reported.push_back(id); });
    npc.SetRadiusAgr(4);
    npc.SetActiveAgrColliderPawn(true);
    SkinComponent player(Record(1, 1));
    player.SetOnCharWrapperOwnerGUID("player-1");
    // Both neighbours stand 2 away, well inside the radius of 4, so distance cannot explain why
    // only one is reported.
    player.GetTransformWrapper()->SetPosition({2, 0, 0});
    SkinComponent otherNpc(Record(0, 0));
    otherNpc.SetOnCharWrapperOwnerGUID("wolf1");
    otherNpc.GetTransformWrapper()->SetPosition({-2, 0, 0});
    Steps(3);
    EXPECT_EQ(reported, std::vector<std::string>{"player-1"});
    // The registry is a local, so the global hook must let go of it before the test returns.
    EntityManagerHooks::Install(nullptr);
}

// Counts the trigger reports its object hears from colliders on one layer.
class HeardOnLayer : public engine::Component {
public:
    // No layer matches -1, so nothing is counted until a test sets this.
    int layer = -1;
    int enters = 0;

protected:
    void OnTriggerEnter(engine::Collider& other) override {
        // The comparison adds 1 on a match and 0 otherwise.
        enters += other.gameObject().layer() == layer;
    }
};

TEST_F(Wrapper, AnNpcBodyMeetsWhatABodyMeetsBarWhatNothingHearsUntilItGoesBackToThePool) {
    SkinComponent watcher(Record(0, 0));
    watcher.SetRadiusAgr(4);
    watcher.SetActiveAgrColliderPawn(true);
    watcher.ActiveIK(false);
    // Held by pointer so that the test can end this character midway and see its body reused.
    auto npc = std::make_unique<SkinComponent>(Record(0, 0));
    npc->MarkNpcBody();
    npc->ActiveIK(false);
    int deaths = 0;
    npc->DeadTrigger = [&] { ++deaths; };
    npc->SetDeathCollision();
    HumanoidWrapper* body = npc->wrapper();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->gameObject().layer(), kNpcBodyLayer);
    for (int layer = 0; layer < 32; ++layer) {
        SCOPED_TRACE(layer);
        // The NPC layer against itself is expected to behave as two ordinary bodies would, so that
        // row is looked up as body against body.
        const int asBody = layer == kNpcBodyLayer ? kCharacterBodyLayer : layer;
        EXPECT_EQ(engine::Physics::GetIgnoreLayerCollision(kNpcBodyLayer, layer),
                  layer == kAggroVolumeLayer || layer == kHitBoxLayer ||
                      layer == kLockColliderLayer ||
                      engine::Physics::GetIgnoreLayerCollision(kCharacterBodyLayer, asBody));
    }
    auto* heard = body->gameObject().AddComponent<HeardOnLayer>();
    heard->layer = kAggroVolumeLayer;
    npc->GetTransformWrapper()->SetPosition({1.5f, 0, 0});
    // A pit inside the aggro box, under the NPC.
    Pit({1.5f, 1, 0});
    Steps(3);
    EXPECT_EQ(heard->enters, 0);
    // The death shows that triggers still reach this body, so the silence of the aggro box comes
    // from the layers and not from a body that meets nothing.
    EXPECT_EQ(deaths, 1);
    // The same body, taken again for anyone, is a body the aggro boxes see.
    npc.reset();
    SkinComponent next(Record(0, 0));
    // The watcher still holds its own body, so the same record gets the one just released.
    ASSERT_EQ(next.wrapper(), body);
    EXPECT_EQ(body->gameObject().layer(), kCharacterBodyLayer);
}

TEST_F(Wrapper, FootstepsCloserThanThePenetrationMakeOneEffectPerFoot) {
    SkinComponent body(Record(0, 0));
    HumanoidWrapper& w = *body.wrapper();
    w.FootIk.footR->transform().SetPosition({3, 0, 0});
    w.FootIk.footL->transform().SetPosition({-3, 0, 0});
    w.StepR();
    w.StepR();
    EXPECT_EQ(Out(kStepDust), 1u);
    ASSERT_NE(w.lastStep(), nullptr);
    const std::string key = w.lastStep()->enableSoundKey;
    EXPECT_TRUE(key == "Tile_1" || key == "Tile_2") << key;
    w.StepL();  // the other foot counts apart
    EXPECT_EQ(Out(kStepDust), 2u);
    w.FootIk.footR->transform().SetPosition({3.5f, 0, 0});  // 0.5: still within sqrt(0.7)
    w.StepR();
    EXPECT_EQ(Out(kStepDust), 2u);
    // This is 1 away from x = 3, where the last dust was made, but only 0.5 from the refused step
    // at 3.5. A refused step therefore does not move the point that distance is measured from.
    w.FootIk.footR->transform().SetPosition({4, 0, 0});
    w.OnAnimationEvent("StepR");
    EXPECT_EQ(Out(kStepDust), 3u);
    w.BlockStepsWhenInvisible = true;
    // 4 away from the last dust, so only the flag can hold the count at 3.
    w.FootIk.footR->transform().SetPosition({8, 0, 0});
    w.StepR();
    EXPECT_EQ(Out(kStepDust), 3u);
}

TEST_F(Wrapper, AnEffectGoesBackToThePoolAfterItsFirstLifeTimeWait) {
    Registry registry;
    EntityManagerHooks::Install(&registry);
    EffectObject* effect = EffectObject::Spawn(kStepDust, {1, 0, 0});
    ASSERT_NE(effect, nullptr);
    effect->WantFmove = true;
    const float life = effect->GetLifeTime();
    EXPECT_TRUE(effect->gameObject().activeSelf());
    EXPECT_TRUE(effect->pSystem->isPlaying());
    const float frame = 1.0f / 60.0f;
    // The cast drops a part frame: a life of 1.01 s is 60.6 frames and becomes 60. The two extra
    // frames in the second loop make up for that.
    const int lifeFrames = static_cast<int>(life / frame);
    for (int i = 0; i < lifeFrames / 2; ++i) engine.Frame(frame);
    effect->Enable();  // a second wait, which never gets to end
    EXPECT_EQ(effect->PendingWaits(), 2);
    for (int i = lifeFrames / 2; i < lifeFrames + 2; ++i) engine.Frame(frame);
    // The first wait has run out, while the second, begun halfway, would need about half a life
    // more. Going back to the pool cancels it, so no late wait can hit the effect's next use.
    EXPECT_TRUE(pool->poolManager()->IsResting(*effect));
    EXPECT_FALSE(effect->gameObject().activeSelf());
    EXPECT_EQ(effect->PendingWaits(), 0);
    EXPECT_FALSE(effect->pSystem->isPlaying());
    EXPECT_FALSE(registry.removed.empty());  // a moving effect leaves the moving list
    EXPECT_EQ(Out(kStepDust), 0u);
    EntityManagerHooks::Install(nullptr);
}

TEST_F(Wrapper, AShieldWithoutASecondTemplateHasNoBlockEffect) {
    MetaItemObject shield;
    shield.PrefabIds = {29};
    // The block effect is the second prefab id, so a list of one has none and gives -1.
    EXPECT_EQ(EffectObject::ShieldBlockEffectId(shield), -1);
    shield.PrefabIds = {29, 30};
    EXPECT_EQ(EffectObject::ShieldBlockEffectId(shield), 30);
    // A template that is not an effect gives null, and the count shows that no object stays taken
    // out of the pool.
    EXPECT_EQ(EffectObject::Spawn(kIronSwordTemplate, {}), nullptr);
    EXPECT_EQ(Out(kIronSwordTemplate), 0u);
}

}  // namespace
}  // namespace tharnvale::testing
