// A query brings to their pose only the colliders it may find: a body's hit boxes, moved by
// its animation, wait while its feet look for the ground. Whatever reads the world next (a
// query on their layers, the trigger pass, a controller's move) must still find each of them
// where its object now is, however often the body moved in between.

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/world.h"
#include "physics_fixture.h"
#include "sync_checks.h"

namespace engine::testing {
namespace {

using physics_detail::FromBt;
using physics_detail::World;
using ::testing::Contains;
using ::testing::Not;

constexpr int kGroundLayer = 0;
constexpr int kHitBoxLayer = 14;
constexpr int kLimbLayer = 16;
constexpr int kSenseLayer = 2;
constexpr float kHalf = 0.2f;        // of the hit box, and the limb's radius
const Vector3 kHitBoxAt(0, 1, 0);    // from the body
const Vector3 kLimbAt(0, 0.5f, 0);   // from the hit box, its parent
const Vector3 kSenseAt(0.8f, 1, 0);  // from the body
constexpr float kSenseRadius = 0.3f;

// Where the body stands at each round: small steps, a turn back and a long jump.
const std::vector<Vector3> kRounds{{0, 0, 0},       {0.3f, 0, 0}, {0.6f, 0, 0.2f},
                                   {0.4f, 0, 0.2f}, {9, 0, -7},   {9, 0, -6.5f}};

// Notes who is inside the trigger it sits on.
class Inside : public Component {
public:
    std::vector<std::string> names;
    void OnTriggerEnter(Collider& other) override { names.push_back(other.gameObject().name()); }
    void OnTriggerExit(Collider& other) override { std::erase(names, other.gameObject().name()); }
};

std::vector<std::string> Names(const std::vector<Ref<Collider>>& colliders) {
    std::vector<std::string> out;
    for (const auto& c : colliders) out.push_back(c->gameObject().name());
    return out;
}

class QuerySyncTest : public PhysicsTest {
protected:
    QuerySyncTest() {
        AddBox("Ground", {0, -0.5f, 0}, {60, 1, 60}).gameObject().SetLayer(kGroundLayer);
        MakeBody();
    }
    // A hit box with a limb below it, and a trigger beside them.
    void MakeBody() {
        body = &engine.CreateObject("Body");
        hitBox = &Part("HitBox", body->transform(), kHitBoxAt, kHitBoxLayer);
        hitBox->AddComponent<BoxCollider>()->SetSize(Vector3::one() * (2 * kHalf));
        limb = &Part("Limb", hitBox->transform(), kLimbAt, kLimbLayer);
        limb->AddComponent<SphereCollider>()->SetRadius(kHalf);
        sense = &Part("Sense", body->transform(), kSenseAt, kSenseLayer);
        auto* s = sense->AddComponent<SphereCollider>();
        s->SetRadius(kSenseRadius);
        s->SetIsTrigger(true);
        Physics::SyncTransforms();
    }
    SceneObject& Part(const std::string& name, Transform& parent, const Vector3& at, int layer) {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetParent(&parent, false);
        o.transform().SetLocalPosition(at);
        o.SetLayer(layer);
        return o;
    }
    void LookForGround() { testing::LookForGround(*body, kGroundLayer); }
    static Vector3 BulletPose(const SceneObject& o) {
        return FromBt(
            World::BodyOf(*o.GetComponent<Collider>()).object.getWorldTransform().getOrigin());
    }
    static void ExpectRayFinds(const SceneObject& o, int layer) {
        testing::ExpectRayFinds(o, layer, kHalf);
    }
    static void ExpectPosed(const SceneObject& o) {
        SCOPED_TRACE(o.name() + " posed");
        const Vector3 want = o.transform().position();
        const Vector3 got = BulletPose(o);
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
        EXPECT_NEAR(got.z, want.z, 1e-5f);
    }

