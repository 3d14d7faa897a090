#include "engine/physics/bullet/capsule_sweeper.h"

#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/ray_test.h"
#include "engine/physics/bullet/world.h"

namespace engine::physics_detail {

namespace {

constexpr int kMaxPushes = 4;
constexpr float kPenetrationSlop = 1e-4f;  // overlaps this shallow are numerical noise
constexpr float kPushMargin = 5e-4f;       // leaves a hair of room after a push
constexpr float kProbeHeight = 0.05f;
constexpr float kProbeNudge = 0.002f;

struct SolidSweep : btCollisionWorld::ClosestConvexResultCallback {
    SolidSweep(const CapsuleSweeper& sweeper, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), sweeper(sweeper), dir((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return sweeper.Blocks(
            *ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        const btVector3 n =
            inWorld ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, inWorld);
    }
    const CapsuleSweeper& sweeper;
    btVector3 dir;
};

struct Deepest : btCollisionWorld::ContactResultCallback {
    Deepest(const CapsuleSweeper& sweeper, const btCollisionObject* probe)
        : sweeper(sweeper), probe(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return sweeper.Blocks(
            *ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar depth = -point.getDistance();
        if (depth <= deepest) return 0;
        deepest = depth;
        // The normal points from the second object to the first.
        push = a->getCollisionObject() == probe ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        return 0;
    }
    const CapsuleSweeper& sweeper;
    const btCollisionObject* probe;
    btScalar deepest = kPenetrationSlop;
    btVector3 push{0, 0, 0};
};

}  // namespace

CapsuleSweeper::CapsuleSweeper(World& world, const Collider& self, float radius, float straight)
    : world_(world), self_(self), shape_(radius, straight) {}

bool CapsuleSweeper::Blocks(const Collider& other) const {
    if (&other == &self_ || other.isTrigger()) return false;
    if (other.transform().IsChildOf(self_.transform())) return false;
    return !world_.Ignores(self_.gameObject().layer(), other.gameObject().layer());
}

CapsuleSweeper::Hit CapsuleSweeper::Sweep(const Vector3& from, const Vector3& motion) const {
    Hit out;
    const float length = motion.magnitude();
    if (!(length > 0.0f)) return out;
    const btTransform a = Pose(from);
    const btTransform b = Pose(from + motion);
    SolidSweep cb(*this, a.getOrigin(), b.getOrigin());
    world_.bullet().convexSweepTest(&shape_, a, b, cb);
    if (!cb.hasHit()) return out;
    out.hit = true;
    out.distance = cb.m_closestHitFraction * length;
    out.normal = FromBt(cb.m_hitNormalWorld).normalized();
    out.point = FromBt(cb.m_hitPointWorld);
    out.object = cb.m_hitCollisionObject;
    return out;
}

Vector3 CapsuleSweeper::Depenetrate(const Vector3& center) const {
    Vector3 c = center;
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCapsuleShape*>(&shape_));
    for (int i = 0; i < kMaxPushes; ++i) {
        probe.setWorldTransform(Pose(c));
        Deepest cb(*this, &probe);
        world_.bullet().contactTest(&probe, cb);
        if (cb.deepest <= kPenetrationSlop) break;
        c += FromBt(cb.push).normalized() * (cb.deepest + kPushMargin);
    }
    return c;
}

Vector3 CapsuleSweeper::SurfaceNormal(const Hit& hit, const Vector3& center) const {
    if (!hit.object) return hit.normal;
    Vector3 away = hit.point - center;
    away.y = 0.0f;
    const Vector3 at = hit.point + away.normalized() * kProbeNudge;
    const btVector3 from = ToBt(at + Vector3::up() * kProbeHeight);
    const btVector3 to = ToBt(at - Vector3::up() * kProbeHeight);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    RayTestObject(from, to, *hit.object, cb);
    if (!cb.hasHit()) return hit.normal;
    return FromBt(cb.m_hitNormalWorld).normalized();
}

}  // namespace engine::physics_detail
