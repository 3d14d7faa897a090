// A character's move looks once at what lies within its reach and sweeps against that; the
// answers must be the ones the whole world gives, to the bit, whatever the candidates are:
// closed-form shapes, shapes left to Bullet, bodies that moved (their broadphase boxes leave
// room round them), and bodies the capsule starts touching or inside.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/bullet/capsule_sweeper.h"
#include "engine/physics/bullet/world.h"
#include "physics_fixture.h"

namespace engine::testing {
namespace {

using physics_detail::CapsuleSweeper;

constexpr float kRadius = 0.58f;  // the controller's radius plus its skin
constexpr float kStraight = 1.0f;
constexpr float kStepOffset = 0.3f;

class CapsuleSweeperTest : public PhysicsTest {
protected:
    CapsuleSweeperTest() {
        AddBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
        AddBox("Crate", {3, 0.5f, 0}, {1, 1, 1});
        AddBox("Yawed", {-3, 0.75f, 0.5f}, {1.5f, 1.5f, 0.6f},
               Quaternion::AngleAxis(35, Vector3::up()));
        AddBox("Tilted", {0, 0.8f, 3}, {1.2f, 0.4f, 0.8f},
               Quaternion::AngleAxis(25, Vector3(1, 0, 0.3f).normalized()));
        AddSphere("Ball", {0, 0.7f, -3}, 0.7f);
        AddCapsule("Post", {3, 1, -3.2f}, 1, Quaternion::identity());
        AddCapsule("Log", {-3, 0.4f, -3}, 0, Quaternion::identity());
        self = &AddController("Self", {0, 0.08f, 0});
        // Bodies that walked here: their broadphase boxes were left roomier than they are.
        for (const Vector3& at : {Vector3(-3, 0.08f, 3.3f), Vector3(3.2f, 0.08f, 3)}) {
            CharacterController& other = AddController("Other", at + Vector3(0.9f, 0, -0.7f));
            world().Sync();
            other.transform().SetPosition(at);
            world().Sync();
        }
        world().Sync();
    }

    CharacterController& AddController(const std::string& name, const Vector3& feet) {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetPosition(feet);
        auto* cc = o.AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});
        return *cc;
    }
    void AddCapsule(const std::string& name, const Vector3& center, int axis,
                    const Quaternion& rotation) {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetPositionAndRotation(center, rotation);
        auto* capsule = o.AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.8f);
        capsule->SetDirection(axis);
    }
    physics_detail::World& world() { return engine.System<Physics>().world(); }

    CharacterController* self = nullptr;
};

bool Same(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Every start is within a hair of a surface, inside a body, or in the open among them; every
// motion a fan of directions, short and long, from the start and from halfway along.
TEST_F(CapsuleSweeperTest, AGatheredMoveSweepsAndPushesAsTheWholeWorldWould) {
    const float centerY = 0.08f + kRadius + kStraight / 2;  // standing on the floor
    struct Start {
        const char* what;
        Vector3 center;
    };
    const Start starts[] = {
        {"in the open", {0, centerY, 0}},
        {"beside the crate", {3 - 0.5f - kRadius - 2e-4f, centerY, 0.1f}},
        {"against the yawed box", {-3 + 1.2f, centerY, 0.4f}},
        {"by the tilted box", {0.1f, centerY + 0.2f, 3 - 1.0f}},
        {"over the ball", {0, 0.7f + 0.7f + kRadius + kStraight / 2 + 1e-3f, -3}},
        {"touching the post", {3 - 0.4f - kRadius, centerY, -3.2f}},
        {"against the log", {-3, 0.8f + kRadius + kStraight / 2, -3 + 0.4f}},
        {"inside the walker", {-3 + 0.5f, centerY, 3.3f}},
        {"touching the walker", {3.2f - 0.5f - kRadius - 5e-5f, centerY, 3}},
        {"sunk into the floor", {1, centerY - 0.05f, 1}},
    };
    std::vector<Vector3> directions;
    for (int i = 0; i < 16; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 16;
        directions.emplace_back(std::cos(a), 0, std::sin(a));
        directions.emplace_back(std::cos(a), -0.6f, std::sin(a));
        directions.emplace_back(std::cos(a), 0.4f, std::sin(a));
    }
    directions.push_back(Vector3::up());
    directions.push_back(Vector3::down());
    int sweeps = 0, hits = 0, stoppedAtOnce = 0;
    // One sweeper gathering anew at every start: nothing of one gathering may linger. The
    // other asks the whole world, and is made afresh for every sweep, so that it keeps
    // nothing from one sweep to the next either.
    CapsuleSweeper gathered(world(), *self, kRadius, kStraight);
    const auto whole = [&] { return CapsuleSweeper(world(), *self, kRadius, kStraight); };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        for (const float length : {0.0025f, 0.004f, 0.05f, 0.4f, 1.5f}) {
            gathered.Gather(start.center, 2 * (length + kStepOffset) + 0.05f);
            const Vector3 pushedGathered = gathered.Depenetrate(start.center);
            const Vector3 pushedWhole = whole().Depenetrate(start.center);
            EXPECT_TRUE(Same(pushedGathered, pushedWhole));
            for (const Vector3& direction : directions) {
                const Vector3 motion = direction.normalized() * length;
                for (const Vector3& from : {start.center, start.center + motion * 0.5f}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "from " << from.x << " " << from.y << " " << from.z << " by "
                                 << motion.x << " " << motion.y << " " << motion.z);
                    const CapsuleSweeper::Hit got = gathered.Sweep(from, motion);
                    const CapsuleSweeper::Hit want = whole().Sweep(from, motion);
                    ++sweeps;
                    ASSERT_EQ(got.hit, want.hit);
                    if (!want.hit) continue;
                    ++hits;
                    if (want.distance == 0) ++stoppedAtOnce;
                    EXPECT_EQ(got.object, want.object);
                    EXPECT_EQ(got.distance, want.distance);
                    EXPECT_TRUE(Same(got.normal, want.normal));
                    EXPECT_TRUE(Same(got.point, want.point));
                }
            }
        }
    }
    // The table meets plenty of contacts, some of them where the capsule starts.
    EXPECT_GT(hits, sweeps / 3);
    EXPECT_GT(stoppedAtOnce, 20);
}

