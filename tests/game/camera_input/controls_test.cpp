#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "camera_fixture.h"
#include "engine/input/input.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"
#include "game/camera_input/controls/joystick_controller.h"
#include "game/camera_input/controls/touch_zone_rotation.h"

namespace tharnvale::testing {
namespace {

using engine::Vector2;

struct QuantiseCase {
    Vector2 d;
    Vector2 q;  // (sideways, forward)
};

TEST(StickQuantisation, EightDirectionsAtTwoSpeeds) {
    engine::Engine engine;
    auto* stick = engine.CreateObject("Stick").AddComponent<JoystickController>();
    const QuantiseCase cases[] = {
        {{0.05f, 0.09f}, {0, 0}},  // dead zone
        {{-0.09f, 0.0f}, {0, 0}},
        {{0.1f, 0.0f}, {0.5f, 0}},  // the dead zone's edge walks
        {{0.3f, 0.0f}, {0.5f, 0}},
        {{0.3f, 0.05f}, {0.5f, 0}},    // minor axis in the dead zone
        {{0.3f, 0.2f}, {0.5f, 0.5f}},  // minor axis walking
        {{0.05f, -0.3f}, {0, -0.5f}},  // forward is the major axis
        {{1.0f, 0.67f}, {1, 1}},
        {{0.9f, 0.3f}, {1, 0.5f}},
        {{-0.9f, -0.3f}, {-1, -0.5f}},
        {{-0.9f, 0.0f}, {-1, 0}},
        {{1.3f, 0.0f}, {1, 0}},
        {{0.9f, 0.65f}, {1, 0.65f}},     // minor exactly at the boundary: itself
        {{0.65f, 0.2f}, {0.65f, 0.2f}},  // an axis exactly at 0.65, none above: d itself
        {{0.4f, 0.4f}, {0.5f, 0.5f}},    // a tie: the forward axis takes the band
        {{-0.8f, 0.8f}, {-1, 1}},
        {{0.0f, 0.0f}, {0, 0}},
    };
    for (const QuantiseCase& c : cases) {
        const Vector2 q = stick->Quantise(c.d);
        EXPECT_FLOAT_EQ(q.x, c.q.x) << c.d.x << ", " << c.d.y;
        EXPECT_FLOAT_EQ(q.y, c.q.y) << c.d.x << ", " << c.d.y;
    }
}

// A 1920 x 1080 screen with the stick's widget centred at pixel (200, 150) and a drag zone
// over the right half.
class Controls : public CameraFixture {
protected:
    Controls() {
        engine.System<engine::UIEvents>();
        engine::SceneObject& rootObject = engine.CreateObject("UIRoot");
        root = rootObject.AddComponent<engine::UIRoot>();
        stick = Control<JoystickController>("Stick", {200, 150}, {100, 100});
        zone = Control<TouchZoneRotation>("Zone", {1440, 540}, {960, 1080});
        stick->OnJoydeltaChanged = [this](float f, float s) { reports.push_back(Report(f, s)); };
        stick->SprintChanged = [this](bool on) { reports.push_back(on ? "sprint" : "walk"); };
        stick->Init({200, 150});
        Steps(1);
    }
    template <class C>
    C* Control(const std::string& name, Vector2 screen, Vector2 size) {
        engine::SceneObject& o = engine.CreateObject(name, &root->transform());
        o.transform().SetLocalPosition(engine::Vector3(root->ScreenToUI(screen)));
        o.AddComponent<engine::UIWidget>()->SetSize(size);
        o.AddComponent<engine::UICollider>();
        return o.AddComponent<C>();
    }
    engine::Input& input() { return engine.System<engine::Input>(); }
    // One physics step of the stick, as the HUD drives it.
    void StickStep() {
        Steps(1);
        stick->Execute();
    }
    static std::string Report(float forward, float side) {
        return std::to_string(forward + 0.0f) + " " + std::to_string(side + 0.0f);  // -0 is 0
    }

