#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

// Default capsule: height 2, radius 0.5, centre 1 above the feet; skin 0.08. It rests with
// its feet the skin width (plus a hair of contact offset) above what it stands on.
constexpr float kRestHeight = 0.081f;
constexpr float kReach = 0.5f + 0.08f;  // radius plus skin: how close its axis gets to a wall

struct Sample {
    Vector3 position;
    Vector3 velocity;
    bool grounded;
    CollisionFlags flags;
};

class ControllerTest : public LevelTest {
protected:
    CharacterController& Spawn(const Vector3& feet, const std::string& name = "Hero") {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetPosition(feet);
        auto* cc = o.AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});
        o.AddComponent<FixedDriver>();
        return *cc;
    }

    // SimpleMove at `speed` every physics step for `seconds`, sampled after each move.
    std::vector<Sample> Walk(CharacterController& cc, const Vector3& speed, float seconds) {
        std::vector<Sample> track;
        auto* driver = cc.gameObject().GetComponent<FixedDriver>();
        driver->onFixedUpdate = [&] {
            cc.SimpleMove(speed);
            track.push_back(
                {cc.transform().position(), cc.velocity(), cc.isGrounded(), cc.collisionFlags()});
        };
        Step(static_cast<int>(std::lround(seconds / kStep)));
        driver->onFixedUpdate = nullptr;
        return track;
    }
    void Settle(CharacterController& cc) { Walk(cc, Vector3::zero(), 0.2f); }
};

TEST_F(ControllerTest, StandsOnTheFloorAndWalksAtItsSpeed) {
    CharacterController& cc = Spawn({0, 0.1f, -5});
    Settle(cc);
    EXPECT_NEAR(cc.transform().position().y, kRestHeight, 0.005f);
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_TRUE(Any(cc.collisionFlags() & CollisionFlags::Below));

    const std::vector<Sample> track = Walk(cc, {0, 0, -4}, 1.0f);
    for (const Sample& s : track) {
        EXPECT_TRUE(s.grounded);
        EXPECT_NEAR(s.velocity.z, -4.0f, 0.01f);
        EXPECT_NEAR(s.velocity.y, 0.0f, 0.01f);
    }
    EXPECT_NEAR(cc.transform().position().z, -9.0f, 0.01f);
    EXPECT_NEAR(cc.transform().position().y, kRestHeight, 0.005f);
}

TEST_F(ControllerTest, SlidesAlongAWallItWalksInto) {
    CharacterController& cc = Spawn({0, 0.1f, -5});
    Settle(cc);
    const std::vector<Sample> track = Walk(cc, {4, 0, 4}, 1.5f);
    const Vector3 end = cc.transform().position();
    EXPECT_NEAR(end.x, kWallX - kWallThickness / 2 - kReach, 0.01f);
    // Blocked across the wall, the motion along it carries on at full speed.
    EXPECT_NEAR(end.z, 1.0f, 0.02f);
    EXPECT_TRUE(std::any_of(track.begin(), track.end(),
                            [](const Sample& s) { return Any(s.flags & CollisionFlags::Sides); }));
    EXPECT_TRUE(track.back().grounded);
    EXPECT_NEAR(track.back().velocity.x, 0.0f, 0.01f);
    EXPECT_NEAR(track.back().velocity.z, 4.0f, 0.01f);
}

TEST_F(ControllerTest, StepsUpOntoALedgeNoHigherThanTheStepOffset) {
    CharacterController& cc = Spawn({0, 0.1f, 8});
    Settle(cc);
    const std::vector<Sample> track = Walk(cc, {0, 0, 3}, 1.5f);
    EXPECT_NEAR(cc.transform().position().z, 12.5f, 0.02f);
    EXPECT_NEAR(cc.transform().position().y, kStepHeight + kRestHeight, 0.005f);
    EXPECT_TRUE(track.back().grounded);
}

TEST_F(ControllerTest, WalksUnderALintelLowerThanItsTopPlusTheStepOffset) {
    // The capsule's top, skin included, passes 0.14 under the lintel: lifted for a step it
    // would meet it, but there is nothing to step onto here, so it walks straight on.
    AddBox("Lintel", {0, 2.4f, 6}, {4, 0.2f, 0.3f});
    CharacterController& cc = Spawn({0, 0.1f, 3});
    Settle(cc);
    const std::vector<Sample> track = Walk(cc, {0, 0, 3}, 1.5f);
    EXPECT_NEAR(cc.transform().position().z, 7.5f, 0.02f);
    EXPECT_NEAR(cc.transform().position().y, kRestHeight, 0.005f);
    for (const Sample& s : track) {
        EXPECT_TRUE(s.grounded);
        EXPECT_FALSE(Any(s.flags & CollisionFlags::Sides));
    }
}

