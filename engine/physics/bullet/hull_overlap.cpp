/*
 * Decides whether a sphere touches a convex hull from the hull's stored planes and vertex loops.
 * Setting a hull shape's scale rebuilds its faces from the scaled points, so a query needs no
 * scaling of its own. A query picks out which object is the hull, moves the sphere's centre into
 * hull space, and tests it first against the planes, then against the faces it lies outside of.
 * Pairs it cannot answer give an empty result, distinct from a false one.
 */
#include "engine/physics/bullet/hull_overlap.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btConvexHullComputer.h>

namespace engine::physics_detail {

namespace {

btScalar SegmentDistanceSquared(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar length2 = ab.length2();
    // Clamping keeps the nearest point between the ends; a segment of no length counts as the
    // point a.
    const btScalar t =
        length2 > 0 ? std::clamp((p - a).dot(ab) / length2, btScalar(0), btScalar(1)) : btScalar(0);
    return (p - (a + ab * t)).length2();
}

// Squared distance from `p` to the face, given `p` lies `height` outside its plane.
btScalar FaceDistanceSquared(const HullFaces& hull, const HullFaces::Face& face, const btVector3& p,
                             btScalar height) {
    // Stepping back along the unit normal by the height lands on the plane. That foot is within
    // the face when it lies on the inner side of every edge, which relies on the loop being
    // counter-clockwise about the normal.
    const btVector3 onPlane = p - face.normal * height;
    const int* loop = &hull.loops[face.first];
    bool within = true;
    for (int i = 0; i < face.count && within; ++i) {
        const btVector3& a = hull.vertices[loop[i]];
        const btVector3& b = hull.vertices[loop[(i + 1) % face.count]];
        within = (b - a).cross(onPlane - a).dot(face.normal) >= 0;
    }
    if (within) return height * height;
    btScalar best = SIMD_INFINITY;
    // With the foot outside the loop, the nearest point is on the border. Distances are taken from
    // p itself, so they already include the height.
    for (int i = 0; i < face.count; ++i)
        best = std::min(best, SegmentDistanceSquared(p, hull.vertices[loop[i]],
                                                     hull.vertices[loop[(i + 1) % face.count]]));
    return best;
}

const FacedHullShape* FacedHullOf(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape || shape->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) return nullptr;
    // The class is final: comparing the exact type spares the walk a cast would make.
    if (typeid(*shape) != typeid(FacedHullShape)) return nullptr;
    return static_cast<const FacedHullShape*>(shape);
}

}  // namespace

HullFaces HullFaces::Of(const btVector3* points, int count) {
    HullFaces hull;
    // Fewer than four points enclose no volume; returning here also keeps points[0] from being
    // read when there are none.
    if (count < 4) return hull;
    btConvexHullComputer computer;
    // The stride is the whole btVector3, its unused fourth component included. The two zeros ask
    // for no shrinking, so the hull keeps its full size.
    computer.compute(points[0].m_floats, static_cast<int>(sizeof(btVector3)), count, 0, 0);
    if (computer.vertices.size() < 4 || computer.faces.size() < 4) return hull;
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < computer.vertices.size(); ++i) {
        hull.vertices.push_back(computer.vertices[i]);
        centre += computer.vertices[i];
    }
    centre /= btScalar(computer.vertices.size());
    for (int f = 0; f < computer.faces.size(); ++f) {
        const int first = static_cast<int>(hull.loops.size());
        // The computer names one edge per face; following the next edge until it comes back to the
        // start yields the whole loop.
        const btConvexHullComputer::Edge* start = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* edge = start;
        do {
            hull.loops.push_back(edge->getSourceVertex());
            edge = edge->getNextEdgeOfFace();
        } while (edge != start);
        const int n = static_cast<int>(hull.loops.size()) - first;
        // Newell's normal holds for any planar loop, however many points it has.
        btVector3 normal(0, 0, 0);
        btVector3 middle(0, 0, 0);
        for (int i = 0; i < n; ++i) {
            const btVector3& a = hull.vertices[hull.loops[first + i]];
            const btVector3& b = hull.vertices[hull.loops[first + (i + 1) % n]];
            // The sum is twice the face's area along its normal: a unit square at z = 1, taken
            // counter-clockwise from above, gives (0,0,2).
            normal += a.cross(b);
            middle += a;
        }
        middle /= btScalar(n);
        if (normal.length2() < SIMD_EPSILON * SIMD_EPSILON) {
            hull.loops.resize(first);  // a sliver with no area bounds nothing
            continue;
        }
        normal.normalize();
        // The computer's winding is not relied on: the face looks away from the centre and
        // its loop turns counter-clockwise seen from outside.
        if (normal.dot(middle - centre) < 0) {
            normal = -normal;
            std::reverse(hull.loops.begin() + first, hull.loops.end());
        }
        // first stays valid because loops are only appended, and a reversal or a dropped sliver
        // touches just the newest one.
        hull.faces.push_back({normal, normal.dot(middle), first, n});
    }
    // A closed solid has at least four faces, so fewer left after dropping slivers means no usable
    // volume.
    if (hull.faces.size() < 4) return HullFaces{};
    return hull;
}

