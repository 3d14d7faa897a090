// The closed-form sphere against convex hull test, checked against Bullet's own contact test
// on chosen cases (inside, at a face, by an edge and a corner, apart) and on a grid of
// spheres round turned, moved and scaled hulls.

#include "engine/physics/bullet/hull_overlap.h"

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>
#include <string>
#include <vector>

namespace engine::physics_detail {
namespace {

// Builds one hull and one sphere as bare collision objects, asks an Oracle whether they meet, and
// requires HullSphereOverlap to say the same. Hull points and a Pose go through MakeHull into a
// Pair, whose Place puts the sphere before each question. The first test also holds Bullet to
// hand-worked answers, while the grid test leaves out positions too close to call. The last test
// covers inputs for which the function must give no answer at all, which is distinct from
// answering false.
struct Hull {
    const char* name;
    std::vector<btVector3> points;
};

// Faces lie one unit from the origin on each axis, so gaps can be read off a centre: at x = 1.49 a
// sphere of radius 0.5 reaches in to 0.99 and touches, at 1.51 it stops at 1.01.
const Hull kCube{"cube",
                 {{-1, -1, -1},
                  {1, -1, -1},
                  {1, 1, -1},
                  {-1, 1, -1},
                  {-1, -1, 1},
                  {1, -1, 1},
                  {1, 1, 1},
                  {-1, 1, 1}}};
// A frustum leaning forward: a small near face and a wide far one, no two faces alike.
const Hull kWedge{"wedge",
                  {{-1, -1, 1.5f},
                   {1, -1, 1.5f},
                   {1, 1, 0.5f},
                   {-1, 1, 0.5f},
                   {-6, 5, 8},
                   {6, 5, 8},
                   {6, -1, 8},
                   {-6, -1, 8}}};
// Extra points inside and on the faces, which the hull drops.
const Hull kTetra{
    "tetra",
    {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0.3f, 0.3f, 0.3f}, {1, 0, 0}, {0.5f, 0.5f, 0}}};

// Scaling is kept apart from the transform because it goes onto the shape, while the transform
// goes onto the collision object.
struct Pose {
    const char* name;
    btTransform transform;
    btVector3 scaling;
};

// The unscaled, unturned pose must stay first, since the last test takes it by index.
std::vector<Pose> Poses() {
    return {
        {"plain", btTransform::getIdentity(), {1, 1, 1}},
        {"turned",
         btTransform(btQuaternion(btVector3(1, 2, 3).normalized(), 0.7f), {3, -2, 5}),
         {1, 1, 1}},
        {"scaled",
         btTransform(btQuaternion(btVector3(0, 1, 0), 2.5f), {-4, 1, 0}),
         {2, 0.5f, 1.5f}},
    };
}

std::unique_ptr<FacedHullShape> MakeHull(const Hull& hull, const Pose& pose) {
    // The stride is a whole btVector3, which is wider than its three coordinates, so the reader
    // steps over the padding float.
    auto shape = std::make_unique<FacedHullShape>(hull.points[0].m_floats,
                                                  static_cast<int>(hull.points.size()),
                                                  static_cast<int>(sizeof(btVector3)));
    // Bullet's default margin would thicken the hull, and cases that miss by only 0.01 would then
    // count as touching.
    shape->setMargin(0);
    shape->setLocalScaling(pose.scaling);
    return shape;
}

// Bullet's full contact test between the two objects: touching or overlapping.
class Oracle {
public:
    Oracle() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {}

    bool Meets(btCollisionObject& a, btCollisionObject& b) {
        struct Touch : btCollisionWorld::ContactResultCallback {
            btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // Bullet can also report contact points with a positive distance, meaning a gap,
                // so a reported point alone does not prove a touch.
                if (p.getDistance() <= 0) touching = true;
                return 0;
            }
            bool touching = false;
        } touch;
        // The pair is tested directly, so neither object has to be added to the world. With no
        // contact reported, the flag keeps its initial false.
        world_.contactPairTest(&a, &b, touch);
        return touch.touching;
    }

private:
    // The world holds pointers to the three members above it, so they must be declared first: they
    // are then built before it and destroyed after it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
};

