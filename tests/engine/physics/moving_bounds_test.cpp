// A collider that moves keeps a broadphase box larger than its shape, reaching further on
// the side it moves to, and its leaf goes back into the tree near where it was. None of that
// may change an answer: whatever the motion, every side of every moving shape is found by
// queries and triggers, and nothing a hair beyond it.

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/bullet/world.h"
#include "physics_fixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kRadius = 0.5f;
constexpr int kSteps = 120;

struct Path {
    const char* name;
    std::function<Vector3(int step)> offset;  // from the mover's own spot, at a step
};

const std::vector<Path>& Paths() {
    static const std::vector<Path> paths{
        {"Walk", [](int i) { return Vector3(0.07f * i, 0, 0); }},
        {"Run", [](int i) { return Vector3(-0.2f * i, 0, 0); }},
        {"Diagonal", [](int i) { return Vector3(0.05f * i, 0, -0.05f * i); }},
        {"Rise", [](int i) { return Vector3(0, 0.03f * i, 0); }},
        {"Crawl", [](int i) { return Vector3(0, 0, 0.004f * i); }},
        {"Sway", [](int i) { return Vector3(1.5f * std::sin(0.15f * i), 0, 0); }},
        {"Circle",
         [](int i) { return Vector3(2 * std::cos(0.1f * i), 0, 2 * std::sin(0.1f * i)); }},
        // Still, then a jump of several metres along another axis each time.
        {"Jump",
         [](int i) {
             const int jumps = i / 30;
             return Vector3(jumps % 2 ? 7.0f : 0.0f, jumps >= 2 ? 7.0f : 0.0f,
                            jumps == 3 ? -7.0f : 0.0f);
         }},
    };
    return paths;
}

// Each mover starts on its own spot, far enough from the others never to meet them.
Vector3 Spot(size_t index) {
    return Vector3(40.0f * static_cast<float>(index), 0, 0);
}

