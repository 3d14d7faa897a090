/*
 * Checks the box, ray and colour value types against numbers worked out by hand. The query tests
 * share one constant box, so expected points and distances can be read off its corners, while the
 * growing test changes copies and leaves the shared box as it was. The ray and colour tests cover
 * the edge inputs: a zero direction and blend factors outside 0 to 1.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/math_matchers.h"

namespace engine {
namespace {

// A box from (0, 0, 0) to (2, 4, 6).
const Bounds kBox{{1, 2, 3}, {1, 2, 3}};

TEST(Bounds, ConstructionForms) {
    EXPECT_EQ(Bounds::FromMinMax({0, 0, 0}, {2, 4, 6}), kBox);
    EXPECT_EQ(Bounds::FromCenterSize({1, 2, 3}, {2, 4, 6}), kBox);
    EXPECT_EQ(kBox.size(), Vector3(2, 4, 6));
    EXPECT_EQ(kBox.min(), Vector3(0, 0, 0));
    EXPECT_EQ(kBox.max(), Vector3(2, 4, 6));
}

TEST(Bounds, ClosestPointClampsToTheBox) {
    struct Case {
        Vector3 point, closest;
        float sqrDistance;
    };
    // The distance is the squared length of what clamping cut off. For (5, 8, 3), x clamps to 2
    // and y to 4 while z stays, which leaves 3 and 4, so 9 + 16 = 25.
    const Case cases[] = {
        {{1, 1, 1}, {1, 1, 1}, 0},       // inside: unchanged
        {{2, 4, 6}, {2, 4, 6}, 0},       // corner
        {{-3, 2, 3}, {0, 2, 3}, 9},      // off one face
        {{5, 8, 3}, {2, 4, 3}, 9 + 16},  // off an edge
        {{-1, -1, 10}, {0, 0, 6}, 1 + 1 + 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kBox.ClosestPoint(c.point), c.closest) << ::testing::PrintToString(c.point);
        EXPECT_EQ(kBox.SqrDistance(c.point), c.sqrDistance) << ::testing::PrintToString(c.point);
        // Ties Contains to a distance of zero, so a point on the surface, such as the corner (2,
        // 4, 6), counts as inside.
        EXPECT_EQ(kBox.Contains(c.point), c.sqrDistance == 0) << ::testing::PrintToString(c.point);
    }
}

TEST(Bounds, IntersectsWhenOverlappingOnEveryAxis) {
    struct Case {
        Bounds other;
        bool expected;
    };
    const Case cases[] = {
        {Bounds::FromMinMax({1, 1, 1}, {3, 3, 3}), true},        // overlapping corner
        {Bounds::FromMinMax({0.5f, 1, 1}, {1, 2, 2}), true},     // fully inside
        {Bounds::FromMinMax({-5, -5, -5}, {10, 10, 10}), true},  // fully around
        {Bounds::FromMinMax({2, 0, 0}, {3, 1, 1}), true},        // touching a face
        {Bounds::FromMinMax({2.01f, 0, 0}, {3, 1, 1}), false},
        {Bounds::FromMinMax({0, 0, 7}, {2, 4, 8}), false},    // apart on z only
        {Bounds::FromMinMax({0, -3, 0}, {2, -1, 6}), false},  // apart on y only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kBox.Intersects(c.other), c.expected)
            << ::testing::PrintToString(c.other.min()) << " "
            << ::testing::PrintToString(c.other.max());
        // Asked from the other side too, because the answer must not depend on which box is the
        // receiver.
        EXPECT_EQ(c.other.Intersects(kBox), c.expected);
    }
}

TEST(Bounds, EncapsulateAndExpandGrow) {
    Bounds b = kBox;
    // Only the faces the point lies beyond move: x min goes from 0 to -1 and y max from 4 to 5,
    // while z = 3 is already within 0 to 6.
    b.Encapsulate(Vector3(-1, 5, 3));
    EXPECT_EQ(b.min(), Vector3(-1, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 5, 6));
    b.Encapsulate(Bounds::FromMinMax({0, 0, -2}, {3, 1, 1}));
    EXPECT_EQ(b.min(), Vector3(-1, 0, -2));
    EXPECT_EQ(b.max(), Vector3(3, 5, 6));

    Bounds e = kBox;
    e.Expand(2);  // size grows by 2, so each face moves out by 1
    EXPECT_EQ(e.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(e.max(), Vector3(3, 5, 7));
    EXPECT_EQ(e.center, kBox.center);
}

TEST(Ray, DirectionIsNormalisedOnConstruction) {
    const Ray ray({1, 0, 0}, {0, 0, 5});
    EXPECT_EQ(ray.direction, Vector3::forward());
    EXPECT_EQ(ray.GetPoint(3), Vector3(1, 0, 3));
    // A zero direction has no length to divide by. It must stay zero, so every distance along the
    // ray gives the origin and not NaN.
    EXPECT_EQ(Ray({1, 2, 3}, Vector3::zero()).GetPoint(10), Vector3(1, 2, 3));
}

TEST(Color, RgbIsOpaqueAndLerpClamps) {
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f).a, 1.0f);
    EXPECT_EQ(Color(), Color::clear());
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // Without the clamp a factor of 3 would extrapolate to 3 in the colour channels.
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3), Color::white());
    EXPECT_EQ(Color::Lerp(Color::clear(), Color::red(), -1), Color::clear());
    EXPECT_EQ(Color::red() * Color::gray(), Color(0.5f, 0, 0, 1));
    // Scaling applies to alpha as well, so the two halves add up to an alpha of 1.
    EXPECT_EQ(0.5f * Color::red() + Color::blue() * 0.5f, Color(0.5f, 0, 0.5f, 1));
}

}  // namespace
}  // namespace engine
