// The turn test stands in for RotateTowards' own arrival: whenever it says a turn is within
// the step, RotateTowards must give the goal itself, bit for bit, and it must say so for
// turns plainly inside the step.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "engine/core/math.h"
#include "engine/nav/turn_within.h"

namespace engine {
namespace {

using nav_detail::TurnSurelyWithin;

bool SameBits(const Quaternion& a, const Quaternion& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(TurnSurelyWithinTest, SaysWithinOnlyWhereRotateTowardsArrives) {
    struct Case {
        const char* name;
        Vector3 axis;
        float fromYaw;
    };
    const Case cases[] = {
        {"yaw from north", Vector3::up(), 0.0f},
        {"yaw from the south-west", Vector3::up(), 225.0f},
        {"tilted axis", Vector3(0.3f, 1.0f, -0.2f), 40.0f},
    };
    const float steps[] = {0.0f, 0.5f, 7.2f, 90.0f, 179.0f};
    for (const Case& c : cases)
        for (const float step : steps) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step));
            const Quaternion from = Quaternion::AngleAxis(c.fromYaw, c.axis);
            int said = 0;
            // Turns from none to twice the step, crowded about the step itself.
            for (int i = 0; i <= 400; ++i) {
                const float k = i < 200 ? static_cast<float>(i) / 100.0f
                                        : 1.0f + static_cast<float>(i - 300) * 1e-5f;
                for (const float sign : {1.0f, -1.0f}) {
                    const Quaternion to = Quaternion::AngleAxis(sign * step * k, c.axis) * from;
                    if (!TurnSurelyWithin(from, to, step)) continue;
                    ++said;
                    EXPECT_TRUE(SameBits(Quaternion::RotateTowards(from, to, step), to))
                        << "turn " << step * k;
                }
            }
            // A quarter of the turns tried are within half the step: those at least are
            // told to be within it.
            if (step > 0.0f) {
                EXPECT_GT(said, 100);
            }
        }
}

TEST(TurnSurelyWithinTest, NoTurnIsWithinAnyStepAndNothingIsWithinWhenNotANumber) {
    const Quaternion q = Quaternion::AngleAxis(30.0f, Vector3::up());
    EXPECT_TRUE(TurnSurelyWithin(q, q, 0.0f));
    EXPECT_TRUE(TurnSurelyWithin(q, q, 5.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(TurnSurelyWithin(q, Quaternion(nan, 0, 0, 1), 5.0f));
    EXPECT_FALSE(TurnSurelyWithin(q, q, nan));
}

}  // namespace
}  // namespace engine