// The axes and some diagonals: a box that falls short of the shape on any side shows.
std::vector<Vector3> Directions() {
    std::vector<Vector3> out{Vector3::right(), Vector3::left(),    Vector3::up(),
                             Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (const Vector3 d :
         {Vector3(1, 0, 1), Vector3(-1, 0, 1), Vector3(1, 1, -1), Vector3(-1, -1, -1)})
        out.push_back(d.normalized());
    return out;
}

class MovingBoundsTest : public PhysicsTest {
protected:
    MovingBoundsTest() {
        for (size_t i = 0; i < Paths().size(); ++i)
            movers.push_back(&AddSphere(Paths()[i].name, Spot(i), kRadius));
    }
    Vector3 Where(size_t mover, int step) const {
        return Spot(mover) + Paths()[mover].offset(step);
    }
    void MoveAll(int step) {
        for (size_t i = 0; i < movers.size(); ++i)
            movers[i]->transform().SetPosition(Where(i, step));
    }

    std::vector<SphereCollider*> movers;
};

std::vector<std::string> Names(const std::vector<Ref<Collider>>& colliders) {
    std::vector<std::string> out;
    for (const auto& c : colliders) out.push_back(c->name());
    return out;
}

TEST_F(MovingBoundsTest, QueriesFindEverySideOfAMovingShapeAndNothingBeyondIt) {
    const std::vector<Vector3> directions = Directions();
    for (int step = 0; step < kSteps; ++step) {
        MoveAll(step);
        for (size_t m = 0; m < movers.size(); ++m) {
            const Vector3 c = Where(m, step);
            for (const Vector3& d : directions) {
                SCOPED_TRACE(std::string(Paths()[m].name) + " at step " + std::to_string(step) +
                             " towards " + std::to_string(d.x) + "," + std::to_string(d.y) + "," +
                             std::to_string(d.z));
                EXPECT_THAT(Names(Physics::OverlapSphere(c + d * (kRadius - 0.02f), 0.01f)),
                            ElementsAre(Paths()[m].name));
                EXPECT_THAT(Names(Physics::OverlapSphere(c + d * (kRadius + 0.05f), 0.01f)),
                            IsEmpty());
                RaycastHit hit;
                ASSERT_TRUE(Physics::Raycast(c + d * (kRadius + 1), -d, hit, 2.0f));
                EXPECT_EQ(hit.collider->name(), Paths()[m].name);
                EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
                // Aimed past the shape by a little: no hit.
                const Vector3 across =
                    Vector3::Cross(d, std::abs(d.y) < 0.9f ? Vector3::up() : Vector3::right())
                        .normalized();
                EXPECT_FALSE(
                    Physics::Raycast(c + d * (kRadius + 1) + across * (kRadius + 0.05f), -d, 2.0f));
            }
        }
    }
}

// Notes each enter and exit of the trigger it sits on.
class Counter : public Component {
public:
    int inside = 0;
    int reports = 0;
    void OnTriggerEnter(Collider&) override {
        ++inside;
        ++reports;
    }
    void OnTriggerExit(Collider&) override {
        --inside;
        ++reports;
    }
};

TEST_F(MovingBoundsTest, TriggersTellWhenAMovingShapeIsInside) {
    // On each path, a trigger cube the mover passes into (and for most, out of again).
    struct Zone {
        Counter* counter;
        Vector3 center;
        float half;
    };
    std::vector<Zone> zones;
    for (size_t m = 0; m < movers.size(); ++m) {
        const Vector3 center = Where(m, kSteps / 3);
        BoxCollider& box = AddBox(std::string("Zone") + Paths()[m].name, center, {1, 1, 1});
        box.SetIsTrigger(true);
        zones.push_back({box.gameObject().AddComponent<Counter>(), center, 0.5f});
    }
    for (int step = 0; step < kSteps; ++step) {
        MoveAll(step);
        Step();
        for (size_t m = 0; m < movers.size(); ++m) {
            SCOPED_TRACE(std::string(Paths()[m].name) + " at step " + std::to_string(step));
            // Distance from the mover's centre to the cube.
            const Vector3 p = Where(m, step) - zones[m].center;
            const Vector3 out(std::max(std::abs(p.x) - zones[m].half, 0.0f),
                              std::max(std::abs(p.y) - zones[m].half, 0.0f),
                              std::max(std::abs(p.z) - zones[m].half, 0.0f));
            const float gap = out.magnitude();
            if (gap < kRadius - 0.01f) {
                EXPECT_EQ(zones[m].counter->inside, 1);
            } else if (gap > kRadius + 0.01f) {
                EXPECT_EQ(zones[m].counter->inside, 0);
            }
        }
    }
    // Every mover came by its cube: the one that jumps away from it only at its first jump.
    for (const Zone& z : zones) EXPECT_GE(z.counter->reports, 1);
}

TEST_F(MovingBoundsTest, ABroadphaseBoxHoldsItsShapeAtEveryTurn) {
    // Kinds whose box the sync works out itself (a box, a capsule along each axis, a sphere:
    // one that must not grow as it turns) and one whose box it asks the shape for (a mesh).
    std::vector<Collider*> shapes{&AddBox("Box", {0, 0, 100}, {1, 2, 3})};
    for (int axis = 0; axis < 3; ++axis) {
        SceneObject& o = engine.CreateObject("Capsule" + std::to_string(axis));
        auto* capsule = o.AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(2.5f);
        capsule->SetDirection(axis);
        shapes.push_back(capsule);
    }
    // Made where it stands at the first step, so it never moves across.
    shapes.push_back(&AddSphere("Ball", {80, 0, 100}, 2.0f));
    shapes.push_back(&AddQuad("Quad", {-1, 0, -1}, {1, 0, -1}, {1, 0.5f, 1}, {-1, 0.5f, 1}));
    // A sphere's box is the same at every turn: across its motion (x and z) its broadphase
    // box reaches no further than the pad and the contact reach beyond it.
    const float slack = 0.25f + gContactBreakingThreshold + 1e-4f;
    for (int step = 0; step < 60; ++step) {
        const Quaternion turn =
            Quaternion::Euler(17.0f * step, 29.0f * step, 11.0f * static_cast<float>(step % 7));
        for (size_t i = 0; i < shapes.size(); ++i) {
            const Vector3 at(20.0f * static_cast<float>(i), 0.1f * step, 100);
            shapes[i]->transform().SetPositionAndRotation(at, turn);
        }
        for (Collider* c : shapes) {
            SCOPED_TRACE(c->name() + " at step " + std::to_string(step));
            const btCollisionObject* object = physics_detail::World::CurrentBody(*c);
            ASSERT_NE(object, nullptr);
            btVector3 lo, hi;
            object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_LE(proxy->m_aabbMin[axis], lo[axis]) << axis;
                EXPECT_GE(proxy->m_aabbMax[axis], hi[axis]) << axis;
                if (c->name() != "Ball" || axis == 1) continue;
                EXPECT_GE(proxy->m_aabbMin[axis], lo[axis] - slack) << axis;
                EXPECT_LE(proxy->m_aabbMax[axis], hi[axis] + slack) << axis;
            }
        }
    }
}

