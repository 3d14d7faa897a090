#pragma once
// Whether a sphere meets a convex hull, in closed form. Engine-internal: includes Bullet.
//
// A trigger volume built from a convex mesh (the camera's lock-on wedge, say) meets dozens of
// small spheres each step, and only needs the yes or no. Bullet answers it with a distance
// search per pair; with the hull's faces at hand the answer is a few plane tests, and near the
// hull the distance to the nearest face seen from the sphere's centre.

#include <optional>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

namespace engine::physics_detail {

// The faces of a convex hull: outward planes and the loops of vertices round them.
struct HullFaces {
    struct Face {
        btVector3 normal;  // outward, unit length
        btScalar offset;   // normal . x == offset on the face's plane
        int first;         // the face's loop in `loops`
        int count;
    };
    std::vector<btVector3> vertices;
    std::vector<int> loops;  // vertex indices, counter-clockwise seen from outside
    std::vector<Face> faces;

    // Empty when the points span no volume (a flat or degenerate hull).
    static HullFaces Of(const btVector3* points, int count);
    bool empty() const { return faces.empty(); }
};

// Whether the sphere of `radius` round `centre` meets the hull, its surface included; all in
// the hull's own space. An empty hull meets nothing.
bool SphereMeetsHull(const HullFaces& hull, const btVector3& centre, btScalar radius);

// A convex hull shape that keeps its faces, at the scale it was last given.
class FacedHullShape final : public btConvexHullShape {
public:
    FacedHullShape(const btScalar* points, int count, int stride,
                   const btVector3& scaling = btVector3(1, 1, 1));
    void setLocalScaling(const btVector3& scaling) override;
    const HullFaces& faces() const { return faces_; }

private:
    void BuildFaces();
    HullFaces faces_;
};

// Whether a sphere and a faced hull overlap, margins included. Empty unless one object is a
// sphere and the other a faced hull with a volume.
std::optional<bool> HullSphereOverlap(const btCollisionObject& a, const btCollisionObject& b);

}  // namespace engine::physics_detail
