// The movement's direction from the navigator's axes: the same bits as its forward and right
// read one at a time, whatever the navigator's pose, and the world's axes without one.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/characters/movement/controllable_movement_component.h"
#include "tests/game/characters/character_fixture.h"

namespace tharnvale::testing {
namespace {

using engine::Vector3;

bool SameBits(const Vector3& a, const Vector3& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

class NavDirectionTest : public CharacterFixture {};

TEST_F(NavDirectionTest, IsTheNavigatorsForwardAndRightReadApartToTheBit) {
    CotrollableMovementComponent movement(nullptr, 1.15f);
    struct Axes {
        float forward, right;
    };
    const std::vector<Axes> sticks = {{0, 0},     {1, 0},          {0, -1},    {0.7f, 0.7f},
                                      {-0.3f, 1}, {0.123f, -0.9f}, {-0.0f, 0}, {1e-30f, 3}};
    // No navigator: the world's axes.
    for (const Axes& s : sticks)
        EXPECT_TRUE(SameBits(movement.NavDirection(s.forward, s.right),
                             Vector3::forward() * s.forward + Vector3::right() * s.right));

    // A navigator turned every way, alone and under a turned and scaled parent.
    engine::SceneObject& parent = engine.CreateObject("Rig");
    parent.transform().SetEulerAngles({10, 200, -5});
    parent.transform().SetLocalScale({1, 2, 1});
    const std::vector<Vector3> poses = {{0, 0, 0},   {0, 90, 0},     {0, 33.3f, 0},
                                        {20, 45, 0}, {-80, 170, 30}, {0, -135, 0}};
    for (const bool underParent : {false, true})
        for (const Vector3& euler : poses) {
            engine::SceneObject& nav = MakeNavigator();
            if (underParent) nav.transform().SetParent(&parent.transform());
            nav.transform().SetLocalEulerAngles(euler);
            movement.SetNavigator(&nav.transform());
            const engine::Transform& t = nav.transform();
            for (const Axes& s : sticks)
                EXPECT_TRUE(SameBits(movement.NavDirection(s.forward, s.right),
                                     t.forward() * s.forward + t.right() * s.right))
                    << "euler " << euler.x << " " << euler.y << " " << euler.z << " parent "
                    << underParent << " stick " << s.forward << " " << s.right;
        }
}

}  // namespace
}  // namespace tharnvale::testing
