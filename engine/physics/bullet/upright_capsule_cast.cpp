#include "engine/physics/bullet/upright_capsule_cast.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet/ray_test.h"

namespace engine::physics_detail {

namespace {

// A capsule closer than this to a shape counts as touching it: Bullet decides those.
constexpr btScalar kTouching = 1e-4f;
// How far off the upright a shape's axis may lean and still be taken as upright.
constexpr btScalar kUpright = 1e-6f;

// The local axis that stands upright in `basis`, or -1 when none does.
int UprightAxis(const btMatrix3x3& basis) {
    const btVector3 up = basis.getRow(1);  // the world's up in the local frame
    for (int i = 0; i < 3; ++i)
        if (std::abs(up[i]) >= 1 - kUpright) return i;
    return -1;
}

bool Grow(const UprightCapsule& capsule, const btCollisionObject& object, UprightForm& out) {
    const btCollisionShape& shape = *object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            if (box.getMargin() != 0) return false;
            const int axis = UprightAxis(pose.getBasis());
            if (axis < 0) return false;
            out.kind = UprightForm::Kind::RoundedBox;
            out.frame = pose;
            out.own = box.getHalfExtentsWithoutMargin();
            out.inner = out.own;
            out.inner[axis] += capsule.halfStraight;
            out.radius = capsule.radius;
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            out.kind = UprightForm::Kind::Capsule;
            out.frame = btTransform(btMatrix3x3::getIdentity(), pose.getOrigin());
            out.axis = 1;
            out.ownHalf = 0;
            out.ownRadius = static_cast<const btSphereShape&>(shape).getRadius();
            out.half = capsule.halfStraight;
            out.radius = capsule.radius + out.ownRadius;
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& other = static_cast<const btCapsuleShape&>(shape);
            const int axis = other.getUpAxis();
            if (UprightAxis(pose.getBasis()) != axis) return false;
            out.kind = UprightForm::Kind::Capsule;
            out.frame = pose;
            out.axis = axis;
            out.ownHalf = other.getHalfHeight();
            out.ownRadius = other.getRadius();
            out.half = capsule.halfStraight + out.ownHalf;
            out.radius = capsule.radius + out.ownRadius;
            return true;
        }
        default:
            return false;
    }
}

// Whether the local point lies further than the rounding (and a hair) from the inside.
bool Outside(const UprightForm& g, const btVector3& p) {
    const btScalar reach = g.radius + kTouching;
    if (g.kind == UprightForm::Kind::Capsule)
        return AxisSegmentDistanceSq(p, g.axis, g.half) > reach * reach;
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::max(std::abs(p[i]) - g.inner[i], btScalar(0));
        d2 += out * out;
    }
    return d2 > reach * reach;
}

// A rounded box is the union of three boxes, each grown along one axis, and twelve capsules
// on its edges (their ends are its corners).
bool RayRoundedBox(const btVector3& inner, btScalar r, const btVector3& o, const btVector3& d,
                   btScalar& t, btVector3& normal) {
    const btVector3 bound = inner + btVector3(r, r, r);
    btScalar hit;
    btVector3 n;
    const bool startsInBound = std::abs(o.x()) <= bound.x() && std::abs(o.y()) <= bound.y() &&
                               std::abs(o.z()) <= bound.z();
    if (!startsInBound && !RayAlignedBox(bound, o, d, hit, n)) return false;
    bool found = false;
    t = 2;
    for (int i = 0; i < 3; ++i) {
        btVector3 slab = inner;
        slab[i] += r;
        if (RayAlignedBox(slab, o, d, hit, n) && hit < t) {
            t = hit;
            normal = n;
            found = true;
        }
    }
    // The segment's own box: an edge's capsule it keeps clear of cannot be hit. A capsule
    // meeting a floor or a wall is far from nearly all of its edges.
    btVector3 lo = o, hi = o;
    lo.setMin(o + d);
    hi.setMax(o + d);
    const auto reaches = [&](int axis, btScalar at) {
        return lo[axis] <= at + r && hi[axis] >= at - r;
    };
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        if (lo[a] > inner[a] + r || hi[a] < -inner[a] - r) continue;
        for (const btScalar sb : {-1.0f, 1.0f})
            for (const btScalar sc : {-1.0f, 1.0f}) {
                if (!reaches(b, sb * inner[b]) || !reaches(c, sc * inner[c])) continue;
                btVector3 edge(0, 0, 0);
                edge[b] = sb * inner[b];
                edge[c] = sc * inner[c];
                if (RayAxisCapsule(a, inner[a], r, o - edge, d, hit, n) && hit < t) {
                    t = hit;
                    normal = n;
                    found = true;
                }
            }
    }
    return found;
}

