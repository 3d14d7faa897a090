#include "engine/physics/bullet/capsule_sweeper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/ray_test.h"
#include "engine/physics/bullet/upright_capsule_cast.h"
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
    bool needsCollision(btBroadphaseProxy* proxy) const override { return sweeper.Blocks(*proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        const btVector3 n =
            inWorld ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        reported = true;
        reportedFraction = r.m_hitFraction;
        reportedNormal = n;
        reportedPoint = r.m_hitPointLocal;
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, inWorld);
    }
    const CapsuleSweeper& sweeper;
    btVector3 dir;
    // The last contact handed over, whether it was kept or not.
    bool reported = false;
    btScalar reportedFraction = 1;
    btVector3 reportedNormal, reportedPoint;
};

struct Deepest : btCollisionWorld::ContactResultCallback {
    Deepest(const CapsuleSweeper& sweeper, const btCollisionObject* probe)
        : sweeper(sweeper), probe(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return sweeper.Blocks(*proxy); }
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

// Room round a candidate's own box in which a sweep or a push still looks at it (within its
// broadphase box, which leaves room for moving). Further off, neither the closed form nor
// Bullet's cast (which stops within a millimetre of contact) nor its contact test can meet it.
constexpr btScalar kCullSlack = 0.01f;

bool SameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

// One candidate of a sweep in closed form: false (and nothing done) when it cannot be met
// so.
bool CastClosed(const btTransform& a, const btTransform& b, const btCollisionObject& object,
                const UprightForm& form, SolidSweep& cb) {
    CastContact contact;
    switch (CastUprightCapsule(form, a.getOrigin(), b.getOrigin(), contact)) {
        case CastAnswer::Miss:
            return true;
        case CastAnswer::Hit:
            if (contact.fraction < cb.m_closestHitFraction) {
                btCollisionWorld::LocalConvexResult r(&object, nullptr, contact.normal,
                                                      contact.point, contact.fraction);
                cb.addSingleResult(r, true);
            }
            return true;
        case CastAnswer::NotMine:
            break;
    }
    return false;
}

void BulletCast(const btCapsuleShape& shape, const btTransform& a, const btTransform& b,
                const btCollisionObject& object, SolidSweep& cb) {
    btCollisionWorld::objectQuerySingle(&shape, a, b, const_cast<btCollisionObject*>(&object),
                                        object.getCollisionShape(), object.getWorldTransform(), cb,
                                        0);
}

}  // namespace

// Bullet's cast, for a capsule that starts touching or inside a convex shape, looks once
// for the nearest points where it starts and, close enough there, stops it at once along
// that normal, unless the motion leaves along it: that look is most of its cost, and what
// it finds depends on the start alone. A move stopped against a body sweeps from the same
// place again and again (the slides, the lift, the settle), so it is looked at once.
// Motions this short are left to Bullet every time: its own test of leaving (against a
// normal not quite the one it hands over, and with a tolerance of its own) might judge them
// otherwise than the sweep does. Longer ones (a fall by gravity in one step is about 4 mm)
// that the sweep takes for running into the contact run into it by far more than that
// tolerance.
constexpr btScalar kShortestKeptMotionSq = 0.003f * 0.003f;

// A candidate's cast, with what Bullet found where the capsule starts touching it kept for
// the next sweep from there.
class CapsuleSweeper::Cast {
public:
    static void Run(const CapsuleSweeper& sweeper, const btTransform& a, const btTransform& b,
                    const btCollisionObject& object, const UprightForm& form, SolidSweep& cb) {
        if (CastClosed(a, b, object, form, cb)) return;
        if (!object.getCollisionShape()->isConvex()) {
            BulletCast(sweeper.shape_, a, b, object, cb);
            return;
        }
        const btVector3& from = a.getOrigin();
        const bool longEnough = (b.getOrigin() - from).length2() >= kShortestKeptMotionSq;
        if (const Touch* touch = longEnough ? sweeper.TouchAt(object, from) : nullptr) {
            // Bullet's answer from here: stopped at once, unless the motion leaves (which the
            // sweep's own test of leaving turns down as well).
            btCollisionWorld::LocalConvexResult r(&object, nullptr, touch->normal, touch->point, 0);
            cb.addSingleResult(r, true);
            return;
        }
        cb.reported = false;
        BulletCast(sweeper.shape_, a, b, object, cb);
        // Only a stop where it starts tells what Bullet found there; anything else (no
        // contact, a contact further on, a motion that left) depends on the motion too.
        if (cb.reported && cb.reportedFraction == 0)
            sweeper.touches_[sweeper.touchesMade_++ % kMaxTouches] = {
                &object, from, cb.reportedNormal, cb.reportedPoint};
    }
};

