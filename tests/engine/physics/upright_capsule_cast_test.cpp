// The closed-form sweeps and clearance checks of an upright capsule, with Bullet's own
// convex cast and contact test as the oracle, over boxes, spheres and capsules in several
// poses; shapes they leave to Bullet must say so.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/bullet/ray_test.h"
#include "engine/physics/bullet/upright_capsule_cast.h"

namespace engine::physics_detail {
namespace {

constexpr btScalar kRadius = 0.38f;
constexpr btScalar kHalf = 0.5f;

struct Shape {
    std::string name;
    std::unique_ptr<btCollisionShape> shape;
    btTransform pose;
    bool mine;  // answered in closed form
};

btTransform Posed(const btVector3& at, const btVector3& axis = {0, 1, 0}, btScalar degrees = 0) {
    return btTransform(btQuaternion(axis.normalized(), degrees * SIMD_RADS_PER_DEG), at);
}

std::unique_ptr<btCollisionShape> Box(const btVector3& half) {
    auto box = std::make_unique<btBoxShape>(half);
    box->setMargin(0);
    return box;
}

std::vector<Shape> Shapes() {
    std::vector<Shape> s;
    const btVector3 at(0.3f, -0.2f, 0.1f);
    const btVector3 half(0.6f, 0.3f, 1.0f);
    s.push_back({"box", Box(half), Posed(at), true});
    s.push_back({"yawed box", Box(half), Posed(at, {0, 1, 0}, 35), true});
    s.push_back({"box on its side", Box(half), Posed(at, {0, 0, 1}, 90), true});
    s.push_back({"box upside down", Box(half), Posed(at, {1, 0, 0}, 180), true});
    s.push_back({"sphere", std::make_unique<btSphereShape>(0.7f), Posed(at, {1, 2, 3}, 50), true});
    s.push_back({"upright capsule", std::make_unique<btCapsuleShape>(0.4f, 1.2f),
                 Posed(at, {0, 1, 0}, 70), true});
    s.push_back({"capsule along z, stood up", std::make_unique<btCapsuleShapeZ>(0.3f, 0.8f),
                 Posed(at, {1, 0, 0}, 90), true});
    s.push_back({"tilted box", Box(half), Posed(at, {1, 0, 0.3f}, 25), false});
    s.push_back({"lying capsule", std::make_unique<btCapsuleShape>(0.4f, 1.2f),
                 Posed(at, {0, 0, 1}, 90), false});
    return s;
}

struct UprightCapsuleCastTest : ::testing::Test {
    UprightCapsuleCastTest() {
        for (Shape& s : shapes) {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(s.shape.get());
            object->setWorldTransform(s.pose);
            objects.push_back(std::move(object));
        }
    }
    std::vector<Shape> shapes = Shapes();
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCapsuleShape capsule{kRadius, 2 * kHalf};
};

// Distance from p to the capsule's axis centred at c.
btScalar FromAxis(const btVector3& p, const btVector3& c) {
    btVector3 q = p - c;
    q.setY(q.y() - std::clamp(q.y(), -kHalf, kHalf));
    return q.length();
}

TEST_F(UprightCapsuleCastTest, SweepsAgreeWithBulletsConvexCast) {
    // From all round and above, aimed at the middle, off it, at an edge and well past.
    const btVector3 starts[] = {{4, 0, 0},  {-4, 0.5f, 0.3f}, {0, 4, 0},   {0.2f, -4, 0},
                                {0, 0, 4},  {0.5f, 0, -4},    {3, 3, 3},   {-3, 2.5f, -3},
                                {2, -3, 3}, {-2.5f, 1, 2.5f}, {0, 2.2f, 0}};
    const btVector3 aims[] = {{0.3f, -0.2f, 0.1f},
                              {0.6f, 0.1f, -0.5f},
                              {1.0f, 0.6f, 1.0f},
                              {-0.2f, 0.9f, 0.8f},
                              {2.8f, 3.1f, -2.9f}};
    int hits = 0, misses = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(shapes[i].name);
        const btCollisionObject& object = *objects[i];
        for (const btVector3& from : starts)
            for (const btVector3& aim : aims) {
                const btVector3 to = from + (aim - from).normalized() * 6.0f;
                SCOPED_TRACE(::testing::Message()
                             << "from " << from.x() << " " << from.y() << " " << from.z() << " to "
                             << to.x() << " " << to.y() << " " << to.z());
                btCollisionWorld::ClosestConvexResultCallback oracle(from, to);
                btCollisionWorld::objectQuerySingle(
                    &capsule, btTransform(btQuaternion::getIdentity(), from),
                    btTransform(btQuaternion::getIdentity(), to),
                    const_cast<btCollisionObject*>(&object), object.getCollisionShape(),
                    object.getWorldTransform(), oracle, 0);
                const bool startsTouching = oracle.hasHit() && oracle.m_closestHitFraction == 0;
                CastContact got;
                const CastAnswer answer =
                    CastUprightCapsule({kRadius, kHalf}, from, to, object, got);
                if (!shapes[i].mine || startsTouching) {
                    EXPECT_EQ(answer, CastAnswer::NotMine);
                    continue;
                }
                ASSERT_NE(answer, CastAnswer::NotMine);
                ASSERT_EQ(answer == CastAnswer::Hit, oracle.hasHit());
                if (!oracle.hasHit()) {
                    ++misses;
                    continue;
                }
                ++hits;
                // Bullet stops once within a millimetre of the surface: never later than the
                // exact contact, and no further short of it than that gap along the normal.
                const btVector3 dir = (to - from).normalized();
                const btScalar ahead = (got.fraction - oracle.m_closestHitFraction) * 6.0f;
                EXPECT_GT(ahead, -1e-4f);
                EXPECT_LT(ahead * -got.normal.dot(dir), 1.2e-3f);
                EXPECT_NEAR(got.normal.length(), 1, 1e-4f);
                EXPECT_GT(got.normal.dot(oracle.m_hitNormalWorld.normalized()), 0.995f);
                EXPECT_LT(got.normal.dot(to - from), 0);
                // On the capsule where it stops, and where Bullet puts it unless the contact
                // is a whole line (the capsule's side against an upright face).
                const btVector3 center = from + (to - from) * got.fraction;
                EXPECT_NEAR(FromAxis(got.point, center), kRadius, 1e-3f);
                if (std::abs(got.normal.y()) > 0.05f) {
                    EXPECT_LT((got.point - oracle.m_hitPointWorld).length(), 1e-2f);
                }
            }
    }
    // The table meets both answers plenty of times.
    EXPECT_GT(hits, 150);
    EXPECT_GT(misses, 40);
}

bool SameBits(btScalar a, btScalar b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Against another capsule (or a sphere) the ray of the centre meets a capsule grown by both
// radii; paths far from its end spheres are answered by its side alone, and must come out
// exactly as the full test of side and spheres would. The starts lie inside, on and beyond
// the grown radius, at heights from the middle to past the spheres' reach; the paths run
// across, towards, away from and along the axis, from a millimetre to past a metre long.
TEST_F(UprightCapsuleCastTest, GrownCapsuleRaysAreTheFullCapsuleTestToTheBit) {
    int hits = 0, misses = 0, checked = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const UprightForm form = FormAgainst({kRadius, kHalf}, *objects[i]);
        if (form.kind != UprightForm::Kind::Capsule) continue;
        SCOPED_TRACE(shapes[i].name);
        const int axis = form.axis;
        const int side1 = (axis + 1) % 3, side2 = (axis + 2) % 3;
        const btScalar edge = form.half - form.radius;  // where the end spheres begin to reach
        const btScalar heights[] = {
            0,         0.3f * edge,  edge - 0.02f, edge - 0.0101f,   edge - 0.01f, edge - 0.0099f,
            edge,      edge + 0.05f, form.half,    form.half + 0.3f, -0.5f * edge, -edge + 0.005f,
            -form.half};
        const btScalar rings[] = {0.5f, 0.999f, 1.0f, 1.0001f, 1.01f, 1.3f, 2.5f};
        const btScalar lengths[] = {0.001f, 0.004f, 0.05f, 0.4f, 0.999f, 1.2f};
        for (const btScalar h : heights)
            for (const btScalar ring : rings)
                for (int around = 0; around < 6; ++around) {
                    const btScalar a = around * 1.1f;
                    btVector3 o(0, 0, 0);
                    o[axis] = h;
                    o[side1] = ring * form.radius * std::cos(a);
                    o[side2] = ring * form.radius * std::sin(a);
                    for (int aim = 0; aim < 10; ++aim) {
                        // Towards the axis and off it, tangent, away, tilted up and down,
                        // straight along the axis.
                        btVector3 dir(0, 0, 0);
                        const btScalar turn = a + 3.14159265f + (aim % 5 - 2) * 0.45f;
                        dir[side1] = std::cos(turn);
                        dir[side2] = std::sin(turn);
                        dir[axis] = aim < 5 ? 0.0f : (aim % 2 ? 0.6f : -0.6f);
                        if (aim == 9) dir = btVector3(0, 0, 0), dir[axis] = 1;
                        dir.normalize();
                        for (const btScalar length : lengths) {
                            const btVector3 d = dir * length;
                            btScalar tGot = -1, tWant = -1;
                            btVector3 nGot(0, 0, 0), nWant(0, 0, 0);
                            const bool got = RayGrownCapsule(form, o, d, tGot, nGot);
                            const bool want =
                                RayAxisCapsule(axis, form.half, form.radius, o, d, tWant, nWant);
                            ++checked;
                            ASSERT_EQ(got, want)
                                << "height " << h << " ring " << ring << " around " << around
                                << " aim " << aim << " length " << length;
                            if (!want) {
                                ++misses;
                                continue;
                            }
                            ++hits;
                            EXPECT_TRUE(SameBits(tGot, tWant)) << tGot << " vs " << tWant;
                            for (int k = 0; k < 3; ++k)
                                EXPECT_TRUE(SameBits(nGot[k], nWant[k]))
                                    << "normal " << k << ": " << nGot[k] << " vs " << nWant[k];
                        }
                    }
                }
    }
    EXPECT_GT(checked, 10000);
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

struct Deepest : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        deepest = std::max(deepest, -p.getDistance());
        return 0;
    }
    btScalar deepest = -1;
};

