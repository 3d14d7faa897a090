// Movement: thresholds, sprint against stamina, the turn-around, circling a locked target,
// falls through the character controller, and the navigator-following mode.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/time.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "game/data/static_info/character_static_info.h"
#include "tests/game/characters/character_fixture.h"

namespace tharnvale::testing {
namespace {

using engine::Vector3;

// Stands in for the controllable character: holds the stick each frame, runs the two
// halves of the movement each physics step and owns the flags the getters read.
class MovementDriver : public engine::Component {
public:
    CotrollableMovementComponent* movement = nullptr;
    float vert = 0, hor = 0;
    bool holdStick = true;
    bool locked = false, onlyWalk = false, eventsLocked = false, rendered = true;
    int stamina = 100;
    int fallEvents = 0;
    std::vector<float> turnArounds;
    float handedVertical = 0, handedHorizontal = 0;

    void Wire() {
        movement->ChangeAndLocked.emplace([this] { return eventsLocked; });
        movement->CanWalkWhenLocked.emplace([this] { return onlyWalk; });
        movement->TargetLocked.emplace([this] { return locked; });
        movement->Dodge.emplace([] { return false; });
        movement->BlockByRM.emplace([] { return false; });
        movement->Renderable.emplace([this] { return rendered; });
        movement->StaminaTicker = {[this] { return stamina; },
                                   [this](int amount) { stamina = std::max(0, stamina - amount); }};
        movement->WantFallEvent = [this] { ++fallEvents; };
        movement->RotateWhenMoveDelegate = [this](float angle) { turnArounds.push_back(angle); };
        movement->AnimatorValueChanges = [this](float v, float h) {
            handedVertical = v;
            handedHorizontal = h;
        };
    }

protected:
    void Update() override {
        if (holdStick && movement) movement->SetMovementDeltas(vert, hor);
    }
    void FixedUpdate() override {
        if (!movement) return;
        movement->ExecuteA(engine::Time::fixedDeltaTime());
        movement->ExecuteB();
    }
};

class MovementTest : public CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        body = &MakeBody("Walker", {0, 0, 0}, "");
        nav = &MakeNavigator();
        movement = std::make_unique<CotrollableMovementComponent>(
            body->GetComponent<engine::CharacterController>(), 1.15f);
        movement->SetNavigator(&nav->transform());
        driver = body->AddComponent<MovementDriver>();
        driver->movement = movement.get();
        driver->Wire();
        Frames(5);  // settle on the floor
    }
    void TearDown() override {
        driver->movement = nullptr;
        CharacterFixture::TearDown();
    }
    // Input as it arrives in a frame: applied before the next physics step.
    void Stick(float v, float h = 0.0f) {
        driver->vert = v;
        driver->hor = h;
        movement->SetMovementDeltas(v, h);
    }
    Vector3 Position() const { return body->transform().position(); }
    float Yaw() const { return body->transform().eulerAngles().y; }

    engine::SceneObject* body = nullptr;
    engine::SceneObject* nav = nullptr;
    std::unique_ptr<CotrollableMovementComponent> movement;
    MovementDriver* driver = nullptr;
};

TEST_F(MovementTest, SpeedFollowsTheStickThresholds) {
    struct Case {
        float stick;
        float speed;
    } cases[] = {{0.0f, 0.0f},  {0.1f, 0.0f},  {0.11f, 1.45f}, {0.3f, 1.45f},
                 {0.5f, 1.45f}, {0.51f, 4.0f}, {1.0f, 4.0f},   {-0.7f, 4.0f}};
    for (const Case& c : cases) {
        Stick(c.stick);
        Frames(1);
        EXPECT_FLOAT_EQ(movement->GetMoveSpeedByDirections(), c.speed) << "stick " << c.stick;
    }
}

