// What the world's sync keeps between syncs to spare work: the basis one body's colliders
// share, and what each list of the colliders under a moving body knows of them (their tree,
// whether they already wait for a later sync). Neither may ever leave a collider posed
// other than as its object stands.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/world.h"
#include "physics_fixture.h"
#include "sync_checks.h"

namespace engine::testing {
namespace {

using physics_detail::FromBt;
using physics_detail::World;

constexpr int kGroundLayer = 0;
constexpr int kHitBoxLayer = 14;
constexpr int kOtherLayer = 20;
constexpr int kSenseLayer = 2;
constexpr float kHalf = 0.2f;

class WorldSyncTest : public PhysicsTest {
protected:
    WorldSyncTest() {
        AddBox("Ground", {0, -0.5f, 0}, {60, 1, 60}).gameObject().SetLayer(kGroundLayer);
        body = &engine.CreateObject("Body");
    }
    SceneObject& Part(const std::string& name, const Vector3& at, const Quaternion& turn,
                      int layer) {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetParent(&body->transform(), false);
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalRotation(turn);
        o.SetLayer(layer);
        return o;
    }
    void LookForGround() { testing::LookForGround(*body, kGroundLayer); }
    static void ExpectRayFinds(const SceneObject& o, int layer) {
        testing::ExpectRayFinds(o, layer, kHalf);
    }
    // The pose a sync must give a collider that turns with its object, from the object alone.
    static btTransform Expected(const Collider& c, const Vector3& center) {
        const Transform::WorldPose world = c.transform().worldPose();
        const Vector3 position =
            world.position + world.rotation * Vector3::Scale(center, world.scale);
        return physics_detail::Pose(position, world.rotation);
    }
    static void ExpectPosedExactly(const Collider& c, const Vector3& center = Vector3::zero()) {
        SCOPED_TRACE(c.gameObject().name() + " posed");
        const btTransform want = Expected(c, center);
        const btTransform& got = World::BodyOf(c).object.getWorldTransform();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(got.getBasis()[row][column], want.getBasis()[row][column])
                    << "row " << row << " column " << column;
        EXPECT_EQ(FromBt(got.getOrigin()), FromBt(want.getOrigin()));
    }