// How far a path must keep off the centres of a grown capsule's end spheres, along its axis,
// beyond their radius, for them to be left out. Rounding in the sphere test is a few units in
// the last place of metre-sized values, some 1e-7 m, and a path this far off them enters
// their spheres (if its line ever does) at least kCapRoom / length past its end: they answer
// no hit, so the side's answer is the whole answer.
constexpr btScalar kCapRoom = 0.01f;
// Paths longer than this (a metre) ask the end spheres as well: the room above is measured
// against the path's length.
constexpr btScalar kLongestCapFreeSq = 1.0f;

// Whether the path o..o+d stays between the grown capsule's end spheres along its axis with
// room to spare, so that neither can be touched first.
bool ClearOfCaps(const UprightForm& g, const btVector3& o, const btVector3& d) {
    const btScalar limit = g.half - g.radius - kCapRoom;
    if (!(limit > 0) || !(d.length2() <= kLongestCapFreeSq)) return false;
    return std::abs(o[g.axis]) < limit && std::abs(o[g.axis] + d[g.axis]) < limit;
}

}  // namespace

bool RayGrownCapsule(const UprightForm& g, const btVector3& o, const btVector3& d, btScalar& t,
                     btVector3& normal) {
    // Two characters standing side by side are each other's grown capsule end to end but
    // for their radii: their paths run along the middle, far from its end spheres.
    // The start lies outside the rounding and a hair, so the capsule's test of starting
    // inside never holds here.
    if (ClearOfCaps(g, o, d)) return RayAxisCylinderSide(g.axis, g.half, g.radius, o, d, t, normal);
    return RayAxisCapsule(g.axis, g.half, g.radius, o, d, t, normal);
}

UprightForm FormAgainst(const UprightCapsule& capsule, const btCollisionObject& object) {
    UprightForm form;
    if (!Grow(capsule, object, form)) {
        form.kind = UprightForm::Kind::NotMine;
        return form;
    }
    form.inverse = form.frame.inverse();
    return form;
}

CastAnswer CastUprightCapsule(const UprightForm& g, const btVector3& from, const btVector3& to,
                              CastContact& contact) {
    if (g.kind == UprightForm::Kind::NotMine) return CastAnswer::NotMine;
    const btTransform& inverse = g.inverse;
    const btVector3 o = inverse * from;
    if (!Outside(g, o)) return CastAnswer::NotMine;
    const btVector3 d = inverse.getBasis() * (to - from);
    btScalar t;
    btVector3 n;
    const bool hit = g.kind == UprightForm::Kind::Capsule
                         ? RayGrownCapsule(g, o, d, t, n)
                         : RayRoundedBox(g.inner, g.radius, o, d, t, n);
    if (!hit) return CastAnswer::Miss;
    // Back from the grown surface to the object's own.
    btVector3 p = o + d * t - n * g.radius;
    if (g.kind == UprightForm::Kind::RoundedBox) {
        for (int i = 0; i < 3; ++i) p[i] = std::clamp(p[i], -g.own[i], g.own[i]);
    } else {
        btVector3 onAxis(0, 0, 0);
        onAxis[g.axis] = std::clamp(p[g.axis], -g.ownHalf, g.ownHalf);
        p = onAxis + n * g.ownRadius;
    }
    contact.fraction = t;
    contact.normal = g.frame.getBasis() * n;
    contact.point = g.frame * p;
    return CastAnswer::Hit;
}

CastAnswer CastUprightCapsule(const UprightCapsule& capsule, const btVector3& from,
                              const btVector3& to, const btCollisionObject& object,
                              CastContact& contact) {
    return CastUprightCapsule(FormAgainst(capsule, object), from, to, contact);
}

bool UprightCapsuleClear(const UprightForm& form, const btVector3& center) {
    if (form.kind == UprightForm::Kind::NotMine) return false;
    return Outside(form, form.inverse * center);
}

bool UprightCapsuleClear(const UprightCapsule& capsule, const btVector3& center,
                         const btCollisionObject& object) {
    return UprightCapsuleClear(FormAgainst(capsule, object), center);
}

}  // namespace engine::physics_detail