const CapsuleSweeper::Touch* CapsuleSweeper::TouchAt(const btCollisionObject& object,
                                                     const btVector3& at) const {
    const size_t kept = std::min(touchesMade_, kMaxTouches);
    for (size_t i = 0; i < kept; ++i)
        if (touches_[i].object == &object && SameBits(touches_[i].at, at)) return &touches_[i];
    return nullptr;
}

// The broadphase walk of a sweep, as Bullet's own, but each candidate met in closed form
// where it can be and by Bullet's convex cast where not.
struct CapsuleSweeper::SweepWalk : btBroadphaseRayCallback {
    SweepWalk(const CapsuleSweeper& sweeper, const btTransform& a, const btTransform& b,
              SolidSweep& cb)
        : sweeper(sweeper), a(a), b(b), cb(cb) {
        const btVector3 motion = b.getOrigin() - a.getOrigin();
        const btVector3 dir = motion.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(motion);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        const btCapsuleShape& shape = sweeper.shape_;
        Cast::Run(sweeper, a, b, *object,
                  FormAgainst({shape.getRadius(), shape.getHalfHeight()}, *object), cb);
        return true;
    }
    const CapsuleSweeper& sweeper;
    const btTransform& a;
    const btTransform& b;
    SolidSweep& cb;
};

namespace {

// The broadphase walk of a contact test, with the candidates the capsule is certainly
// clear of passed over before Bullet's narrowphase sees them.
struct OverlapWalk : btBroadphaseAabbCallback {
    OverlapWalk(btCollisionWorld& world, btCollisionObject& probe, const btCapsuleShape& shape,
                Deepest& cb)
        : world(world), probe(probe), shape(shape), cb(cb) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object == &probe || !cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            return true;
        if (UprightCapsuleClear({shape.getRadius(), shape.getHalfHeight()},
                                probe.getWorldTransform().getOrigin(), *object))
            return true;
        world.contactPairTest(&probe, object, cb);
        return true;
    }
    btCollisionWorld& world;
    btCollisionObject& probe;
    const btCapsuleShape& shape;
    Deepest& cb;
};

}  // namespace

CapsuleSweeper::CapsuleSweeper(World& world, const Collider& self, float radius, float straight)
    : world_(world), self_(self), shape_(radius, straight) {
    shape_.getAabb(btTransform::getIdentity(), ownLo_, ownHi_);
}

bool CapsuleSweeper::Blocks(const btBroadphaseProxy& other) const {
    // The walks meet only the trees of solid colliders on layers that meet this one (see
    // Trees), so the collider itself decides.
    return Blocks(*ColliderOf(static_cast<const btCollisionObject*>(other.m_clientObject)));
}

uint64_t CapsuleSweeper::Trees() const {
    return world_.TreesMeeting(self_.gameObject().layer(), false);
}

bool CapsuleSweeper::Blocks(const Collider& other) const {
    if (&other == &self_ || other.isTrigger()) return false;
    if (other.transform().IsChildOf(self_.transform())) return false;
    return !world_.Ignores(self_.gameObject().layer(), other.gameObject().layer());
}

namespace {

// Fills `out` with what the sweeper may meet; stops (and says so) once it is full.
struct Gathering : btBroadphaseAabbCallback {
    Gathering(const CapsuleSweeper& sweeper, const btBroadphaseProxy** out, size_t max)
        : sweeper(sweeper), out(out), max(max) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (!sweeper.Blocks(*proxy)) return true;
        if (count == max) {
            overflow = true;
            return false;
        }
        out[count++] = proxy;
        return true;
    }
    const CapsuleSweeper& sweeper;
    const btBroadphaseProxy** out;
    size_t max;
    size_t count = 0;
    bool overflow = false;
};

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo,
            const btVector3& outerHi) {
    return outerLo.x() <= lo.x() && outerLo.y() <= lo.y() && outerLo.z() <= lo.z() &&
           hi.x() <= outerHi.x() && hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

}  // namespace