    SceneObject* body;
    SceneObject* hitBox;
    SceneObject* limb;
    SceneObject* sense;
};

TEST_F(QuerySyncTest, WhatAGroundQueryLeftIsWhereItsObjectIsForEveryLaterReader) {
    struct Reader {
        const char* name;
        // Reads the world after the body moved and its feet looked for the ground.
        std::function<void()> read;
        // Whether the reader brings every collider to its pose, not just those it may meet
        // (a controller's move leaves the triggers).
        bool syncsAll;
    };
    const std::vector<Reader> readers{
        {"RayOnTheHitBoxLayer", [this] { ExpectRayFinds(*hitBox, kHitBoxLayer); }, false},
        {"RayOnTheLimbLayerBelowTheHitBox", [this] { ExpectRayFinds(*limb, kLimbLayer); }, false},
        {"OverlapWithTriggers",
         [this] {
             const Vector3 at = sense->transform().position();
             EXPECT_THAT(
                 Names(Physics::OverlapSphere(at + Vector3::right() * (kSenseRadius - 0.05f), 0.01f,
                                              1 << kSenseLayer, QueryTriggerInteraction::Collide)),
                 Contains("Sense"));
             EXPECT_THAT(
                 Names(Physics::OverlapSphere(at + Vector3::right() * (kSenseRadius + 0.05f), 0.01f,
                                              1 << kSenseLayer, QueryTriggerInteraction::Collide)),
                 Not(Contains("Sense")));
         },
         false},
        {"AllLayersRay",
         [this] {
             ExpectRayFinds(*hitBox, kHitBoxLayer);
             RaycastHit hit;
             ASSERT_TRUE(Physics::Raycast(limb->transform().position() + Vector3::up() * 2,
                                          Vector3::down(), hit, 2.0f));
             EXPECT_EQ(hit.collider->gameObject().name(), "Limb");
         },
         false},
        {"TriggerPass",
         [this] {
             // A trigger in the lower half of the hit box where it now is, clear of the rest.
             auto& zone = AddBox("Zone", hitBox->transform().position() - Vector3::up() * 0.1f,
                                 {0.2f, 0.2f, 0.2f});
             zone.SetIsTrigger(true);
             zone.gameObject().SetLayer(kSenseLayer);
             auto* inside = zone.gameObject().AddComponent<Inside>();
             engine.System<Physics>().world().StepTriggers();
             EXPECT_THAT(inside->names, Contains("HitBox"));
             EXPECT_THAT(inside->names, Not(Contains("Sense")));
             engine.DestroyImmediate(&zone.gameObject());
         },
         true},
        {"ControllerMove",
         [this] {
             // A capsule walking at the hit box from 2 units away stops against it.
             const Vector3 box = hitBox->transform().position();
             SceneObject& o = engine.CreateObject("Walker");
             o.transform().SetPosition(Vector3(box.x, 0.05f, box.z - 2.0f));
             auto* cc = o.AddComponent<CharacterController>();
             cc->SetCenter({0, 1, 0});
             cc->Move(Vector3::forward() * 4.0f);
             EXPECT_LT(o.transform().position().z, box.z - kHalf);
             EXPECT_GT(o.transform().position().z, box.z - 2.0f);
             engine.DestroyImmediate(&o);
         },
         false},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        for (size_t round = 0; round < kRounds.size(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const Vector3 before = BulletPose(*hitBox);
            const bool moves = body->transform().position() != kRounds[round];
            body->transform().SetPosition(kRounds[round]);
            LookForGround();
            LookForGround();
            // The ground query had no need of the hit box: it is still where it was.
            if (moves) {
                EXPECT_TRUE(BulletPose(*hitBox) == before);
            }
            reader.read();
            if (reader.syncsAll) {
                for (const SceneObject* o : {hitBox, limb, sense}) ExpectPosed(*o);
            }
        }
        // Whatever the reader left, a full sync brings.
        Physics::SyncTransforms();
        for (const SceneObject* o : {hitBox, limb, sense}) ExpectPosed(*o);
    }
}

TEST_F(QuerySyncTest, AColliderLeftBehindThatChangesMeanwhileIsAnsweredAsItIsNow) {
    struct Change {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;
    };
    const std::vector<Change> changes{
        {"Destroyed",
         [this] {
             engine.DestroyImmediate(limb);
             limb = nullptr;
         },
         [this] {
             ExpectRayFinds(*hitBox, kHitBoxLayer);
             EXPECT_TRUE(Physics::RaycastAll(hitBox->transform().position() + Vector3::up() * 2,
                                             Vector3::down(), 1.7f, 1 << kLimbLayer)
                             .empty());
         }},
        {"MovedToAnotherLayer", [this] { hitBox->SetLayer(20); },
         [this] {
             ExpectRayFinds(*hitBox, 20);
             EXPECT_FALSE(Physics::Raycast(hitBox->transform().position() - Vector3::forward() * 3,
                                           Vector3::forward(), 6.0f, 1 << kHitBoxLayer));
         }},
        {"SwitchedOffAndOnAgain",
         [this] {
             Collider* c = hitBox->GetComponent<Collider>();
             c->SetEnabled(false);
             Physics::SyncTransforms();
             c->SetEnabled(true);
         },
         [this] { ExpectRayFinds(*hitBox, kHitBoxLayer); }},
        {"MovedAgainThenGroundAgain",
         [this] {
             body->transform().SetPosition({-3, 0, 4});
             LookForGround();
         },
         [this] {
             ExpectRayFinds(*limb, kLimbLayer);
             ExpectRayFinds(*hitBox, kHitBoxLayer);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        body->transform().SetPosition({2, 0, 1});
        LookForGround();
        c.change();
        c.check();
        // A fresh body for the next case.
        engine.DestroyImmediate(body);
        Physics::SyncTransforms();
        MakeBody();
    }
}

}  // namespace
}  // namespace engine::testing