// A walk's box is only moved once the shape leaves it; a change that gives the collider a
// new entry or a tight box of its new shape in between must be the box the walk goes on from.
TEST_F(MovingBoundsTest, AWalkGoesOnFromTheBoxAChangeMidwayGaveIt) {
    struct Change {
        const char* name;
        std::function<void(SphereCollider&)> apply;
        float radius;  // after the change
    };
    const std::vector<Change> changes{
        {"Shrink", [](SphereCollider& s) { s.SetRadius(0.2f); }, 0.2f},
        {"NewLayer", [](SphereCollider& s) { s.gameObject().SetLayer(3); }, kRadius},
        {"OffAndOn",
         [](SphereCollider& s) {
             s.SetEnabled(false);
             s.SetEnabled(true);
         },
         kRadius},
        {"Centre",
         [](SphereCollider& s) {
             s.SetCenter({0.3f, 0, 0});
         },
         kRadius},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        SphereCollider& s = AddSphere(change.name, {0, 0, 200}, kRadius);
        const float center = change.name == std::string("Centre") ? 0.3f : 0.0f;
        for (int step = 0; step < 40; ++step) {
            if (step == 10) change.apply(s);
            const Vector3 at(0.07f * step, 0, 200);
            s.transform().SetPosition(at);
            // The leading side, and the trailing one.
            const float r = step >= 10 ? change.radius : kRadius;
            const float c = step >= 10 ? center : 0.0f;
            for (const float side : {1.0f, -1.0f}) {
                SCOPED_TRACE("step " + std::to_string(step) + " side " + std::to_string(side));
                const Vector3 edge = at + Vector3(c + side * (r - 0.02f), 0, 0);
                EXPECT_THAT(Names(Physics::OverlapSphere(edge, 0.01f)), ElementsAre(change.name));
                // One ray alone, and the same ray along with one down through the edge (rays
                // asked together are sorted out by the boxes of the entries themselves).
                const Ray ray(edge + Vector3(side, 0, 0), Vector3(-side, 0, 0));
                const std::array<Ray, 2> rays{ray, Ray(edge + Vector3(0, 2, 0), Vector3::down())};
                const std::array<float, 2> reach{2.0f, 4.0f};
                std::array<RaycastHit, 2> hits;
                std::array<bool, 2> found{};
                Physics::RaycastEach(rays, reach, hits, found);
                RaycastHit hit;
                ASSERT_TRUE(Physics::Raycast(ray.origin, ray.direction, hit, 2.0f));
                EXPECT_NEAR(hit.distance, 0.98f, 1e-3f);
                ASSERT_TRUE(found[0]);
                EXPECT_NEAR(hits[0].distance, 0.98f, 1e-3f);
                ASSERT_TRUE(found[1]);
                EXPECT_EQ(hits[1].collider->name(), change.name);
            }
        }
        s.gameObject().SetActive(false);
    }
}

}  // namespace
}  // namespace engine::testing