    engine::UIRoot* root = nullptr;
    JoystickController* stick = nullptr;
    TouchZoneRotation* zone = nullptr;
    std::vector<std::string> reports;
};

TEST_F(Controls, TheStickReportsForwardFirstAndItsSprintFlipsOnceWhileHeld) {
    input().BeginTouch(0, {200, 150});
    StickStep();
    input().MoveTouch(0, {230, 150});  // d = (0.3, 0)
    StickStep();
    input().MoveTouch(0, {300, 200});  // d = (1.0, 0.67)
    StickStep();
    input().MoveTouch(0, {330, 150});  // d.x = 1.3: the sprint zone
    StickStep();
    StickStep();  // still there: not reported again
    input().MoveTouch(0, {300, 150});
    StickStep();
    EXPECT_EQ(reports,
              (std::vector<std::string>{Report(0, 0), Report(0, 0.5f), Report(1, 1), "sprint",
                                        Report(0, 1), Report(0, 1), "walk", Report(0, 1)}));
    reports.clear();
    input().MoveTouch(0, {330, 150});
    StickStep();
    input().EndTouch(0);  // released in the sprint zone: (0, 0), the sprint unreported
    StickStep();
    StickStep();
    EXPECT_EQ(reports, (std::vector<std::string>{"sprint", Report(0, 1), Report(0, 0)}));
}

TEST_F(Controls, AStickWhosePointerIsGoneWithoutAReleaseReportsNothing) {
    input().BeginTouch(0, {200, 150});
    StickStep();
    ASSERT_TRUE(stick->HasTouch());
    stick->gameObject().SetActive(false);  // its release goes nowhere
    input().EndTouch(0);
    Steps(1);
    stick->gameObject().SetActive(true);
    reports.clear();
    StickStep();
    EXPECT_FALSE(stick->HasTouch());
    EXPECT_TRUE(reports.empty());
}

TEST_F(Controls, AStickCentreOnAScreenEdgeLogsOneErrorAndReportsNothing) {
    input().BeginTouch(0, {200, 150});
    StickStep();
    reports.clear();
    for (const Vector2 centre : {Vector2(0, 150), Vector2(200, -3)}) {
        log.Clear();
        for (int i = 0; i < 3; ++i) {
            stick->Init(centre);
            StickStep();
        }
        EXPECT_TRUE(reports.empty());
        const auto lines = log.lines();
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [](const engine::LogLine& l) { return l.level == engine::LogLevel::Error; }),
                  1);
        EXPECT_TRUE(log.Contains("JoystickController 'Stick'"));
        stick->Init({200, 150});  // usable again: a later bad centre is told again
        StickStep();
        reports.clear();
    }
}

TEST_F(Controls, DraggingTheZoneTurnsTheCameraByScreenSizeAndSpeed) {
    struct Case {
        float xSpeed, ySpeed;
        Vector2 drag;
        float yaw, pitch;
    };
    // 0.25 * 1320 * speed * dx / 1920 degrees of yaw; pitch goes down by the y part.
    const Case cases[] = {{0.5f, 0.5f, {192, 0}, 0.25f * 66.0f, 0.0f},
                          {1.0f, 0.5f, {-96, 0}, -0.25f * 66.0f, 0.0f},
                          {0.5f, 1.0f, {0, 108}, 0.0f, -0.25f * 111.1f}};
    for (const Case& c : cases) {
        Follow({0, 0, 3.5f}, 0.0f, 20.0f);
        zone->SetCameraSpeed(c.xSpeed, c.ySpeed);
        input().BeginTouch(7, {1000, 500});
        Steps(1);
        input().MoveTouch(7, Vector2(1000, 500) + c.drag);
        Steps(2);  // the frame's turn reaches the camera at the next physics step
        const CameraFollowState* state = camera->cameraState();
        EXPECT_NEAR(state->yAngleToApplyRotation, c.yaw, 1e-3f);
        EXPECT_NEAR(state->xAngleToApplyRotation, 20.0f + c.pitch, 1e-3f);
        input().EndTouch(7);
        Steps(1);
        EXPECT_FALSE(zone->pressed());
        const float yaw = state->yAngleToApplyRotation;
        Steps(2);
        EXPECT_EQ(state->yAngleToApplyRotation, yaw) << "released: no more turning";
        engine.DestroyImmediate(body);
    }
}

TEST_F(Controls, TheCurrentTouchZoneReadsAsNoneOnceGone) {
    EXPECT_EQ(TouchZoneRotation::CurrentTouchZone(), zone);
    engine.DestroyImmediate(&zone->gameObject());
    EXPECT_EQ(TouchZoneRotation::CurrentTouchZone(), nullptr);
}

}  // namespace
}  // namespace tharnvale::testing
