// The IK goals' anchor poses, walked together, against each anchor's own world pose.

#include "engine/anim/anchor_poses.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace engine::testing {
namespace {

uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Bit for bit: a rounding apart is a different ray origin for the feet.
void ExpectSameBits(const AnchorPose& got, const Transform& anchor, const std::string& what) {
    const Transform::WorldPose want = anchor.worldPose();
    const float g[7] = {got.position.x, got.position.y, got.position.z, got.rotation.x,
                        got.rotation.y, got.rotation.z, got.rotation.w};
    const float w[7] = {want.position.x, want.position.y, want.position.z, want.rotation.x,
                        want.rotation.y, want.rotation.z, want.rotation.w};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Bits(g[i]), Bits(w[i])) << what << " component " << i;
}

class AnchorPosesTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderr(false); }
    void TearDown() override { Log::SetStderr(true); }

public:  // for the cases' builders
    // A child of `parent` (a root when null) at an odd pose and scale.
    Transform& Node(Transform* parent) {
        SceneObject& o = engine.CreateObject("Node", parent);
        Transform& t = o.transform();
        t.SetLocalPosition(
            {random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f)});
        t.SetLocalRotation(Quaternion::Euler(random.Range(-180.0f, 180.0f),
                                             random.Range(-180.0f, 180.0f),
                                             random.Range(-180.0f, 180.0f)));
        t.SetLocalScale(
            {random.Range(0.3f, 1.7f), random.Range(0.3f, 1.7f), random.Range(-1.7f, -0.3f)});
        return t;
    }
    Transform& Chain(Transform* top, int depth) {
        Transform* t = top;
        for (int i = 0; i < depth; ++i) t = &Node(t);
        return *t;
    }

    Engine engine;
    Random random{11};
};

TEST_F(AnchorPosesTest, EveryLayoutOfAnchorsGivesEachItsOwnWorldPoseToTheBit) {
    // Each case builds its anchors afresh, in the shapes a skeleton's goals take.
    struct Case {
        const char* name;
        std::vector<const Transform*> (*build)(AnchorPosesTest&);
    };
    const Case cases[] = {
        {"both feet on one bone, both hands on another",
         [](AnchorPosesTest& f) {
             Transform& body = f.Chain(nullptr, 3);
             Transform& spine = f.Chain(&body, 1);
             return std::vector<const Transform*>{&f.Node(&body), &f.Node(&body), &f.Node(&spine),
                                                  &f.Node(&spine)};
         }},
        {"feet and hands at different depths under one body",
         [](AnchorPosesTest& f) {
             Transform& root = f.Node(nullptr);
             Transform& body = f.Chain(&root, 2);
             Transform& spine = f.Chain(&body, 2);
             return std::vector<const Transform*>{&f.Chain(&body, 1), &f.Chain(&body, 3),
                                                  &f.Chain(&spine, 2), &f.Chain(&spine, 1)};
         }},
        {"goals on the body itself and on its root",
         [](AnchorPosesTest& f) {
             Transform& root = f.Node(nullptr);
             Transform& body = f.Chain(&root, 3);
             return std::vector<const Transform*>{&body, &root, &body, &f.Chain(&body, 2)};
         }},
        {"an anchor below another",
         [](AnchorPosesTest& f) {
             Transform& hip = f.Chain(nullptr, 3);
             Transform& knee = f.Chain(&hip, 2);
             return std::vector<const Transform*>{&f.Chain(&knee, 2), &knee, &hip};
         }},
        {"anchors of different roots",
         [](AnchorPosesTest& f) {
             return std::vector<const Transform*>{&f.Chain(nullptr, 4), &f.Chain(nullptr, 2),
                                                  &f.Chain(nullptr, 1), &f.Chain(nullptr, 5)};
         }},
        {"a chain too deep for one walk beside shallow ones",
         [](AnchorPosesTest& f) {
             Transform& body = f.Chain(nullptr, 3);
             return std::vector<const Transform*>{&f.Chain(&body, 40), &f.Chain(&body, 2),
                                                  &f.Chain(&body, 29), &f.Chain(&body, 30)};
         }},
        {"more parents than are remembered",
         [](AnchorPosesTest& f) {
             Transform& body = f.Chain(nullptr, 2);
             std::vector<const Transform*> out;
             for (int i = 0; i < 7; ++i) out.push_back(&f.Chain(&body, 1 + i % 3));
             return out;
         }},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 20; ++round) {
            const std::vector<const Transform*> anchors = c.build(*this);
            std::vector<AnchorPose> poses(anchors.size());
            AnchorPoses(anchors, poses);
            for (size_t i = 0; i < anchors.size(); ++i)
                ExpectSameBits(poses[i], *anchors[i],
                               std::string(c.name) + ", anchor " + std::to_string(i));
        }
    }
}

}  // namespace
}  // namespace engine::testing