TEST_F(ControllerTest, IsStoppedByALedgeTallerThanTheStepOffset) {
    CharacterController& cc = Spawn({-6, 0.1f, 8});
    Settle(cc);
    const std::vector<Sample> track = Walk(cc, {0, 0, 3}, 1.5f);
    EXPECT_NEAR(cc.transform().position().z, 10.0f - kReach, 0.01f);
    EXPECT_NEAR(cc.transform().position().y, kRestHeight, 0.005f);
    EXPECT_TRUE(Any(track.back().flags & CollisionFlags::Sides));
}

TEST_F(ControllerTest, WalksUpAWalkableRamp) {
    CharacterController& cc = Spawn({0, 0.1f, -9});
    Settle(cc);
    const std::vector<Sample> track = Walk(cc, {0, 0, -3}, 2.0f);
    const Vector3 end = cc.transform().position();
    EXPECT_NEAR(end.z, -15.0f, 0.05f);
    // Its lower sphere rests on the slope: centre radius/cos(slope) above the surface.
    const float tan = Mathf::Tan(kRampDegrees * Mathf::Deg2Rad);
    const float surface = (-12.0f - end.z) * tan;
    const float expected = surface + kReach / Mathf::Cos(kRampDegrees * Mathf::Deg2Rad) - 0.5f;
    EXPECT_NEAR(end.y, expected, 0.01f);
    EXPECT_TRUE(track.back().grounded);
}

