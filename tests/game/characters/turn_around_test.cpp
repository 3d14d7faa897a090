// A character with a full body (its animator on the "Body" child, its controller on the
// root) that reverses its walk: the turn-around animation turns the character itself, so it
// faces the new way and walks on, whichever side it turns by.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "tests/game/characters/controllable_fixture.h"

namespace tharnvale::testing {
namespace {

using engine::Vector3;

struct Reversal {
    float vertical, horizontal;  // the stick after walking north
};

class TurnAround : public ControllableTest, public ::testing::WithParamInterface<Reversal> {};

TEST_P(TurnAround, WalkingBackTurnsTheCharacterRoundAndItWalksOn) {
    Duellist& c = Spawn("Walker");
    const engine::Transform* root = c.BodyRoot();
    ASSERT_TRUE(root);
    c.SetMovementDeltas(1, 0);
    Seconds(1.0f);
    const Vector3 turnedAt = root->position();
    ASSERT_GT(turnedAt.z, 2.0f) << "walks north first";

    const Reversal r = GetParam();
    c.SetMovementDeltas(r.vertical, r.horizontal);
    // The push that starts the turn, the turn itself, and a second of walking on.
    Seconds(2.5f);
    const Vector3 wanted = Vector3(r.horizontal, 0, r.vertical).normalized();
    EXPECT_GT(Vector3::Dot(root->forward(), wanted), std::cos(10.0f * engine::Mathf::Deg2Rad))
        << "faces " << root->forward().x << ", " << root->forward().z;
    const Vector3 walked = root->position() - turnedAt;
    EXPECT_GT(Vector3::Dot(walked, wanted), 2.0f)
        << "walked " << walked.x << ", " << walked.z << " after the reversal";
    // Upright, and the body square on its root: the turn is the character's, about the up
    // axis only.
    EXPECT_NEAR(root->up().y, 1.0f, 1e-4f);
    const engine::Animator* animator = c.AnimatorComponent->animator();
    ASSERT_TRUE(animator);
    EXPECT_NE(&animator->transform(), root);
    EXPECT_EQ(animator->transform().localRotation(), engine::Quaternion::identity());
    EXPECT_FALSE(animator->applyRootMotion) << "left on after the turn";
}

INSTANTIATE_TEST_SUITE_P(StraightAndSlantedBothWays, TurnAround,
                         ::testing::Values(Reversal{-1, 0}, Reversal{-1, 0.2f},
                                           Reversal{-1, -0.2f}));

}  // namespace
}  // namespace tharnvale::testing
