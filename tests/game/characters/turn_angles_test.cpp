#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/characters/movement/turn_angles.h"

namespace tharnvale {
namespace {

using engine::Vector3;

// Both ways must be the two signed angles to the bit, over directions a body meets (any
// heading, tilted forwards, zero input) and those where the sign is fragile: parallel and
// opposite ones, a cross product along no axis but the turning one, signed zeros, NaN.
TEST(TurnAnglesTest, BothWaysAreTheTwoSignedAnglesToTheBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<Vector3> directions = {
        {0, 0, 1},           {1, 0, 0},           {-1, 0, 0},
        {0, 0, -1},          {0.6f, 0, 0.8f},     {-0.6f, 0, 0.8f},
        {0.3f, 0.1f, -0.9f}, {0.2f, -0.7f, 0.1f}, {0, 1, 0},
        {0, -1, 0},          {0, 0, 0},           {-0.0f, 0, -0.0f},
        {1e-20f, 0, 1},      {tiny, 0, tiny},     {1e30f, 0, -1e30f},
        {3, 4, 12},          {nan, 0, 1},         {0.7071068f, 0, 0.7071068f},
    };
    const std::vector<Vector3> axes = {Vector3::up(), {0, -1, 0}, {0.3f, 0.9f, 0.1f}};
    for (const Vector3& axis : axes)
        for (const Vector3& from : directions)
            for (const Vector3& to : directions) {
                const TurnAngles both = SignedAnglesBothWays(from, to, axis);
                const float there = Vector3::SignedAngle(from, to, axis);
                const float back = Vector3::SignedAngle(to, from, axis);
                EXPECT_EQ(std::bit_cast<uint32_t>(both.there), std::bit_cast<uint32_t>(there))
                    << "from (" << from.x << "," << from.y << "," << from.z << ") to (" << to.x
                    << "," << to.y << "," << to.z << "): " << both.there << " vs " << there;
                EXPECT_EQ(std::bit_cast<uint32_t>(both.back), std::bit_cast<uint32_t>(back))
                    << "from (" << from.x << "," << from.y << "," << from.z << ") to (" << to.x
                    << "," << to.y << "," << to.z << "): " << both.back << " vs " << back;
            }
}

}  // namespace
}  // namespace tharnvale