// A sphere and a hull as collision objects; the sphere's centre is given in the hull's space.
struct Pair {
    // Both collision objects point at shapes owned by this Pair, so it has to stay in place and
    // outlive their use. The sphere sits at the world origin until Place is called.
    Pair(const Hull& hull, const Pose& pose, float radius)
        : hullShape(MakeHull(hull, pose)), sphereShape(radius) {
        hullObject.setCollisionShape(hullShape.get());
        hullObject.setWorldTransform(pose.transform);
        sphereObject.setCollisionShape(&sphereShape);
    }
    // The hull's transform turns and moves the point but does not scale it, so callers must pass a
    // position with the scaling already applied.
    void Place(const btVector3& local) {
        sphereObject.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), hullObject.getWorldTransform() * local));
    }
    std::unique_ptr<FacedHullShape> hullShape;
    btSphereShape sphereShape;
    btCollisionObject hullObject;
    btCollisionObject sphereObject;
};

TEST(HullOverlapTest, ChosenCasesAgreeWithBullet) {
    struct Case {
        const char* what;
        const Hull& hull;
        btVector3 centre;  // in the hull's space
        float radius;
        bool meets;
    };
    // The edge and corner cases catch a test that only compares the centre with each face plane.
    // At (1.4, 1.4, 0) the sphere is 0.4 from two planes, yet 0.57 from the edge, so radius 0.5
    // misses. Over the wedge's top, the centre at (0, 3.9, 5.5) is about 0.21 from the slanted
    // face, so radius 0.3 reaches it and 0.1 does not.
    const Case cases[] = {
        {"centre inside", kCube, {0.2f, -0.3f, 0.1f}, 0.5f, true},
        {"inside, larger than the hull", kCube, {0, 0, 0}, 3.0f, true},
        {"just reaching a face", kCube, {1.49f, 0.2f, -0.4f}, 0.5f, true},
        {"just short of a face", kCube, {1.51f, 0.2f, -0.4f}, 0.5f, false},
        {"by an edge, within both planes but apart", kCube, {1.4f, 1.4f, 0}, 0.5f, false},
        {"by an edge, reaching it", kCube, {1.3f, 1.3f, 0}, 0.5f, true},
        {"by a corner, within all planes but apart", kCube, {1.3f, 1.3f, 1.3f}, 0.5f, false},
        {"by a corner, reaching it", kCube, {1.25f, 1.25f, 1.25f}, 0.5f, true},
        {"far apart", kCube, {10, 0, 0}, 0.5f, false},
        {"in the wedge's wide end", kWedge, {4, 3, 7}, 0.5f, true},
        {"over the slanted top, apart", kWedge, {0, 4.5f, 3}, 0.5f, false},
        {"over the slanted top, reaching it", kWedge, {0, 3.9f, 5.5f}, 0.3f, true},
        {"over the slanted top, short of it", kWedge, {0, 3.9f, 5.5f}, 0.1f, false},
        {"beside the narrow end", kWedge, {2.0f, 0, 1.0f}, 0.5f, false},
        {"by the tetrahedron's slanted face", kTetra, {0.9f, 0.9f, 0.9f}, 0.5f, true},
        {"past the tetrahedron's apex", kTetra, {0, 0, 2.6f}, 0.5f, false},
        {"past the tetrahedron's long edge", kTetra, {1.4f, 1.4f, -0.1f}, 0.5f, false},
    };
    Oracle oracle;
    for (const Pose& pose : Poses()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + pose.name);
            Pair pair(c.hull, pose, c.radius);
            // The cases are written for the hull as it stands; scaled, only Bullet knows.
            const btVector3 local = c.centre * pose.scaling;
            pair.Place(local);
            const bool bullet = oracle.Meets(pair.hullObject, pair.sphereObject);
            // Stretching changes the gaps while the radius stays: the centre at x = 1.49 goes to
            // 2.98 against a face at 2, so a sphere that touched is now 0.98 away and the
            // hand-written answer no longer holds.
            if (pose.scaling == btVector3(1, 1, 1)) {
                EXPECT_EQ(bullet, c.meets);
            }
            // An empty optional equals neither true nor false, so declining to answer fails here
            // too. The next line swaps the arguments, as either order must work.
            EXPECT_EQ(HullSphereOverlap(pair.hullObject, pair.sphereObject), bullet);
            EXPECT_EQ(HullSphereOverlap(pair.sphereObject, pair.hullObject), bullet);
        }
    }
}