bool SphereMeetsHull(const HullFaces& hull, const btVector3& centre, btScalar radius) {
    if (hull.empty()) return false;
    bool outside = false;
    for (const HullFaces::Face& face : hull.faces) {
        const btScalar height = face.normal.dot(centre) - face.offset;
        if (height > radius) return false;  // that face's plane parts them
        if (height > 0) outside = true;
    }
    // Behind or on every plane means the centre is inside the hull, whatever the radius.
    if (!outside) return true;
    // Outside the hull, the nearest point lies on a face whose outer side holds the centre.
    const btScalar reach2 = radius * radius;
    // Passing the plane tests is not enough near an edge. For a cube of half-size 1 and a centre
    // at (1.5,1.5,0), both heights are 0.5, yet the squared distance to the edge is 0.5. A radius
    // of 0.6 reaches 0.36 and misses; 0.8 reaches 0.64 and meets it.
    for (const HullFaces::Face& face : hull.faces) {
        const btScalar height = face.normal.dot(centre) - face.offset;
        if (height > 0 && FaceDistanceSquared(hull, face, centre, height) <= reach2) return true;
    }
    return false;
}

FacedHullShape::FacedHullShape(const btScalar* points, int count, int stride,
                               const btVector3& scaling)
    : btConvexHullShape(points, count, stride) {
    // The base constructor only takes in the points; this call is what first builds the faces,
    // even at a scale of one.
    setLocalScaling(scaling);
}

void FacedHullShape::setLocalScaling(const btVector3& scaling) {
    // The base must take the new scale first, since BuildFaces reads the points through
    // getScaledPoint.
    btConvexHullShape::setLocalScaling(scaling);
    BuildFaces();
}

void FacedHullShape::BuildFaces() {
    std::vector<btVector3> scaled;
    scaled.reserve(static_cast<size_t>(getNumPoints()));
    for (int i = 0; i < getNumPoints(); ++i) scaled.push_back(getScaledPoint(i));
    faces_ = HullFaces::Of(scaled.data(), static_cast<int>(scaled.size()));
}

std::optional<bool> HullSphereOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionObject* hullObject = &a;
    const btCollisionObject* sphereObject = &b;
    const FacedHullShape* hull = FacedHullOf(a);
    if (!hull) {
        hull = FacedHullOf(b);
        // The roles swap even if b is no faced hull either; the next check then returns before
        // they are used.
        std::swap(hullObject, sphereObject);
    }
    if (!hull || hull->faces().empty()) return std::nullopt;
    const btCollisionShape* shape = sphereObject->getCollisionShape();
    if (!shape || shape->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return std::nullopt;
    const btScalar radius = static_cast<const btSphereShape*>(shape)->getRadius();
    const btVector3 centre =
        hullObject->getWorldTransform().invXform(sphereObject->getWorldTransform().getOrigin());
    // Growing the sphere by the hull's margin has the same effect as growing the hull: radius 0.5
    // and margin 0.04 test as 0.54 against the bare faces.
    return SphereMeetsHull(hull->faces(), centre, radius + hull->getMargin());
}

}  // namespace engine::physics_detail