// What a gathering keeps of each candidate is the candidate's own box a little way out, at
// its pose and size now: also after it was resized where it stands (its pose untouched, so
// no sync looks at it again), or turned, or moved, between two gatherings.
TEST_F(CapsuleSweeperTest, AGatheringHoldsEachCandidatesBoxAsItIsNow) {
    CapsuleSweeper sweeper(world(), *self, kRadius, kStraight);
    const Vector3 center{0, 0.08f + kRadius + kStraight / 2, 0};
    auto* crate = engine.Find("Crate")->GetComponent<BoxCollider>();
    auto* ball = engine.Find("Ball")->GetComponent<SphereCollider>();
    SceneObject* post = engine.Find("Post");
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"as made", [] {}},
        // A body the sync has moved is one whose box the sync worked out.
        {"each moved a step",
         [&] {
             for (Transform* t : {&crate->transform(), &ball->transform(), &post->transform()})
                 t->SetPosition(t->position() + Vector3(0.01f, 0, 0));
         }},
        {"the crate resized",
         [&] {
             crate->SetSize({2.5f, 2, 1.5f});
         }},
        {"the ball resized", [&] { ball->SetRadius(1.1f); }},
        {"the crate turned",
         [&] { crate->transform().SetRotation(Quaternion::AngleAxis(40, Vector3::up())); }},
        {"the post tipped over",
         [&] { post->transform().SetRotation(Quaternion::AngleAxis(90, Vector3::forward())); }},
        {"the ball moved",
         [&] {
             ball->transform().SetPosition({0.5f, 0.9f, -2.6f});
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        world().Sync();  // as a controller's move does before it gathers
        sweeper.Gather(center, 4);
        ASSERT_GE(sweeper.gatheredCount(), 5u);
        for (size_t i = 0; i < sweeper.gatheredCount(); ++i) {
            const btCollisionObject& object = sweeper.gathered(i);
            SCOPED_TRACE(physics_detail::ColliderOf(&object)->gameObject().name());
            btVector3 lo, hi;
            object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
            const btBroadphaseProxy& entry = *object.getBroadphaseHandle();
            for (int axis = 0; axis < 3; ++axis) {
                // A centimetre out, unless the broadphase's box ends nearer.
                EXPECT_NEAR(sweeper.gatheredLo(i)[axis],
                            std::max(lo[axis] - 0.01f, entry.m_aabbMin[axis]), 1e-5f);
                EXPECT_NEAR(sweeper.gatheredHi(i)[axis],
                            std::min(hi[axis] + 0.01f, entry.m_aabbMax[axis]), 1e-5f);
            }
        }
    }
}

}  // namespace
}  // namespace engine::testing
