/*
 * Finds the nearest point of a posed collider to a world-space point, and turns its surface into
 * triangles. Both entry points branch on the shape's kind: a concave shape feeds its triangles to
 * a callback, while a convex one goes through Bullet's GJK search or a hull built from it. A shape
 * that is neither, such as a compound, gives the query point back or appends nothing. Triangle
 * work happens in the shape's own space, and results go through the body's pose on the way out.
 */
#include "engine/physics/bullet/geometry.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/physics/bullet/convert.h"

namespace engine::physics_detail {

namespace {

// Nearest point of triangle abc to p, by the Voronoi regions of its corners and edges.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    // A vc of zero or less puts p on or beyond edge ab, as seen from c. With a (0,0,0), b (4,0,0),
    // c (0,4,0) and p (1,-2,3), d1 is 4, d3 is -12 and vc is -128, so the answer lies 4/16 along
    // ab, at (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar sum = va + vb + vc;
    if (sum == 0) return a;  // degenerate triangle: any corner is as near as its area
    // Here p projects inside the triangle; vb and vc over the sum are the weights of b and c.
    return a + ab * (vb / sum) + ac * (vc / sum);
}

// Keeps the nearest find over repeated searches. A triangle reported again changes nothing, since
// only a strictly smaller distance replaces the best. Until best2 drops from its start value, best
// holds no point.
struct NearestTriangle : btTriangleCallback {
    explicit NearestTriangle(const btVector3& p) : p(p) {}
    void processTriangle(btVector3* t, int, int) override {
        const btVector3 q = ClosestOnTriangle(p, t[0], t[1], t[2]);
        const btScalar d2 = (q - p).length2();
        if (d2 < best2) {
            best2 = d2;
            best = q;
        }
    }
    btVector3 p;
    btVector3 best;
    btScalar best2 = BT_LARGE_FLOAT;
};

Vector3 ClosestOnMesh(const btConcaveShape& mesh, const btTransform& pose, const Vector3& p) {
    const btVector3 local = pose.invXform(ToBt(p));
    btVector3 lo, hi;
    mesh.getAabb(btTransform::getIdentity(), lo, hi);
    // No point of the mesh is farther from the query point than this: the distance to the box's
    // centre plus the full diagonal, where half would do. It ends the search even when no triangle
    // turns up.
    const btScalar whole = (hi - lo).length() + (local - (lo + hi) * 0.5f).length();
    NearestTriangle nearest(local);
    // Any triangle within r of the point touches the cube of half-size r around it, so the
    // search widens only until the nearest find lies within the cube.
    for (btScalar r = 0.5f;; r *= 4.0f) {
        const btVector3 half(r, r, r);
        mesh.processAllTriangles(&nearest, local - half, local + half);
        // A find beyond r does not settle it: with r at 2, a hit at offset (2,2,1) is 3 away, yet
        // a point 2.5 away along one axis lies outside the cube. The next cube, with r at 8,
        // covers both.
        if (nearest.best2 <= r * r || r > whole) break;
    }
    if (nearest.best2 == BT_LARGE_FLOAT) return p;
    return FromBt(pose * nearest.best);
}

// Gives each triangle three vertices of its own, sharing none. Indices start from the current
// vertex count, so lists that already hold other bodies can be extended. Flipping swaps the last
// two corners, which reverses the winding.
struct Collect : btTriangleCallback {
    Collect(const btTransform& pose, bool flip, std::vector<Vector3>& v, std::vector<int>& t)
        : pose(pose), flip(flip), vertices(v), triangles(t) {}
    void processTriangle(btVector3* tri, int, int) override {
        const int base = static_cast<int>(vertices.size());
        for (int i = 0; i < 3; ++i) vertices.push_back(FromBt(pose * tri[i]));
        triangles.push_back(base);
        triangles.push_back(flip ? base + 2 : base + 1);
        triangles.push_back(flip ? base + 1 : base + 2);
    }
    const btTransform& pose;
    bool flip;
    std::vector<Vector3>& vertices;
    std::vector<int>& triangles;
};

}  // namespace

Vector3 ClosestPointOn(const btCollisionObject& body, const Vector3& p) {
    const btCollisionShape* shape = body.getCollisionShape();
    // A concave shape is treated as a bare surface, so a point enclosed by a closed mesh still
    // gets a point on that surface.
    if (shape->isConcave())
        return ClosestOnMesh(*static_cast<const btConcaveShape*>(shape), body.getWorldTransform(),
                             p);
    if (!shape->isConvex()) return p;
    btSphereShape point(0.0f);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    // The collider must be the second shape: the collector's m_pointInWorld is the contact point
    // on the second one. The zero-radius sphere stands for p and adds no margin.
    btGjkPairDetector gjk(&point, static_cast<const btConvexShape*>(shape), &simplex, &penetration);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = Pose(p);
    input.m_transformB = body.getWorldTransform();
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    if (!result.m_hasResult || result.m_distance <= 0) return p;
    return FromBt(result.m_pointInWorld);
}

void AppendTriangles(const btCollisionObject& body, bool mirrored, std::vector<Vector3>& vertices,
                     std::vector<int>& triangles) {
    const btCollisionShape* shape = body.getCollisionShape();
    const btTransform& pose = body.getWorldTransform();
    if (shape->isConcave()) {
        const auto* mesh = static_cast<const btConcaveShape*>(shape);
        btVector3 lo, hi;
        mesh->getAabb(btTransform::getIdentity(), lo, hi);
        Collect collect(pose, mirrored, vertices, triangles);
        // The extra unit on each side keeps triangles on the box's border, and a flat mesh whose
        // box has no thickness, well inside the search range.
        mesh->processAllTriangles(&collect, lo - btVector3(1, 1, 1), hi + btVector3(1, 1, 1));
        return;
    }
    if (!shape->isConvex()) return;
    const auto* convex = static_cast<const btConvexShape*>(shape);
    btShapeHull hull(convex);
    // The hull is built from support points in a set of directions, so a round shape comes out
    // faceted. If building fails, both lists stay untouched.
    if (!hull.buildHull(convex->getMargin())) return;
    const btVector3* v = hull.getVertexPointer();
    const unsigned int* index = hull.getIndexPointer();
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < hull.numVertices(); ++i) centre += v[i];
    if (hull.numVertices() > 0) centre /= btScalar(hull.numVertices());
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < hull.numVertices(); ++i) vertices.push_back(FromBt(pose * v[i]));
    for (int i = 0; i + 2 < hull.numIndices(); i += 3) {
        // With the centre at the origin, a (1,0,0), b (1,0,1) and c (1,1,0) give a cross product
        // of (-1,0,0); its dot with a is -1, so b and c swap. As this decides the winding from the
        // points themselves, the convex path has no use for mirrored.
        const btVector3 &a = v[index[i]], &b = v[index[i + 1]], &c = v[index[i + 2]];
        // The hull's own winding is not promised; orient each face away from the centre.
        const bool inward = (b - a).cross(c - a).dot(a - centre) < 0;
        triangles.push_back(base + static_cast<int>(index[i]));
        triangles.push_back(base + static_cast<int>(index[inward ? i + 2 : i + 1]));
        triangles.push_back(base + static_cast<int>(index[inward ? i + 1 : i + 2]));
    }
}

}  // namespace engine::physics_detail
