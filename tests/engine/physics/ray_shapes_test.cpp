// Rays against posed boxes, spheres and capsules, checked against a march along the ray by
// each collider's closest point (it never steps past the first surface of a convex shape).

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

constexpr float kLength = 10.0f;

// Distance along the ray to the collider's surface; nullopt when the ray misses it within
// kLength, 0 when it starts inside.
std::optional<float> MarchedHit(const Collider& c, const Vector3& origin, const Vector3& dir) {
    float t = 0.0f;
    for (int i = 0; i < 400 && t <= kLength; ++i) {
        const Vector3 p = origin + dir * t;
        const float gap = Vector3::Distance(c.ClosestPoint(p), p);
        if (gap < 1e-4f) return t;
        t += gap;
    }
    return std::nullopt;
}

class RayShapesTest : public PhysicsTest {
protected:
    RayShapesTest() {
        const Quaternion tilt = Quaternion::Euler(25, 40, 10);
        shapes.push_back(&AddBox("Box", {0, 0, 0}, {1.2f, 0.6f, 2.0f}, tilt));
        shapes.push_back(&AddSphere("Ball", {0, 0, 0}, 0.7f));
        for (int direction : {0, 1, 2}) {
            SceneObject& o = engine.CreateObject("Pill" + std::to_string(direction));
            o.transform().SetRotation(tilt);
            auto* pill = o.AddComponent<CapsuleCollider>();
            pill->SetRadius(0.4f);
            pill->SetHeight(2.0f);
            pill->SetDirection(direction);
            shapes.push_back(pill);
        }
    }
    // One shape in the world at a time, so the answer cannot come from another.
    void Only(const Collider* shown) {
        for (Collider* c : shapes) c->gameObject().SetActive(c == shown);
    }
    std::vector<Collider*> shapes;
};

TEST_F(RayShapesTest, RaysFindTheFirstSurfaceAndLeaveAShapeTheyStartIn) {
    // From all round, aimed at the middle, off it, near an end, and past the side; the last
    // origin lies inside every shape.
    const Vector3 from[] = {{4, 0, 0},  {-4, 0.5f, 0}, {0, 4, 0},       {0, -4, 0.2f},
                            {0, 0, 4},  {0, 0, -4},    {3, 3, 3},       {-3, 2, -3},
                            {2, -3, 3}, {-2, -2, -3},  {0.1f, 0.05f, 0}};
    const Vector3 aim[] = {{0, 0, 0}, {0.25f, 0.1f, -0.2f}, {0.1f, 0.8f, 0.3f}, {0.9f, -0.6f, 0}};
    for (const Collider* shape : shapes) {
        Only(shape);
        SCOPED_TRACE(shape->name());
        int hits = 0;
        for (const Vector3& o : from)
            for (const Vector3& a : aim) {
                SCOPED_TRACE(::testing::Message() << "from " << o.x << " " << o.y << " " << o.z
                                                  << " at " << a.x << " " << a.y << " " << a.z);
                const Vector3 dir = (a - o).normalized();
                std::optional<float> expected = MarchedHit(*shape, o, dir);
                if (expected && *expected == 0.0f) expected.reset();  // leaves it unseen
                RaycastHit hit;
                const bool got = Physics::Raycast(o, dir, hit, kLength);
                ASSERT_EQ(got, expected.has_value());
                if (!got) continue;
                ++hits;
                EXPECT_NEAR(hit.distance, *expected, 2e-3f);
                EXPECT_TRUE(Vector3::Approximately(hit.point, o + dir * hit.distance, 1e-4f));
                EXPECT_NEAR(hit.normal.magnitude(), 1.0f, 1e-4f);
                EXPECT_LT(Vector3::Dot(hit.normal, dir), 0.0f);
                // The same answer from the collider alone.
                RaycastHit own;
                ASSERT_TRUE(shape->Raycast(Ray(o, dir), own, kLength));
                EXPECT_NEAR(own.distance, hit.distance, 1e-5f);
            }
        EXPECT_GT(hits, 10);  // the table is no table of misses
    }
}

}  // namespace
}  // namespace engine::testing
