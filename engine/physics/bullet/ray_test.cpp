/*
 * Casts a segment at a Bullet world and hands the hits to a result callback. RayTest wraps the
 * callback in a WorldRay, which the broadphase calls back for candidate proxies; those passing the
 * filter go to RayTestObject. That moves the segment into the object's frame, where PrimitiveRay
 * picks a solver by shape type or hands the shape back for Bullet to test. The callback's
 * m_closestHitFraction is the shared state: it can end the work early and drops hits that are no
 * nearer.
 */
#include "engine/physics/bullet/ray_test.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {

namespace {

constexpr btScalar kParallel = 1e-12f;

}  // namespace

// Entry of the segment o + t d (t in 0..1) into an axis-aligned box of half extents h.
bool RayAlignedBox(const btVector3& h, const btVector3& o, const btVector3& d, btScalar& t,
                   btVector3& normal) {
    // Each axis bounds t by its two face planes; the box is met from the latest entry to the
    // earliest exit. With h = 1 on every axis, o = (-3,0,0) and d = (4,0,0), x gives 0.5 to 1, so
    // t = 0.5 and the normal is (-1,0,0).
    btScalar enter = -std::numeric_limits<btScalar>::infinity();
    btScalar exit = std::numeric_limits<btScalar>::infinity();
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // With almost no travel on this axis the division would blow up, so only the start's place
        // between the faces counts.
        if (std::abs(d[i]) < kParallel) {
            if (std::abs(o[i]) > h[i]) return false;
            continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar t1 = (-h[i] - o[i]) * inv;
        btScalar t2 = (h[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        // Strictly greater, so on an exact edge or corner the lower axis keeps the normal.
        if (t1 > enter) {
            enter = t1;
            axis = i;
            side = d[i] > 0 ? -1 : 1;
        }
        exit = std::min(exit, t2);
    }
    // Starting inside (the entry lies behind) or missing the box altogether.
    if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
    t = enter;
    normal.setZero();
    normal[axis] = side;
    return true;
}

// Entry into a sphere of radius r centred at c; the caller has ruled out starting inside.
bool RaySphereAt(const btVector3& c, btScalar r, const btVector3& o, const btVector3& d,
                 btScalar& t, btVector3& normal) {
    // Solves a t^2 + 2 b t + k = 0 for the nearer root. With r = 1, m = (-3,0,0) and d = (4,0,0):
    // a = 16, b = -12, k = 8, disc = 16, hit = (12 - 4) / 16 = 0.5.
    const btVector3 m = o - c;
    const btScalar a = d.dot(d);
    const btScalar b = m.dot(d);
    const btScalar k = m.dot(m) - r * r;
    // Rejects a segment of no length before the division by a, a start inside, and a segment
    // heading away.
    if (a <= 0 || k < 0 || b > 0) return false;
    const btScalar disc = b * b - a * k;
    if (disc < 0) return false;
    const btScalar hit = (-b - std::sqrt(disc)) / a;
    if (hit < 0 || hit > 1) return false;
    t = hit;
    normal = (m + d * hit).normalized();
    return true;
}

btScalar AxisSegmentDistanceSq(const btVector3& p, int axis, btScalar halfHeight) {
    btVector3 q(0, 0, 0);
    q[axis] = std::clamp(p[axis], -halfHeight, halfHeight);
    return (p - q).length2();
}

bool RayAxisCylinderSide(int axis, btScalar halfHeight, btScalar r, const btVector3& o,
                         const btVector3& d, btScalar& t, btVector3& normal) {
    btVector3 op = o, dp = d;
    // Dropping the axis component leaves a circle in the plane across it; t remains a fraction of
    // the whole segment.
    op[axis] = 0;
    dp[axis] = 0;
    const btScalar a = dp.dot(dp);
    // A segment along the axis cannot cross the side. The negated comparison also turns away NaN.
    if (!(a > kParallel)) return false;
    const btScalar b = op.dot(dp);
    const btScalar k = op.dot(op) - r * r;
    const btScalar disc = b * b - a * k;
    if (!(k >= 0 && b < 0 && disc >= 0)) return false;
    const btScalar hit = (-b - std::sqrt(disc)) / a;
    const btScalar along = o[axis] + d[axis] * hit;
    if (!(hit >= 0 && hit <= 1 && std::abs(along) <= halfHeight)) return false;
    t = hit;
    normal = (op + dp * hit).normalized();
    return true;
}

bool RayAxisCapsule(int axis, btScalar halfHeight, btScalar r, const btVector3& o,
                    const btVector3& d, btScalar& t, btVector3& normal) {
    // Without this, a start in the straight part could hit a cap's sphere from within: with
    // halfHeight 2 and r 1, a ray from the centre up the axis would report height 1.
    if (AxisSegmentDistanceSq(o, axis, halfHeight) < r * r) return false;  // starts inside
    // Beyond the valid range of 0 to 1, so the first hit found replaces it.
    btScalar best = 2;
    bool found = RayAxisCylinderSide(axis, halfHeight, r, o, d, best, normal);
    // The end caps.
    for (const btScalar end : {-halfHeight, halfHeight}) {
        btVector3 c(0, 0, 0);
        c[axis] = end;
        btScalar hit;
        btVector3 n;
        if (RaySphereAt(c, r, o, d, hit, n) && hit < best) {
            best = hit;
            normal = n;
            found = true;
        }
    }
    if (found) t = best;
    return found;
}

namespace {

struct WorldRay : btBroadphaseRayCallback {
    WorldRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
        : from(from), to(to), cb(cb) {
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // The broadphase's box test multiplies by these inverses, so a zero component gets a
            // large finite number.
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == 0) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            RayTestObject(from, to, *object, cb);
        // Goes on even after a hit, since a later candidate may be nearer.
        return true;
    }
    btVector3 from, to;
    btCollisionWorld::RayResultCallback& cb;
};

}  // namespace

bool PrimitiveRay(const btCollisionShape& shape, const btVector3& from, const btVector3& to,
                  bool& known, btScalar& fraction, btVector3& normal) {
    // Cases that solve the shape return directly; breaking out of the switch reaches the reset
    // below.
    known = true;
    const btVector3 d = to - from;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            // A rounded box (a margin of its own) is Bullet's to test.
            if (box.getMargin() != 0) break;
            return RayAlignedBox(box.getHalfExtentsWithoutMargin(), from, d, fraction, normal);
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            return RaySphereAt(btVector3(0, 0, 0), r, from, d, fraction, normal);
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            return RayAxisCapsule(capsule.getUpAxis(), capsule.getHalfHeight(), capsule.getRadius(),
                                  from, d, fraction, normal);
        }
        default:
            break;
    }
    known = false;
    return false;
}

void RayTestObject(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                   btCollisionWorld::RayResultCallback& cb) {
    const btCollisionShape* shape = object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    // A rigid move keeps fractions along the segment, so only the normal needs turning back to
    // world space.
    const btTransform inverse = pose.inverse();
    bool known = false;
    btScalar fraction = 0;
    btVector3 normal;
    const bool hit = PrimitiveRay(*shape, inverse * from, inverse * to, known, fraction, normal);
    if (!known) {
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to),
                                        const_cast<btCollisionObject*>(&object), shape, pose, cb);
        return;
    }
    // Ties are dropped too: while the limit is 1, a hit exactly at `to` goes unreported.
    if (!hit || fraction >= cb.m_closestHitFraction) return;
    // The null is the shape part and triangle info, which these shapes lack; the `true` below
    // marks the normal as already in world space.
    btCollisionWorld::LocalRayResult result(&object, nullptr, pose.getBasis() * normal, fraction);
    cb.addSingleResult(result, true);
}

void RayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb) {
    WorldRay ray(from, to, cb);
    world.getBroadphase()->rayTest(from, to, ray);
}

}  // namespace engine::physics_detail