TEST_F(MovementTest, OwnSpeedsReplaceTheTables) {
    movement->SetBaseMoveSpeed({.walk = 2.0f, .run = 5.0f});
    Stick(0.3f);
    Frames(1);
    EXPECT_FLOAT_EQ(movement->GetMoveSpeedByDirections(), 2.0f);
    Stick(1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(movement->GetMoveSpeedByDirections(), 5.0f);

    // A balance table may carry more speeds than walk, run and sprint.
    const std::span<const float> shared = CharacterStaticInfo::Base_Move_Speed;
    const float longTable[] = {1.5f, 3.5f, 6.0f, 9.0f};
    CharacterStaticInfo::Base_Move_Speed = longTable;
    CotrollableMovementComponent fromLongTable(body->GetComponent<engine::CharacterController>(),
                                               1.15f);
    CharacterStaticInfo::Base_Move_Speed = shared;
    EXPECT_FLOAT_EQ(fromLongTable.BaseMoveSpeed().walk, 1.5f);
    EXPECT_FLOAT_EQ(fromLongTable.BaseMoveSpeed().run, 3.5f);
}

TEST_F(MovementTest, WalksAndRunsAlongTheFacingAtTheTableSpeeds) {
    Stick(0.4f);
    Frames(10);
    const Vector3 start = Position();
    Frames(50);  // one second of walking
    EXPECT_NEAR((Position() - start).magnitude(), 1.45f, 0.05f);
    Stick(1.0f);
    Frames(5);
    const Vector3 runStart = Position();
    Frames(50);
    EXPECT_NEAR((Position() - runStart).magnitude(), 4.0f, 0.1f);
    EXPECT_NEAR(Yaw(), 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(driver->handedVertical, 1.0f);  // free: (stick x speed factor, 0)
    EXPECT_FLOAT_EQ(driver->handedHorizontal, 0.0f);
}

TEST_F(MovementTest, OnlyWalkClampsTheAxesToWalkingPace) {
    driver->onlyWalk = true;
    driver->eventsLocked = true;
    Stick(1.0f, -1.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(movement->GetVertAxis(), 0.5f);
    EXPECT_FLOAT_EQ(movement->GetHorAxis(), -0.5f);
    EXPECT_FLOAT_EQ(movement->GetMoveSpeedByDirections(), 1.45f);
}

TEST_F(MovementTest, SprintStartsAfterTheHoldAndPaysStaminaEveryTick) {
    Stick(1.0f);
    Frames(5);
    movement->Sprint(true);
    Frames(30);  // 0.6 s: still holding
    EXPECT_FALSE(movement->CurrentSprint());
    EXPECT_EQ(driver->stamina, 100);
    Frames(6);  // past 0.7 s
    ASSERT_TRUE(movement->CurrentSprint());
    EXPECT_FLOAT_EQ(movement->CurrentMovementSpeedAdditive(), 1.5f);
    const int afterStart = driver->stamina;
    EXPECT_EQ(afterStart, 99);  // the first payment on the starting step
    Frames(50);                 // one second: ten more payments of 1, one per 0.1 s tick
    EXPECT_NEAR(driver->stamina, afterStart - 10, 1);
    EXPECT_FLOAT_EQ(driver->handedVertical, 1.5f);
    const Vector3 start = Position();
    Frames(50);
    EXPECT_NEAR((Position() - start).magnitude(), 5.6f, 0.15f);
}

TEST_F(MovementTest, SprintHoldDoesNotCountDownBelowTwoStamina) {
    driver->stamina = 1;
    Stick(1.0f);
    movement->Sprint(true);
    Frames(100);
    EXPECT_FALSE(movement->CurrentSprint());
    EXPECT_TRUE(movement->wantsSprint());
    driver->stamina = 2;
    Frames(40);
    EXPECT_TRUE(movement->CurrentSprint());
}

TEST_F(MovementTest, EmptyStaminaEndsTheSprintAndForgetsTheButton) {
    driver->stamina = 5;
    Stick(1.0f);
    movement->Sprint(true);
    Frames(40);
    ASSERT_TRUE(movement->CurrentSprint());
    Frames(40);
    EXPECT_EQ(driver->stamina, 0);
    EXPECT_FALSE(movement->CurrentSprint());
    EXPECT_FALSE(movement->wantsSprint());
    driver->stamina = 50;  // stamina back: the button must be pressed again
    Frames(60);
    EXPECT_FALSE(movement->CurrentSprint());
}

TEST_F(MovementTest, ReleasingTheStickEndsTheSprint) {
    Stick(1.0f);
    movement->Sprint(true);
    Frames(40);
    ASSERT_TRUE(movement->CurrentSprint());
    Stick(0.0f);
    Frames(2);  // the upkeep judges the stick of the step before
    EXPECT_FALSE(movement->CurrentSprint());
    EXPECT_FALSE(movement->wantsSprint());
    EXPECT_FLOAT_EQ(movement->CurrentMovementSpeedAdditive(), 1.0f);
}

TEST_F(MovementTest, SprintDuringALockedActionActsAsRelease) {
    driver->eventsLocked = true;
    movement->Sprint(true);
    EXPECT_FALSE(movement->wantsSprint());
    driver->onlyWalk = true;  // an action that allows walking allows the button too
    movement->Sprint(true);
    EXPECT_TRUE(movement->wantsSprint());
}

// Runs forward for `pushSeconds`, then pulls the stick back; reports the turn-arounds.
struct TurnCase {
    float pushSeconds;
    bool expectTurnAround;
};

class TurnAroundTest : public MovementTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnAroundTest, ReversalTurnsByAnimationOnlyAfterAPush) {
    Stick(1.0f);
    Frames(static_cast<int>(std::lround(GetParam().pushSeconds / kStep)));
    Stick(-1.0f);
    Frames(1);
    EXPECT_EQ(!driver->turnArounds.empty(), GetParam().expectTurnAround);
    if (GetParam().expectTurnAround) {
        EXPECT_GT(std::fabs(driver->turnArounds[0]), 160.0f);
        EXPECT_FLOAT_EQ(movement->turnAroundClock(), 0.0f);
    } else {
        // Turns a fifth of the angle and does not walk off while facing away.
        EXPECT_NEAR(std::fabs(movement->angleComparisonDegrees()), 180.0f, 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(PushLengths, TurnAroundTest,
                         ::testing::Values(TurnCase{0.2f, false}, TurnCase{0.4f, false},
                                           TurnCase{0.6f, true}, TurnCase{1.0f, true}));

TEST_F(MovementTest, TurnAroundNeedsAPauseAfterThePreviousOne) {
    Stick(1.0f);
    Frames(40);
    Stick(-1.0f);
    Frames(1);
    ASSERT_EQ(driver->turnArounds.size(), 1u);
    // No animation turns the body here, so the reversal is still there on the next step;
    // within 0.2 s of the last turn-around it turns the body a fifth of the way instead.
    Frames(1);
    EXPECT_EQ(driver->turnArounds.size(), 1u);
    EXPECT_NEAR(std::fabs(Yaw() > 180 ? Yaw() - 360 : Yaw()), 36.0f, 0.5f);
}

TEST_F(MovementTest, ASmallTurnTurnsBeforeWalkingOff) {
    Stick(0.0f, 1.0f);  // 90 degrees to the right at full stick: walks at once
    Frames(1);
    EXPECT_NEAR(Yaw(), 18.0f, 0.5f);  // a fifth of 90
    Stick(0.0f, 0.3f);                // half stick needs the angle under 27 degrees
    Frames(20);
    EXPECT_NEAR(Yaw(), 90.0f, 1.0f);
}

TEST_F(MovementTest, LockTakenWhileStandingTurnsToTheTarget) {
    engine::SceneObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({5, 0, 0});
    driver->locked = true;
    movement->SetLockTarget(&target.transform());
    EXPECT_TRUE(movement->firstLookPending());
    Frames(40);
    EXPECT_FALSE(movement->firstLookPending());
    EXPECT_NEAR(Yaw(), 90.0f, 7.5f);
}

TEST_F(MovementTest, CirclesALockedTargetThatStandsClose) {
    engine::SceneObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({0, 0, 1.2f});
    driver->locked = true;
    movement->SetLockTarget(&target.transform());
    Stick(1.0f);
    Frames(2);
    // No sideways input yet: circles to the left.
    EXPECT_LT(movement->lockSqrDistanceScaled(), 1.0f);
    EXPECT_FLOAT_EQ(movement->GetHorAxis(), -1.0f);
    EXPECT_FLOAT_EQ(movement->animVertical(), 0.0f);
    EXPECT_FLOAT_EQ(driver->handedHorizontal, -1.0f);
    Stick(driver->vert, 0.4f);  // a sideways touch to the right turns the circling right
    Frames(1);
    Stick(driver->vert, 0.0f);
    Frames(1);
    EXPECT_TRUE(movement->circlingRight());
    EXPECT_FLOAT_EQ(movement->GetHorAxis(), 1.0f);
    const float before = (Position() - target.transform().position()).magnitude();
    Frames(25);
    const float after = (Position() - target.transform().position()).magnitude();
    EXPECT_NEAR(after, before, 0.5f);  // around the target, not into it
}

TEST_F(MovementTest, BackingOffALockedTargetIsNotCircling) {
    engine::SceneObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({0, 0, 1.2f});
    driver->locked = true;
    movement->SetLockTarget(&target.transform());
    Stick(-1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(movement->GetVertAxis(), -1.0f);
    EXPECT_FLOAT_EQ(movement->GetHorAxis(), 0.0f);
}

TEST_F(MovementTest, FallIsDetectedOnlyWhenFasterThanTheThreshold) {
    // A drop of 0.8 units reaches about 4 units per second: no fall.
    movement->ForceSetPosition({0, 0.8f, 0});
    Frames(40);
    EXPECT_EQ(driver->fallEvents, 0);
    EXPECT_TRUE(movement->IsGround());
    // From 5 units the body passes 6 units per second before it lands.
    movement->ForceSetPosition({0, 5.0f, 0});
    Frames(3);
    EXPECT_FALSE(movement->IsGround());
    Frames(80);
    EXPECT_GT(driver->fallEvents, 0);
    EXPECT_TRUE(movement->IsGround());
    EXPECT_NEAR(Position().y, 0.08f, 0.1f);  // landed on the floor (the controller's skin)
}

TEST_F(MovementTest, ThePositiveCodeDefaultTurnsAKerbIntoAFall) {
    CharacterStaticInfo::Average_Velocity = 45.0f;
    movement->ForceSetPosition({0, 0.8f, 0});
    Frames(10);
    EXPECT_GT(driver->fallEvents, 0);
}

TEST_F(MovementTest, AnUndrawnBodyDetectsNoFall) {
    driver->rendered = false;
    movement->ForceSetPosition({0, 5.0f, 0});
    Frames(80);
    EXPECT_EQ(driver->fallEvents, 0);
}

TEST_F(MovementTest, WithoutTheControllerTheBodyFollowsItsNavigator) {
    movement->SetCCEnabled(false);
    nav->transform().SetPosition({3, 0, 4});
    Stick(1.0f);
    Frames(2);
    EXPECT_TRUE(Vector3::Approximately(Position(), {3, 0, 4}, 1e-4f));
}

TEST_F(MovementTest, UnsubFullDropsEveryGetterAndCallback) {
    movement->UnsubFull();
    EXPECT_FALSE(movement->TargetLocked.has_value());
    EXPECT_FALSE(static_cast<bool>(movement->WantFallEvent));
    EXPECT_FALSE(static_cast<bool>(movement->StaminaTicker.Current));
    Stick(1.0f);
    Frames(3);  // runs without a single getter
    EXPECT_GT(Position().z, 0.0f);
}

TEST_F(MovementTest, QueriesAnswerInSquaresAndDegrees) {
    movement->ForceSetPosition({1, 0, 1});
    EXPECT_FLOAT_EQ(movement->CheckDistanceToPoint({4, 0, 5}), 25.0f);
    movement->ForceSetEulerAngles({0, 90, 0});
    EXPECT_TRUE(movement->DontSeeObject({1, 0, 0}));
    EXPECT_FALSE(movement->DontSeeObject({0, 0, 1}));
    movement->SetColliderHeight({1.2f, 2.2f});
    EXPECT_FLOAT_EQ(movement->ColliderHeight().x, 1.2f);
    EXPECT_FLOAT_EQ(movement->ColliderHeight().y, 2.2f);
}

}  // namespace
}  // namespace tharnvale::testing