TEST_F(UprightCapsuleCastTest, ClearOnlyWhereBulletFindsNoOverlap) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    int clear = 0, overlapping = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(shapes[i].name);
        for (int step = 0; step < 60; ++step) {
            // A spiral in and out through the shape, above, below and beside it.
            const btScalar a = step * 0.7f, r = 0.2f + 0.03f * step;
            const btVector3 center(0.3f + r * std::cos(a), -0.2f + 1.6f * std::sin(step * 0.37f),
                                   0.1f + r * std::sin(a));
            SCOPED_TRACE(::testing::Message()
                         << "at " << center.x() << " " << center.y() << " " << center.z());
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
            Deepest oracle;
            world.contactPairTest(&probe, objects[i].get(), oracle);
            const bool got = UprightCapsuleClear({kRadius, kHalf}, center, *objects[i]);
            if (!shapes[i].mine) {
                EXPECT_FALSE(got);
                continue;
            }
            if (oracle.deepest > 1e-3f) {
                EXPECT_FALSE(got);
            }
            if (oracle.deepest < -1e-3f) {
                EXPECT_TRUE(got);
            }
            (got ? clear : overlapping)++;
        }
    }
    EXPECT_GT(clear, 60);
    EXPECT_GT(overlapping, 60);
}

}  // namespace
}  // namespace engine::physics_detail