TEST_F(ControllerTest, StaysGroundedWalkingDownARampOrAStep) {
    struct Case {
        const char* name;
        Vector3 start;
        Vector3 speed;
        float seconds;  // ending on the floor beyond
    };
    const Case cases[] = {
        {"ramp", {0, 2.5f, -18}, {0, 0, 3}, 2.5f},
        {"step", {0, 0.4f, 12}, {0, 0, 3}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterController& cc = Spawn(c.start);
        Walk(cc, Vector3::zero(), 1.0f);
        ASSERT_TRUE(cc.isGrounded());
        for (const Sample& s : Walk(cc, c.speed, c.seconds))
            ASSERT_TRUE(s.grounded) << s.position.z;
        EXPECT_NEAR(cc.transform().position().y, kRestHeight, 0.005f);
        engine.DestroyImmediate(&cc.gameObject());
    }
}

TEST_F(ControllerTest, DoesNotClimbASlopeSteeperThanTheLimit) {
    CharacterController& cc = Spawn({-6, 0.1f, -9});
    Settle(cc);
    Walk(cc, {0, 0, -3}, 2.0f);
    const Vector3 end = cc.transform().position();
    EXPECT_LT(end.y, 0.1f);
    EXPECT_GT(end.z, -12.6f);
    EXPECT_TRUE(cc.isGrounded());

    // A slope limit above the slope lets it walk up.
    cc.SetSlopeLimit(65.0f);
    Walk(cc, {0, 0, -3}, 1.0f);
    EXPECT_GT(cc.transform().position().y, 1.0f);
}

TEST_F(ControllerTest, FallsOffALedgeAndLandsOnTheFloor) {
    CharacterController& cc = Spawn({12, 2.1f, 0});
    Settle(cc);
    EXPECT_NEAR(cc.transform().position().y, kPlatformHeight + kRestHeight, 0.005f);
    const std::vector<Sample> track = Walk(cc, {-3, 0, 0}, 2.0f);

    const auto firstAirborne =
        std::find_if(track.begin(), track.end(), [](const Sample& s) { return !s.grounded; });
    ASSERT_NE(firstAirborne, track.end());
    // Still over the platform's edge until the capsule has passed it.
    EXPECT_LT(firstAirborne->position.x, kPlatformEdgeX);
    const auto landing =
        std::find_if(firstAirborne, track.end(), [](const Sample& s) { return s.grounded; });
    ASSERT_NE(landing, track.end());
    EXPECT_NEAR(landing->position.y, kRestHeight, 0.005f);
    // Falling 2 m ends near sqrt(2 g h) = 6.3 m/s; the landing step still moved down.
    const Sample& lastInAir = *(landing - 1);
    EXPECT_LT(lastInAir.velocity.y, -5.0f);
    EXPECT_GT(lastInAir.velocity.y, -6.5f);
    EXPECT_NEAR(lastInAir.velocity.x, -3.0f, 0.01f);
    EXPECT_LT(landing->velocity.y, 0.0f);
    // Afterwards it walks on: no fall speed left over from the drop.
    ASSERT_NE(landing + 1, track.end());
    EXPECT_NEAR((landing + 1)->velocity.y, 0.0f, 0.01f);
    EXPECT_TRUE(track.back().grounded);
    EXPECT_NEAR(track.back().position.y, kRestHeight, 0.005f);
}

TEST_F(ControllerTest, SlipsOffAnEdgeItTouchesOnlyByItsFlank) {
    // The lower sphere (radius plus skin) touches the platform's top edge 10 degrees above
    // its own centre's level: nothing to stand on.
    const float angle = 10.0f * Mathf::Deg2Rad;
    const Vector3 sphere(kPlatformEdgeX - (kReach + 5e-4f) * Mathf::Cos(angle),
                         kPlatformHeight + kReach * Mathf::Sin(angle), 0);
    CharacterController& cc = Spawn(sphere - Vector3(0, 0.5f, 0));
    Walk(cc, Vector3::zero(), 1.0f);
    EXPECT_NEAR(cc.transform().position().y, kRestHeight, 0.005f);
}

TEST_F(ControllerTest, NeverPassesThroughAThinWallHoweverFast) {
    for (float speed : {12.0f, 60.0f, 600.0f}) {
        SCOPED_TRACE(speed);
        CharacterController& cc = Spawn({0, 0.1f, -2});
        Settle(cc);
        for (const Sample& s : Walk(cc, {speed, 0, 0}, 0.5f))
            ASSERT_LT(s.position.x, kWallX - kWallThickness / 2 - kReach + 0.01f);
        engine.DestroyImmediate(&cc.gameObject());
    }
}

TEST_F(ControllerTest, SettingThePositionTeleportsIt) {
    CharacterController& cc = Spawn({0, 0.1f, -5});
    Settle(cc);
    cc.transform().SetPosition({12, 2.2f, 0});
    // A query made right after the teleport already finds the capsule there.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({12, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider.get(), &cc);
    Settle(cc);
    EXPECT_NEAR(cc.transform().position().y, kPlatformHeight + kRestHeight, 0.005f);
    EXPECT_NEAR(cc.transform().position().x, 12.0f, 1e-4f);
}

TEST_F(ControllerTest, IsPushedOutOfGeometryItStartsIn) {
    CharacterController& cc = Spawn({kWallX - 0.3f, 0.1f, 0});
    Settle(cc);
    const Vector3 p = cc.transform().position();
    EXPECT_LE(p.x, kWallX - kWallThickness / 2 - kReach + 0.01f);
    EXPECT_NEAR(p.y, kRestHeight, 0.01f);
}

TEST_F(ControllerTest, BumpsIntoAnotherControllerUnlessTheirLayersIgnoreEachOther) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored);
        Physics::IgnoreLayerCollision(2, 3, ignored);
        CharacterController& standing = Spawn({0, 0.1f, -3}, "Standing");
        CharacterController& walker = Spawn({0, 0.1f, -6}, "Walker");
        standing.gameObject().SetLayer(2);
        walker.gameObject().SetLayer(3);
        Settle(standing);
        Settle(walker);
        Walk(walker, {0, 0, 2}, 2.0f);
        const float z = walker.transform().position().z;
        if (ignored)
            EXPECT_NEAR(z, -2.0f, 0.01f);
        else
            EXPECT_NEAR(z, -3.0f - 0.5f - kReach, 0.01f);
        engine.DestroyImmediate(&standing.gameObject());
        engine.DestroyImmediate(&walker.gameObject());
    }
}

