/*
 * Drives the camera rig frame by frame and compares the angles, boom and offsets of its current
 * state object with figures worked out beforehand. A follow test places a body with the rig right
 * behind it, feeds in rotation input or moves the body between single frames, then reads the state
 * back. Rotation input is scaled by 0.25 and idle behaviour waits out a 1.4 s hold, so the step
 * counts are chosen to end on a known side of it. Later tests cover preview and game states, and
 * what happens once the render camera or the target is gone.
 */
#include <cmath>

#include "camera_fixture.h"
#include "engine/tween/tweens.h"
#include "game/camera_input/input_wrapper.h"

namespace tharnvale::testing {
namespace {

using engine::Vector3;

// Pitch -10 is the telling case: an angle read back in the range 0 to 360 would be 350. Yaw is not
// folded, so 200 must stay 200 and not become -160.
TEST_F(CameraFixture, ANewStateTakesOverTheRigsPoseWithPitchBroughtIntoHalfATurn) {
    struct Case {
        float pitch, yaw, wantedPitch;
    };
    for (const Case& c : {Case{10, 30, 10}, Case{-10, 200, -10}, Case{50, 0, 50}}) {
        camera->CameraTransform().SetPosition({1, 2, 3});
        camera->CameraTransform().SetEulerAngles({c.pitch, c.yaw, 0});
        camera->SetFreeState();
        const CameraFollowState* state = camera->cameraState();
        ASSERT_NE(state, nullptr);
        EXPECT_NEAR(state->xAngleToApplyRotation, c.wantedPitch, 1e-3f) << c.pitch;
        EXPECT_NEAR(state->yAngleToApplyRotation, c.yaw, 1e-3f);
        EXPECT_TRUE(Vector3::Approximately(state->calculatedPositionForFollow, {1, 2, 3}));
    }
}

TEST_F(CameraFixture, RotationInputIsHeldFor1point4SecondsThenTheCameraDrifts) {
    Follow({0, 0, 3.5f}, 90.0f);         // the body looks along +x, the camera along +z
    camera->SetDeltaForRotation(40, 8);  // x0.25: 10 degrees of yaw, pitch up by 2
    Steps(1);
    auto* free = StateAs<CameraFreeState>();
    ASSERT_NE(free, nullptr);
    EXPECT_FLOAT_EQ(free->yAngleToApplyRotation, 10.0f);
    EXPECT_FLOAT_EQ(free->xAngleToApplyRotation, -2.0f);
    // Moving while held: the angles stay.
    for (int i = 0; i < 65; ++i) {
        body->transform().SetPosition(body->transform().position() + Vector3(0.05f, 0, 0));
        Steps(1);
    }
    // One step plus 65 make 66 x 0.02 = 1.32 s, still short of 1.4 s, so the angle must be exactly
    // what the input left.
    EXPECT_FLOAT_EQ(free->yAngleToApplyRotation, 10.0f);
    // Idle and moving sideways: the wanted yaw walks a degree a step towards behind the body.
    for (int i = 0; i < 20; ++i) {
        // The hold runs out about four steps into this loop, so the checks after it ask for a
        // direction and not a figure.
        body->transform().SetPosition(body->transform().position() + Vector3(0.05f, 0, 0));
        Steps(1);
    }
    EXPECT_GT(free->wantedY, 10.0f);
    EXPECT_GT(free->yAngleToApplyRotation, 10.0f);
    EXPECT_LT(free->yAngleToApplyRotation, free->wantedY);
}

TEST_F(CameraFixture, TheWantedYawMovesOnlyWithinTheBandsAndOnlyWhileTheBodyMoves) {
    struct Case {
        float bodyYaw;
        bool moves;
        float wantedChange;
    };
    // The rig starts at yaw 0, so the body's yaw is also the angle between the two. The pairs
    // 24/26 and 134/136 enclose the band's edges: inside it the wanted yaw goes one degree towards
    // the body's side; outside it, or with the body at rest, it stays.
    const Case cases[] = {{24, true, 0},  {26, true, 1},   {-26, true, -1}, {134, true, 1},
                          {136, true, 0}, {-136, true, 0}, {90, false, 0}};
    for (const Case& c : cases) {
        Follow({0, 0, 3.5f}, c.bodyYaw);
        // Seventy-five steps are 1.5 s, just over the hold; the body stands still meanwhile, so
        // `wantedY` cannot move before the one measured step.
        Steps(75);  // standing still past the hold time
        auto* free = StateAs<CameraFreeState>();
        ASSERT_NE(free, nullptr);
        const float before = free->wantedY;
        if (c.moves)
            body->transform().SetPosition(body->transform().position() + Vector3(0, 0, 0.1f));
        Steps(1);
        EXPECT_FLOAT_EQ(free->wantedY - before, c.wantedChange) << "body yaw " << c.bodyYaw;
        engine.DestroyImmediate(body);
    }
}

TEST_F(CameraFixture, TheSlopeOfTheLastElevenStepsChoosesTheIdlePitch) {
    struct Case {
        float risePerStep, wantedPitch;
    };
    for (const Case& c : {Case{0.05f, -20}, Case{-0.05f, 40}, Case{0.01f, 12}}) {
        Follow();
        Steps(75);
        // Twenty-two steps are twice the window's eleven, so by the end the samples from standing
        // still have dropped out and only the case's own slope counts.
        for (int i = 0; i < 22; ++i) {
            body->transform().SetPosition(body->transform().position() +
                                          Vector3(0, c.risePerStep, 0));
            Steps(1);
        }
        auto* free = StateAs<CameraFreeState>();
        ASSERT_NE(free, nullptr);
        EXPECT_FLOAT_EQ(free->wantedX, c.wantedPitch) << c.risePerStep;
        engine.DestroyImmediate(body);
    }
}

TEST_F(CameraFixture, ManualPitchStopsAtItsLimits) {
    Follow();
    // Pitch goes down by a quarter of the input: -400 asks for 0 + 100 and stops at 55, then 400
    // asks for 55 - 100 = -45 and stops at -20.
    camera->SetDeltaForRotation(0, -400);
    Steps(1);
    EXPECT_FLOAT_EQ(camera->cameraState()->xAngleToApplyRotation, 55.0f);
    camera->SetDeltaForRotation(0, 400);
    Steps(1);
    EXPECT_FLOAT_EQ(camera->cameraState()->xAngleToApplyRotation, -20.0f);
}

TEST_F(CameraFixture, OnlyLayers17And19ShortenTheBoom) {
    struct Case {
        int layer;
        float zOfWall;
        float boom;
    };
    // The body at z 3.5, the navigator above it; the line runs back to z -1.
    const Case cases[] = {{17, 1.5f, 3.5f - 1.6f - 0.1745f},
                          {19, 1.5f, 3.5f - 1.6f - 0.1745f},
                          {0, 1.5f, 3.5f},
                          {17, 3.3f, 0.0f}};  // 0.1 from the navigator: no boom at all
    for (const Case& c : cases) {
        // The wall is 0.2 thick, so at z 1.5 its near face is at 1.6, which is 1.9 from the
        // navigator; less 0.1745 the boom is 1.7255. At z 3.3 only 0.1 is left, less than the
        // 0.1745, and the boom must be 0 rather than negative.
        engine::SceneObject& wall = Wall({0, 1.65f, c.zOfWall}, {4, 4, 0.2f}, c.layer);
        Follow();
        Steps(1);
        EXPECT_NEAR(camera->cameraState()->collisionCorrect, c.boom, 1e-3f) << c.layer;
        // A wall left standing would also shorten the boom in the layer 0 case, which expects the
        // full 3.5.
        engine.DestroyImmediate(&wall);
        engine.DestroyImmediate(body);
    }
}

TEST_F(CameraFixture, TheLockLookIsClampedAndATargetAtTheNavigatorGivesNoNaN) {
    engine::SceneObject& rig = engine.CreateObject("Rig");
    engine::SceneObject& navigator = engine.CreateObject("Navigator");
    engine::SceneObject& followed = engine.CreateObject("Followed");
    followed.transform().SetPosition({0, 0, 3.5f});
    navigator.transform().SetPosition({0, 1.65f, 3.5f});
    engine::SceneObject& far = engine.CreateObject("Far");
    far.transform().SetPosition({20, 0.8f, 3.5f + 10});
    CameraLockState lock(rig, navigator, &followed, &far);
    lock.Execute(3);
    // The target is 20 to the side and 10 ahead of the navigator, each cut to 3.5. The height
    // aimed at is 0.5 under the target: 0.8 - 0.5 - 1.65 = -1.35, cut to -1.
    EXPECT_FLOAT_EQ(lock.temporary.x, 3.5f);
    EXPECT_FLOAT_EQ(lock.temporary.z, 3.5f);
    EXPECT_FLOAT_EQ(lock.temporary.y, -1.0f);  // 1.35 below: at most 1 down at that distance
    lock.RotateCamera(400, 400);               // ignored while locked
    EXPECT_EQ(lock.velocityYangle, 0.0f);
    EXPECT_EQ(lock.velicityXangle, 0.0f);

    // Half a unit up cancels the 0.5 taken off the target's height, so the look has zero length;
    // making a direction of that without a guard would divide by zero.
    far.transform().SetPosition(navigator.transform().position() + Vector3(0, 0.5f, 0));
    for (int i = 0; i < 3; ++i) lock.Execute(3);
    const engine::Quaternion q = lock.applyedRotation;
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                std::isfinite(q.w));
    EXPECT_TRUE(std::isfinite(lock.calculatedPositionForFollow.x));
}

TEST_F(CameraFixture, PreviewDistancesChooseThePitchBoomAndOffset) {
    struct Case {
        float distance, pitch, boom;
        Vector3 offset;
    };
    engine::SceneObject& model = engine.CreateObject("Model");
    camera->SetPreview(&model.transform());
    // An offset that no case expects, so a match below shows that it was replaced.
    camera->SetCameraOffset(1, 2, 3);
    const Case cases[] = {{0, 7.8f, 1.0f, {-0.2f, 0.76f, 0}},
                          {1, 20.1f, 2.76f, {-0.7f, 0.15f, 0}},
                          {2.5f, 20.1f, 2.76f, {-0.7f, 0.15f, 0}}};  // keeps the last offset
    // The order of the cases matters: distance 2.5 expects the offset left by distance 1 and would
    // not find it if it ran first.
    for (const Case& c : cases) {
        camera->SetDistance(c.distance);
        Steps(1);
        auto* preview = StateAs<CameraLookAtPoint>();
        ASSERT_NE(preview, nullptr);
        EXPECT_FLOAT_EQ(preview->xAngleToApplyRotation, c.pitch) << c.distance;
        EXPECT_FLOAT_EQ(preview->state, c.boom);
        EXPECT_TRUE(
            Vector3::Approximately(camera->GetMainCameraTransform()->localPosition(), c.offset));
        EXPECT_TRUE(camera->GetMainCamera()->enabled());
        EXPECT_NEAR(preview->yAngleToApplyRotation, 165.0f, 1e-3f);
    }
}

TEST_F(CameraFixture, StateMethodsSetTheCameraUpAndReport) {
    struct Case {
        const char* name;
        // Whether the ready callback must run, exactly once; not the fixture's counter of the same
        // name.
        bool reports;
        bool cameraOn;
        float fieldOfView;
        Vector3 offset;
        bool bindsLock;
    };
    const Case cases[] = {
        {"LoginState", true, false, 43, {0, 0, 0.6f}, false},
        {"NexusState", true, true, 43, {0, 0, 0}, true},
        {"OpenWorldState", true, true, 43, {0, 0, 0.6f}, true},
        {"SingleArenaState", true, true, 43, {0, 0, 0.6f}, true},
        {"ArenaOneXOneState", true, false, 43, {0, 0, 0.6f}, false},
        {"LobbyState", true, true, 45, {-0.55f, 0.15f, 0}, false},
        {"CharacterCreationState", true, true, 45, {-0.7f, 0.15f, 0}, false},
        {"DisconnectState", false, false, 43, {0, 0, 0.6f}, false},
    };
    InputWrapper& input = Singleton<InputWrapper>::Current();
    for (const Case& c : cases) {
        // Each case starts from one baseline: render camera off, offset (0, 0, 0.6), no lock
        // handler and no reports. The DisconnectState row expects just that back, so it shows a
        // method that leaves all of these alone.
        camera->SetCameraConfig(0);
        camera->SetRenderCameraOn(false);
        camera->SetCameraOffset(0, 0, 0.6f);
        input.LockTarget = nullptr;
        reports = 0;
        engine::Action<> operation = camera->FindStateOperation(c.name);
        ASSERT_TRUE(operation) << c.name;
        operation();
        EXPECT_EQ(reports, c.reports ? 1 : 0) << c.name;
        ASSERT_NE(CameraProccesor::Camera(), nullptr);
        EXPECT_EQ(CameraProccesor::Camera()->enabled(), c.cameraOn) << c.name;
        EXPECT_FLOAT_EQ(CameraProccesor::Camera()->fieldOfView, c.fieldOfView) << c.name;
        EXPECT_TRUE(
            Vector3::Approximately(camera->GetMainCameraTransform()->localPosition(), c.offset))
            << c.name;
        EXPECT_EQ(static_cast<bool>(input.LockTarget), c.bindsLock) << c.name;
        EXPECT_TRUE(CameraProccesor::Camera()->gameObject().CompareTag("MainCamera"));
    }
}

TEST_F(CameraFixture, AfterDisposeTheRenderCameraReadsAsNoneAndTheRigIsOff) {
    camera->OpenWorldState();
    ASSERT_NE(CameraProccesor::Camera(), nullptr);
    reports = 0;
    camera->Dispose();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(CameraProccesor::Camera(), nullptr);
    EXPECT_EQ(camera->GetMainCameraTransform(), nullptr);
    EXPECT_FALSE(camera->Enabled());
    EXPECT_FALSE(camera->gameObject().activeSelf());
    camera->SetDistance(1);  // nothing to switch on: no crash
    camera->ShakeCamera(0.5f, 0.2f);
    EXPECT_FALSE(camera->tweener().IsActive());
}

TEST_F(CameraFixture, AShakeDiesWithItsRenderCameraAndARestartCompletesTheOldOne) {
    camera->OpenWorldState();
    camera->ShakeCamera(1.0f, 0.5f);
    Steps(3);
    engine::Transform* child = camera->GetMainCameraTransform();
    EXPECT_FALSE(Vector3::Approximately(child->localPosition(), {0, 0, 0.6f}));
    camera->ShakeCamera(1.0f, 0.5f);  // the running one is completed: back at its start
    const engine::TweenHandle second = camera->tweener();
    EXPECT_TRUE(second.IsPlaying());
    // ReApplyConfig replaces the render camera, so `child` is not to be used from here on; the
    // transform is fetched again below, and the new one must sit unshaken at its offset.
    camera->ReApplyConfig();
    EXPECT_FALSE(second.IsActive());
    Steps(3);
    EXPECT_TRUE(
        Vector3::Approximately(camera->GetMainCameraTransform()->localPosition(), {0, 0, 0.6f}));
}

TEST_F(CameraFixture, AFollowedObjectThatIsGoneReadsAsNoneAndTheCameraHolds) {
    Follow();
    Steps(2);
    const Vector3 rig = camera->CameraTransform().position();
    engine.DestroyImmediate(body);
    EXPECT_EQ(camera->targetForFollow(), nullptr);
    // If the camera still followed, 100 would mean 25 degrees of yaw and swing the rig round the
    // body; with the target gone the position must not change.
    camera->SetDeltaForRotation(100, 0);
    Steps(3);
    EXPECT_TRUE(Vector3::Approximately(camera->CameraTransform().position(), rig));
}

TEST_F(CameraFixture, TheNavigatorAndListenerFollowAndCarryOnlyTheYaw) {
    Follow({0, 0, 3.5f}, 0.0f, 20.0f);
    camera->SetDeltaForRotation(120, 0);  // 30 degrees of yaw
    // Sixty steps are 1.2 s: time for the navigator to settle, yet inside the hold, so the yaw is
    // still the input's 30 degrees.
    Steps(60);
    engine::Transform* navigator = camera->NavigatorTransform();
    ASSERT_NE(navigator, nullptr);
    EXPECT_TRUE(navigator->gameObject().persistent());
    EXPECT_NEAR(navigator->eulerAngles().y, 30.0f, 1e-3f);
    EXPECT_NEAR(navigator->eulerAngles().x, 0.0f, 1e-3f);
    EXPECT_NEAR(navigator->position().y, 1.65f, 1e-2f);
    const engine::SceneObject* listener = engine.Find(CameraProccesor::kListenerName);
    ASSERT_NE(listener, nullptr);
    Steps(1);
    EXPECT_TRUE(Vector3::Approximately(listener->transform().position(),
                                       camera->CameraTransform().position(), 0.2f));
}

}  // namespace
}  // namespace tharnvale::testing