    SceneObject* body;
};

TEST_F(WorldSyncTest, CollidersOfOneBodyEachTakeTheirOwnRotation) {
    // In sync order, turned parts between parts that share the body's rotation, and a part
    // whose shape never turns: a basis kept from the one before must never stick.
    const Quaternion turned = Quaternion::Euler({0, 90, 0});
    std::vector<std::pair<Collider*, Vector3>> parts;
    const auto box = [&](const char* name, const Quaternion& turn, const Vector3& center) {
        auto* c = Part(name, {0, 1, 0}, turn, kHitBoxLayer).AddComponent<BoxCollider>();
        c->SetSize(Vector3::one() * (2 * kHalf));
        c->SetCenter(center);
        parts.emplace_back(c, center);
    };
    box("Chest", Quaternion::identity(), {0, 0.3f, 0});
    box("Turned", turned, {0.1f, 0, 0});
    box("Head", Quaternion::identity(), {0, 0.6f, 0.1f});
    box("TurnedToo", turned, {0, 0, 0.2f});
    auto* sphere = Part("Ball", {0.5f, 1, 0}, turned, kHitBoxLayer).AddComponent<SphereCollider>();
    sphere->SetRadius(kHalf);
    sphere->SetCenter({0, 0.2f, 0.1f});
    parts.emplace_back(sphere, Vector3(0, 0.2f, 0.1f));
    auto* capsule = Part("Legs", {0, 0.4f, 0}, Quaternion::identity(), kHitBoxLayer)
                        .AddComponent<CapsuleCollider>();
    capsule->SetRadius(kHalf);
    capsule->SetHeight(1);
    parts.emplace_back(capsule, Vector3::zero());

    struct Round {
        Vector3 at;
        Vector3 euler;
    };
    const std::vector<Round> rounds{{{0, 0, 0}, {0, 0, 0}},   {{1, 0, 0}, {0, 30, 0}},
                                    {{1, 0, 0}, {0, 30, 0}},  {{2, 0, 1}, {10, -45, 5}},
                                    {{2, 0, 1}, {0, 180, 0}}, {{-3, 0, 2}, {0, -90, 0}}};
    for (size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        body->transform().SetPositionAndRotation(rounds[round].at,
                                                 Quaternion::Euler(rounds[round].euler));
        Physics::SyncTransforms();
        for (const auto& [c, center] : parts) ExpectPosedExactly(*c, center);
    }
}

TEST_F(WorldSyncTest, AColliderLeftForLaterWhoseEntryChangesIsStillBroughtWhenItMovesOn) {
    // Each change happens while the hit box waits for a later sync; afterwards the body moves
    // on and the feet leave the hit box again, and a query on its (new) layer must find it
    // where it now is, not where the first query after the change left it.
    struct Change {
        const char* name;
        std::function<void(Collider&)> change;
        int layerAfter;
    };
    const std::vector<Change> changes{
        {"MovedToAnotherLayer", [](Collider& c) { c.gameObject().SetLayer(kOtherLayer); },
         kOtherLayer},
        {"TurnedIntoATrigger", [](Collider& c) { c.SetIsTrigger(true); }, kHitBoxLayer},
        {"SwitchedOffAndOn",
         [](Collider& c) {
             c.SetEnabled(false);
             c.SetEnabled(true);
         },
         kHitBoxLayer},
        {"Resized",
         [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(Vector3::one() * (2 * kHalf)); },
         kHitBoxLayer},
        {"NothingAtAll", [](Collider&) {}, kHitBoxLayer},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        SceneObject& hitBox = Part("HitBox", {0, 1, 0}, Quaternion::identity(), kHitBoxLayer);
        auto* box = hitBox.AddComponent<BoxCollider>();
        box->SetSize(Vector3::one() * (2 * kHalf));
        SceneObject& sense = Part("Sense", {0.8f, 1, 0}, Quaternion::identity(), kSenseLayer);
        auto* trigger = sense.AddComponent<SphereCollider>();
        trigger->SetRadius(kHalf);
        trigger->SetIsTrigger(true);
        Physics::SyncTransforms();

        const std::vector<Vector3> stands{{2, 0, 1}, {4, 0, -3}, {-5, 0, 6}};
        body->transform().SetPosition(stands[0]);
        LookForGround();
        change.change(*box);
        ExpectRayFinds(hitBox, change.layerAfter);
        for (size_t i = 1; i < stands.size(); ++i) {
            SCOPED_TRACE("stand " + std::to_string(i));
            body->transform().SetPosition(stands[i]);
            LookForGround();
            LookForGround();
            ExpectRayFinds(hitBox, change.layerAfter);
            ExpectRayFinds(sense, kSenseLayer);
        }
        Physics::SyncTransforms();
        ExpectPosedExactly(*box);
        ExpectPosedExactly(*trigger);
        engine.DestroyImmediate(&hitBox);
        engine.DestroyImmediate(&sense);
        body->transform().SetPosition(Vector3::zero());
        Physics::SyncTransforms();
    }
}

TEST_F(WorldSyncTest, ABodyMovingAmongEverNewMovingObjectsIsPosedEachTime) {
    // What the world worked out for each moved object piles up as new ones keep coming, until
    // it forgets it all, between two syncs of the body that stays. (As many still colliders
    // as movers keep the syncs walking what moved rather than every collider.)
    SceneObject& hitBox = Part("HitBox", {0, 1, 0}, Quaternion::identity(), kHitBoxLayer);
    auto* box = hitBox.AddComponent<BoxCollider>();
    box->SetSize(Vector3::one() * (2 * kHalf));
    constexpr int kStill = 700;
    constexpr int kRounds = 14;
    constexpr int kNewcomers = 600;
    for (int i = 0; i < kStill; ++i)
        AddSphere("Still", {static_cast<float>(i % 30) * 2, 0.5f, 40.0f + i / 30}, 0.3f);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int i = 0; i < kNewcomers; ++i)
            engine.CreateObject("Newcomer").transform().SetPosition({0, 0, -20.0f - i});
        body->transform().SetPosition(
            {static_cast<float>(round % 5), 0, -static_cast<float>(round)});
        Physics::SyncTransforms();
        ExpectPosedExactly(*box);
        ExpectRayFinds(hitBox, kHitBoxLayer);
    }
}

// The sync prefetches a body's first kSyncedBytes and writes the pose through
// getWorldTransform(): the pose Bullet keeps must lie inside those bytes, at the offset the
// body's layout names.
TEST(ColliderBodyLayoutTest, ThePoseLiesWhereTheSyncCopiesFrom) {
    using physics_detail::ColliderBody;
    const auto body = std::make_unique<ColliderBody>();
    const auto* start = reinterpret_cast<const char*>(body.get());
    const auto* pose = reinterpret_cast<const char*>(&body->object.getWorldTransform());
    EXPECT_EQ(pose - start, static_cast<std::ptrdiff_t>(ColliderBody::kPoseOffset));
    EXPECT_EQ(pose + sizeof(btTransform) - start,
              static_cast<std::ptrdiff_t>(ColliderBody::kSyncedBytes));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % 64, 0u);
}

}  // namespace
}  // namespace engine::testing
