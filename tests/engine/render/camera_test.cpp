/*
 * Converts points between world, screen and viewport space and back, and asks Camera::main() which
 * camera counts as cameras are tagged, switched and destroyed. The first test turns the camera
 * away from the axes and demands a round trip; the second keeps it at the origin, where expected
 * values follow from simple geometry on a 1600 by 900 screen. No frame is run, so the answers must
 * hold straight after each change.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace engine::testing {
namespace {

using CameraTest = RenderFixture;

TEST_F(CameraTest, WorldAndScreenPointsRoundTrip) {
    camera->transform().SetPositionAndRotation({3, 2, -5}, Quaternion::Euler(15, -30, 0));
    camera->fieldOfView = 43.0f;
    // All four points lie in front of the turned camera, which the ray check relies on: the angle
    // to a point behind would not be near 0.
    const Vector3 points[] = {{3, 2, 5}, {0, 0, 0}, {10, -4, 20}, {-2, 6, 1}};
    for (const Vector3& p : points) {
        const Vector3 screen = camera->WorldToScreenPoint(p);
        // The z is the distance along the view direction, not the straight line to the point.
        EXPECT_NEAR(screen.z,
                    Vector3::Dot(p - camera->transform().position(), camera->transform().forward()),
                    1e-4f)
            << "depth along the view";
        EXPECT_TRUE(Vector3::Approximately(camera->ScreenToWorldPoint(screen), p, 1e-3f));
        const Vector3 viewport = camera->WorldToViewportPoint(p);
        EXPECT_TRUE(Vector3::Approximately(camera->ViewportToWorldPoint(viewport), p, 1e-3f));
        const Ray ray = camera->ScreenPointToRay(screen);
        const Vector3 along = p - ray.origin;
        EXPECT_NEAR(Vector3::Angle(along, ray.direction), 0.0f, 0.05f)
            << "the ray passes through it";
    }
}

TEST_F(CameraTest, ScreenCoordinatesFollowFieldOfViewAndAspect) {
    camera->fieldOfView = 90.0f;  // tan(45) = 1: at depth d the view is 2d high
    EXPECT_FLOAT_EQ(camera->aspect(), 16.0f / 9.0f);
    const Vector3 centre = camera->WorldToScreenPoint({0, 0, 4});
    EXPECT_FLOAT_EQ(centre.x, 800.0f);
    EXPECT_FLOAT_EQ(centre.y, 450.0f);
    EXPECT_FLOAT_EQ(centre.z, 4.0f);
    // At depth 4 the view is 8 high, so y = 4 lies on its top edge.
    const Vector3 top = camera->WorldToViewportPoint({0, 4, 4});
    EXPECT_NEAR(top.y, 1.0f, 1e-6f);
    const Vector3 right = camera->WorldToViewportPoint({4 * 16.0f / 9.0f, 0, 4});
    EXPECT_NEAR(right.x, 1.0f, 1e-6f);
    EXPECT_LT(camera->WorldToViewportPoint({0, 0, -4}).z, 0.0f) << "behind the camera";

    camera->SetAspect(1.0f);
    EXPECT_NEAR(camera->WorldToViewportPoint({4, 0, 4}).x, 1.0f, 1e-6f);
    engine.platform().width = 900;
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    SceneObject& other = engine.CreateObject("UI Camera");
    Camera* ui = other.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr) << "the untagged one never counts";
    other.SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), ui);
    // Switching it back on must not put it behind the other tagged camera.
    camera->SetEnabled(true);
    EXPECT_EQ(Camera::main(), camera);
    EXPECT_EQ(Camera::allCameras().size(), 2u);
    engine.Destroy(&camera->gameObject());
    EXPECT_EQ(Camera::main(), ui);
}

}  // namespace
}  // namespace engine::testing
