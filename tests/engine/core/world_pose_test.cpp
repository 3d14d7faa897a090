/*
 * Builds chains of transforms from local position, Euler angles and scale, each object parented to
 * the one before it. The check then climbs from the deepest transform to the root, so a single
 * chain tests the pose at every depth it contains. At each step worldPose() must give the same
 * bytes as the three separate getters.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Bit for bit, so what is posed from the one walk never drifts from the getters.
bool Same(const Vector3& a, const Vector3& b) {
    // Stricter than comparing floats: 0.0 and -0.0 differ here, and so do results one rounding
    // step apart.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(const Quaternion& a, const Quaternion& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Link {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

TEST(WorldPoseTest, MatchesThePositionRotationAndScaleGettersForAnyChain) {
    const Link tilted{{1.5f, -0.25f, 3}, {10, 33, -71}, {1, 2.5f, 0.75f}};
    const Link mirrored{{-0.3f, 2, 0.1f}, {-45, 5, 180}, {-1, 1, 0.5f}};
    const Link plain{{0, 1.3f, 0.2f}, {0, 90, 0}, {1, 1, 1}};
    struct Case {
        const char* name;
        std::vector<Link> chain;  // root first
        int repeat = 1;           // the chain laid this many times, one under the other
    };
    const std::vector<Case> cases{
        {"a root", {tilted}},
        {"a child", {plain, tilted}},
        {"non-uniform and negative scales", {tilted, mirrored, tilted}},
        {"deeper than one walk keeps", {tilted, mirrored, plain}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Transform* parent = nullptr;
        // The last case lays its three links 14 times, which makes a chain of 42 transforms; the
        // others run once.
        for (int r = 0; r < c.repeat; ++r)
            for (const Link& link : c.chain) {
                Transform& t = engine.CreateObject("link", parent).transform();
                t.SetLocalPosition(link.position);
                t.SetLocalEulerAngles(link.euler);
                t.SetLocalScale(link.scale);
                parent = &t;
            }
        // `parent` is now the last transform created, the deepest one.
        for (Transform* t = parent; t; t = t->parent()) {
            const Transform::WorldPose pose = t->worldPose();
            EXPECT_TRUE(Same(pose.position, t->position()));
            EXPECT_TRUE(Same(pose.rotation, t->rotation()));
            EXPECT_TRUE(Same(pose.scale, t->lossyScale()));
        }
    }
}

}  // namespace
}  // namespace engine