TEST_F(ControllerTest, PassesThroughTriggersAndItsOwnChildColliders) {
    BoxCollider& zone = AddBox("Zone", {0, 1, -7}, {4, 2, 1});
    zone.SetIsTrigger(true);
    CharacterController& cc = Spawn({0, 0.1f, -5});
    SceneObject& hitBox = engine.CreateObject("Chest", &cc.transform());
    hitBox.transform().SetLocalPosition({0, 1.3f, 0.2f});
    hitBox.AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
    Settle(cc);
    Walk(cc, {0, 0, -3}, 1.0f);
    EXPECT_NEAR(cc.transform().position().z, -8.0f, 0.01f);
    EXPECT_NEAR(cc.transform().position().y, kRestHeight, 0.005f);
}

// A move leaves the body's own colliders behind for its sweeps; the next query must still
// find them where the body now is, even when the move itself went nowhere.
TEST_F(ControllerTest, ItsOwnChildCollidersAreWhereTheBodyIsAtTheNextQuery) {
    struct Case {
        const char* name;
        Vector3 motion;
    };
    for (const Case& c : {Case{"turned in place", Vector3::zero()},
                          Case{"turned and walked", Vector3(0.3f, 0, 0.2f)}}) {
        SCOPED_TRACE(c.name);
        CharacterController& cc = Spawn({0, 0.1f, -5});
        // Out in front, clear of the capsule: a ray from above meets the box first.
        SceneObject& chest = engine.CreateObject("Chest", &cc.transform());
        chest.transform().SetLocalPosition({0, 1.3f, 0.7f});
        auto* box = chest.AddComponent<BoxCollider>();
        box->SetSize({0.3f, 0.3f, 0.3f});
        Settle(cc);
        cc.transform().SetRotation(Quaternion::Euler(0, 90, 0));
        cc.Move(c.motion);
        const Vector3 at = chest.transform().position();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(at + Vector3::up() * 2.0f, Vector3::down(), hit, 3.0f));
        EXPECT_EQ(hit.collider.get(), box);
        EXPECT_NEAR(hit.point.y, at.y + 0.15f, 1e-3f);
        engine.DestroyImmediate(&cc.gameObject());
    }
}

TEST_F(ControllerTest, HeightAndCentreReshapeTheCapsule) {
    CharacterController& cc = Spawn({0, 0.1f, -5});
    Settle(cc);
    auto hitsAt = [&](float y) {
        RaycastHit hit;
        return Physics::Raycast({-3, y, -5}, Vector3::right(), hit, 2.8f) &&
               hit.collider.get() == &cc;
    };
    EXPECT_TRUE(hitsAt(1.7f));
    cc.SetHeight(1.0f);
    cc.SetCenter({0, 0.5f, 0});
    EXPECT_FALSE(hitsAt(1.7f));
    EXPECT_TRUE(hitsAt(0.5f));
    EXPECT_NEAR(cc.bounds().max().y, kRestHeight + 1.0f, 0.005f);
}

TEST_F(ControllerTest, ReportsACeilingThatStopsItRising) {
    AddBox("Ceiling", {0, 2.6f, -5}, {2, 0.2f, 2});
    CharacterController& cc = Spawn({0, 0.1f, -5});
    Settle(cc);
    const CollisionFlags flags = cc.Move({0, 1, 0});
    EXPECT_TRUE(Any(flags & CollisionFlags::Above));
    EXPECT_FALSE(Any(flags & CollisionFlags::Below));
    // The capsule's top stops the skin width short of the ceiling's underside at 2.5.
    EXPECT_NEAR(cc.transform().position().y + 2.0f, 2.5f - 0.08f, 0.005f);
}

TEST_F(ControllerTest, RefusesToMoveWhenDisabledTooShortOrNotFinite) {
    CharacterController& cc = Spawn({0, 0.1f, -5});
    Settle(cc);
    const Vector3 before = cc.transform().position();

    EXPECT_EQ(cc.Move({0, 0, 0.0005f}), CollisionFlags::None);
    EXPECT_EQ(cc.transform().position(), before);

    EXPECT_EQ(cc.Move({NAN, 0, 1}), CollisionFlags::None);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "non-finite motion"));
    EXPECT_EQ(cc.transform().position(), before);

    cc.SetEnabled(false);
    EXPECT_EQ(cc.Move({0, 0, 1}), CollisionFlags::None);
    EXPECT_FALSE(cc.SimpleMove({0, 0, 5}));
    EXPECT_EQ(cc.transform().position(), before);
    // While disabled it is out of the world too.
    EXPECT_FALSE(Physics::Raycast({-3, 1, -5}, Vector3::right(), 5.0f));
}

}  // namespace
}  // namespace engine::testing