TEST(HullOverlapTest, GridOfSpheresAgreesWithBullet) {
    constexpr float kRadius = 0.5f;
    constexpr float kTie = 0.01f;  // closer than this to touching, float noise may decide
    Oracle oracle;
    for (const Hull* hull : {&kCube, &kWedge, &kTetra}) {
        for (const Pose& pose : Poses()) {
            SCOPED_TRACE(std::string(hull->name) + ", " + pose.name);
            Pair pair(*hull, pose, kRadius);
            // These two bracket the tested radius at 0.49 and 0.51. A centre 0.495 from the
            // surface meets only the outer one and is skipped.
            Pair inner(*hull, pose, kRadius - kTie);
            Pair outer(*hull, pose, kRadius + kTie);
            btVector3 lo, hi;
            // These bounds already include the pose's scaling, so grid points are used as they
            // are, unlike the chosen cases. The extra unit on each side exceeds the radius and
            // leaves room for spheres that clearly miss.
            pair.hullShape->getAabb(btTransform::getIdentity(), lo, hi);
            lo -= btVector3(1, 1, 1);
            hi += btVector3(1, 1, 1);
            // Gives 14 samples per axis, the last a little short of the far bound. For the plain
            // cube, the range -2 to 2 is walked in steps of about 0.3.
            const btVector3 step = (hi - lo) / 13.3f;
            int decided = 0, meeting = 0, wrong = 0;
            for (float x = lo.x(); x <= hi.x(); x += step.x())
                for (float y = lo.y(); y <= hi.y(); y += step.y())
                    for (float z = lo.z(); z <= hi.z(); z += step.z()) {
                        const btVector3 local(x, y, z);
                        inner.Place(local);
                        outer.Place(local);
                        const bool surely = oracle.Meets(inner.hullObject, inner.sphereObject);
                        const bool maybe = oracle.Meets(outer.hullObject, outer.sphereObject);
                        if (surely != maybe) continue;
                        pair.Place(local);
                        ++decided;
                        meeting += surely;
                        // The count is raised only on a mismatch, so every mismatch is counted but
                        // just the first five are printed.
                        if (HullSphereOverlap(pair.hullObject, pair.sphereObject) != surely &&
                            ++wrong <= 5)
                            ADD_FAILURE()
                                << "at " << x << " " << y << " " << z << ": Bullet says " << surely;
                    }
            EXPECT_EQ(wrong, 0);
            // Both answers must come up often for the grid to test anything.
            EXPECT_GT(meeting, decided / 10);
            // Both bounds are strict, so a grid where nothing was decided fails as well.
            EXPECT_LT(meeting, decided * 9 / 10);
        }
    }
}

TEST(HullOverlapTest, LeavesOtherShapesAndFlatHullsToBullet) {
    const Pose plain = Poses()[0];
    Pair pair(kCube, plain, 0.5f);
    btBoxShape box(btVector3(1, 1, 1));
    btCollisionObject boxObject;
    boxObject.setCollisionShape(&box);
    // The box and the hull overlap at the origin, so the empty result means the pair is not
    // handled, not that they are apart.
    EXPECT_EQ(HullSphereOverlap(pair.hullObject, boxObject), std::nullopt);
    EXPECT_EQ(HullSphereOverlap(pair.sphereObject, pair.sphereObject), std::nullopt);

    // A hull built by Bullet alone keeps no faces.
    btConvexHullShape bare(kCube.points[0].m_floats, 8, sizeof(btVector3));
    btCollisionObject bareObject;
    bareObject.setCollisionShape(&bare);
    EXPECT_EQ(HullSphereOverlap(bareObject, pair.sphereObject), std::nullopt);

    // All five points share the plane z = 0 and enclose no volume, so no faces are kept and the
    // function must decline.
    const Hull flat{"flat", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}}};
    Pair flatPair(flat, plain, 0.5f);
    EXPECT_TRUE(flatPair.hullShape->faces().empty());
    EXPECT_EQ(HullSphereOverlap(flatPair.hullObject, flatPair.sphereObject), std::nullopt);
    // Seven points go in but only the four triangular faces remain, so the extra points add none.
    EXPECT_EQ(MakeHull(kTetra, plain)->faces().faces.size(), 4u);
}

}  // namespace
}  // namespace engine::physics_detail
