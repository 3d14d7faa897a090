// The IK goals' anchors: copied when a pass begins and worked out when read, against each
// anchor's own world pose at the copy, whatever moves afterwards.

#include "engine/anim/anchor_poses.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "tests/engine/anim/anim_fixture.h"

namespace engine::testing {
namespace {

uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Bit for bit: a rounding apart is a different ray origin for the feet.
void ExpectPose(const Vector3& position, const Quaternion& rotation,
                const Transform::WorldPose& want, const std::string& what) {
    const float g[7] = {position.x, position.y, position.z, rotation.x,
                        rotation.y, rotation.z, rotation.w};
    const float w[7] = {want.position.x, want.position.y, want.position.z, want.rotation.x,
                        want.rotation.y, want.rotation.z, want.rotation.w};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Bits(g[i]), Bits(w[i])) << what << " component " << i;
}

class AnchorChainTest : public AnimFixture {
public:
    // A child of `parent` (a root when null) at an odd pose and scale.
    Transform& Node(Transform* parent) {
        Transform& t = engine.CreateObject("Node", parent).transform();
        Shake(t);
        return t;
    }
    Transform& Chain(Transform* top, int depth) {
        Transform* t = top;
        for (int i = 0; i < depth; ++i) t = &Node(t);
        return *t;
    }
    void Shake(Transform& t) {
        t.SetLocalPosition(
            {random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f)});
        t.SetLocalRotation(Quaternion::Euler(random.Range(-180.0f, 180.0f),
                                             random.Range(-180.0f, 180.0f),
                                             random.Range(-180.0f, 180.0f)));
        t.SetLocalScale(
            {random.Range(0.3f, 1.7f), random.Range(0.3f, 1.7f), random.Range(-1.7f, -0.3f)});
    }

    Random random{11};
};

TEST_F(AnchorChainTest, ACopyGivesTheWorldPoseAtTheCopyWhateverMovesAfter) {
    // Depths about the copy's room (12) and worldPose's single walk (32).
    const int depths[] = {1, 2, 5, 11, 12, 13, 31, 32, 33, 40};
    for (int depth : depths) {
        for (int round = 0; round < 10; ++round) {
            const std::string what = "depth " + std::to_string(depth);
            Transform& anchor = Chain(nullptr, depth);
            std::vector<Transform*> chain;
            for (Transform* t = &anchor; t; t = t->parent()) chain.push_back(t);
            const Transform::WorldPose then = anchor.worldPose();
            AnchorChain copy;
            copy.Capture(anchor);
            ExpectPose(copy.Position(), copy.Rotation(), then, what + ", at once");
            // The anchor, a bone halfway and the root move; the root goes under another.
            Shake(anchor);
            Shake(*chain[chain.size() / 2]);
            Shake(*chain.back());
            chain.back()->SetParent(&Node(nullptr), false);
            ExpectPose(copy.Position(), copy.Rotation(), then, what + ", after moves");
            copy.Capture(anchor);
            ExpectPose(copy.Position(), copy.Rotation(), anchor.worldPose(),
                       what + ", copied again");
        }
    }
}

TEST_F(AnchorChainTest, UnsetGoalsReadTheirAnchorsAsThePassBeganInItAndAfter) {
    Animator& a = Make();
    auto bone = [&](const char* name, Transform& parent) -> Transform& {
        Transform& t = engine.CreateObject(name, &parent).transform();
        Shake(t);
        return t;
    };
    Transform& foot = bone("Foot", a.transform());
    Transform& spine = bone("Spine", bone("Hips", a.transform()));
    Transform& hand = bone("Hand", spine);
    a.SetBonePath("LeftFoot", "Foot");
    a.SetBonePath("RightHand", "Hips/Spine/Hand");
    ASSERT_EQ(a.GetBoneTransform(HumanBodyBones::LeftFoot), &foot);
    ASSERT_EQ(a.GetBoneTransform(HumanBodyBones::RightHand), &hand);
    Transform::WorldPose footAtPass, handAtPass, bodyAtPass;
    Vector3 footRead, handRead;
    int passes = 0;
    a.onAnimatorIK += [&](int) {
        ++passes;
        footAtPass = foot.worldPose();
        handAtPass = hand.worldPose();
        bodyAtPass = a.transform().worldPose();
        // The pass moves the skeleton under the goals before it reads one.
        Shake(spine);
        Shake(foot);
        footRead = a.GetIKPosition(AvatarIKGoal::LeftFoot);
        handRead = a.GetIKPosition(AvatarIKGoal::RightHand);
        a.SetIKRotation(AvatarIKGoal::LeftHand, Quaternion::Euler(0, 90, 0));
    };
    Frames(2, 1.0f / 60);
    ASSERT_EQ(passes, 2);
    ExpectPose(footRead, a.GetIKRotation(AvatarIKGoal::LeftFoot), footAtPass, "foot in the pass");
    ExpectPose(handRead, a.GetIKRotation(AvatarIKGoal::RightHand), handAtPass, "hand in the pass");
    // After the pass, with the body moved too.
    a.transform().SetPosition({3, 0, 1});
    Shake(hand);
    ExpectPose(a.GetIKPosition(AvatarIKGoal::LeftFoot), a.GetIKRotation(AvatarIKGoal::LeftFoot),
               footAtPass, "foot after the pass");
    ExpectPose(a.GetIKPosition(AvatarIKGoal::RightHand), a.GetIKRotation(AvatarIKGoal::RightHand),
               handAtPass, "hand after the pass");
    // A goal without a bone stands at the body; a set part keeps what was set.
    EXPECT_EQ(a.GetIKRotation(AvatarIKGoal::LeftHand), Quaternion::Euler(0, 90, 0));
    ExpectPose(a.GetIKPosition(AvatarIKGoal::LeftHand), bodyAtPass.rotation, bodyAtPass,
               "bone-less goal");
    a.SetIKPosition(AvatarIKGoal::RightHand, {1, 2, 3});
    EXPECT_EQ(a.GetIKPosition(AvatarIKGoal::RightHand), Vector3(1, 2, 3));
    ExpectPose(handAtPass.position, a.GetIKRotation(AvatarIKGoal::RightHand), handAtPass,
               "the unset rotation of a goal whose position was set");
}

}  // namespace
}  // namespace engine::testing