void CapsuleSweeper::Gather(const Vector3& center, float reach) {
    gathered_ = false;
    leftGathered_ = false;
    touchesMade_ = 0;
    if (!(reach >= 0.0f) || !std::isfinite(reach)) return;
    btVector3 lo, hi;
    shape_.getAabb(Pose(center), lo, hi);
    const btVector3 grow(reach, reach, reach);
    lo -= grow;
    hi += grow;
    std::array<const btBroadphaseProxy*, kMaxNear> found;
    Gathering gathering(*this, found.data(), found.size());
    {
        const LayeredBroadphase::Walk trees(world_.broadphase(), Trees());
        world_.broadphase().aabbTest(lo, hi, gathering);
    }
    if (gathering.overflow) return;
    // Nothing they meet moves during the move: what each sweep needs of them is read once.
    const btVector3 slack(kCullSlack, kCullSlack, kCullSlack);
    for (size_t i = 0; i < gathering.count; ++i) {
        const auto* object = static_cast<const btCollisionObject*>(found[i]->m_clientObject);
        Bounds& bounds = nearBounds_[i];
        // The sync that posed a collider worked out its shape's box there already (the
        // same call for the same pose): asking the shape again gives those bits again.
        const Collider* collider = ColliderOf(object);
        const ColliderBody* body = collider ? &World::BodyOf(*collider) : nullptr;
        if (body && &body->object == object && body->shapeExtentKnown) {
            bounds.lo = object->getWorldTransform().getOrigin() - body->shapeExtent;
            bounds.hi = object->getWorldTransform().getOrigin() + body->shapeExtent;
        } else {
            object->getCollisionShape()->getAabb(object->getWorldTransform(), bounds.lo, bounds.hi);
        }
        bounds.lo -= slack;
        bounds.hi += slack;
        bounds.lo.setMax(found[i]->m_aabbMin);
        bounds.hi.setMin(found[i]->m_aabbMax);
        near_[i].object = object;
        near_[i].formed = false;
    }
    nearCount_ = gathering.count;
    nearLo_ = lo;
    nearHi_ = hi;
    gathered_ = true;
}

bool CapsuleSweeper::Covers(const btVector3& lo, const btVector3& hi) const {
    return gathered_ && Inside(lo, hi, nearLo_, nearHi_);
}

const UprightForm& CapsuleSweeper::FormOf(Near& near) const {
    if (!near.formed) {
        near.form = FormAgainst({shape_.getRadius(), shape_.getHalfHeight()}, *near.object);
        near.formed = true;
    }
    return near.form;
}

template <class Visit>
void CapsuleSweeper::VisitNear(const btVector3& lo, const btVector3& hi, Visit&& visit) const {
    for (size_t i = 0; i < nearCount_; ++i)
        if (TestAabbAgainstAabb2(lo, hi, nearBounds_[i].lo, nearBounds_[i].hi) && !visit(near_[i]))
            return;
}

CapsuleSweeper::Hit CapsuleSweeper::Sweep(const Vector3& from, const Vector3& motion) const {
    Hit out;
    const float length = motion.magnitude();
    if (!(length > 0.0f)) return out;
    const btTransform a = Pose(from);
    const btTransform b = Pose(from + motion);
    SolidSweep cb(*this, a.getOrigin(), b.getOrigin());
    const btVector3& lo = ownLo_;
    const btVector3& hi = ownHi_;
    // The capsule stands upright at both ends: its box at the origin moved to each end.
    btVector3 sweptLo = a.getOrigin(), sweptHi = a.getOrigin();
    sweptLo.setMin(b.getOrigin());
    sweptHi.setMax(b.getOrigin());
    sweptLo += lo;
    sweptHi += hi;
    if (Covers(sweptLo, sweptHi)) {
        VisitNear(sweptLo, sweptHi, [&](Near& n) {
            // Nothing can come nearer than touching at the start.
            if (cb.m_closestHitFraction == 0) return false;
            Cast::Run(*this, a, b, *n.object, FormOf(n), cb);
            return true;
        });
    } else {
        leftGathered_ = true;
        SweepWalk walk(*this, a, b, cb);
        const LayeredBroadphase::Walk trees(world_.broadphase(), Trees());
        world_.broadphase().rayTest(a.getOrigin(), b.getOrigin(), walk, lo, hi);
    }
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
        btVector3 lo, hi;
        shape_.getAabb(probe.getWorldTransform(), lo, hi);
        if (Covers(lo, hi)) {
            const btVector3& at = probe.getWorldTransform().getOrigin();
            VisitNear(lo, hi, [&](Near& n) {
                if (!UprightCapsuleClear(FormOf(n), at))
                    world_.bullet().contactPairTest(&probe,
                                                    const_cast<btCollisionObject*>(n.object), cb);
                return true;
            });
        } else {
            leftGathered_ = true;
            OverlapWalk walk(world_.bullet(), probe, shape_, cb);
            const LayeredBroadphase::Walk trees(world_.broadphase(), Trees());
            world_.broadphase().aabbTest(lo, hi, walk);
        }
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
