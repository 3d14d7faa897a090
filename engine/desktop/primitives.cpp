// The built-in primitive meshes. Curved ones are cut into enough segments to read as round
// at any size the game uses, and no more: a thousand spheres must stay cheap to draw.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "engine/desktop/mesh_data.h"

namespace engine {
namespace {

constexpr int kAroundSegments = 24;  // around the y axis
constexpr int kRingSegments = 12;    // pole to pole of a sphere (half of it per capsule cap)
constexpr float kPlaneSide = 10.0f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;

// Vertices are never shared between triangles, so corners at one position can carry different
// normals. `groups` is left alone.
void Triangle(MeshData& mesh, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    mesh.vertices.push_back(a);
    mesh.vertices.push_back(b);
    mesh.vertices.push_back(c);
}

// A quad a-b-c-d (in order around it) with one normal.
void Quad(MeshData& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
    // Both halves share the diagonal a-c, so corners given in a crossed order would overlap and
    // leave a gap.
    Triangle(mesh, {a, normal}, {b, normal}, {c, normal});
    Triangle(mesh, {a, normal}, {c, normal}, {d, normal});
}

MeshData Box() {
    MeshData mesh;
    const float h = 0.5f;
    // n points out of the face, u and v span it. Axis 0 with sign 1 puts the centre c at (0.5, 0,
    // 0) and the corners at y and z of -0.5 or 0.5.
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            Vector3 n, u, v;
            if (axis == 0) n = {sign, 0, 0}, u = {0, 1, 0}, v = {0, 0, 1};
            if (axis == 1) n = {0, sign, 0}, u = {0, 0, 1}, v = {1, 0, 0};
            if (axis == 2) n = {0, 0, sign}, u = {1, 0, 0}, v = {0, 1, 0};
            const Vector3 c = n * h;
            Quad(mesh, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h,
                 n);
        }
    }
    return mesh;
}

// A surface of revolution around y: `profile(t)` for t in 0..1 gives (radius, height) and
// `slope(t)` the profile's outward normal in (r, y).
MeshData Revolve(int rings, const std::function<Vector2(float)>& profile,
                 const std::function<Vector2(float)>& normal) {
    MeshData mesh;
    // Profile x is the distance from the y axis, profile y the height; position and normal are
    // turned by the same angle. Normalizing lets `normal` return any non-zero length.
    auto at = [&](int ring, int seg) {
        const float t = static_cast<float>(ring) / static_cast<float>(rings);
        const float angle = kTwoPi * static_cast<float>(seg) / kAroundSegments;
        const Vector2 p = profile(t);
        const Vector2 n = normal(t);
        const float c = std::cos(angle), s = std::sin(angle);
        return MeshVertex{{p.x * c, p.y, p.x * s}, Vector3(n.x * c, n.y, n.x * s).normalized()};
    };
    for (int ring = 0; ring < rings; ++ring) {
        // Segment 24 is a full turn, so the last column closes on the first without wrapping the
        // index. A sphere gets 12 * 24 * 2 = 576 triangles, some without area at the poles, where
        // the radius shrinks to about zero.
        for (int seg = 0; seg < kAroundSegments; ++seg) {
            const MeshVertex a = at(ring, seg), b = at(ring + 1, seg), c = at(ring + 1, seg + 1),
                             d = at(ring, seg + 1);
            Triangle(mesh, a, b, c);
            Triangle(mesh, a, c, d);
        }
    }
    return mesh;
}

// phi runs from -pi/2 to pi/2, the height from -0.5 to 0.5. The normal uses the same angle because
// a sphere's normal lies along its radius.
MeshData Sphere() {
    auto point = [](float t) {
        const float phi = kPi * (t - 0.5f);
        return Vector2(0.5f * std::cos(phi), 0.5f * std::sin(phi));
    };
    auto normal = [](float t) {
        const float phi = kPi * (t - 0.5f);
        return Vector2(std::cos(phi), std::sin(phi));
    };
    return Revolve(kRingSegments, point, normal);
}

// Radius 0.5, 2 high: two half spheres joined by a tube of height 1.
MeshData Capsule() {
    // The extra ring is the tube: rings is 13 and half 6/13, so ring edges 0 to 6 shape the bottom
    // cap and 7 to 13 the top one.
    const int rings = kRingSegments + 1;
    const float half = static_cast<float>(kRingSegments / 2) / rings;
    auto angle = [=](float t) {
        // Bottom cap over [0, half], the tube in one ring, the top cap over the rest.
        if (t <= half) return kPi * 0.5f * (t / half - 1.0f);
        if (t >= 1.0f - half) return kPi * 0.5f * ((t - (1.0f - half)) / half);
        return 0.0f;
    };
    auto point = [=](float t) {
        const float phi = angle(t);
        // These tests must match those in `angle`, ends included: edge 6 gives angle 0 at height
        // -0.5, edge 7 angle 0 at height 0.5. An edge falling in between would land at height 0.
        const float offset = t <= half ? -0.5f : (t >= 1.0f - half ? 0.5f : 0.0f);
        return Vector2(0.5f * std::cos(phi), 0.5f * std::sin(phi) + offset);
    };
    auto normal = [=](float t) {
        const float phi = angle(t);
        return Vector2(std::cos(phi), std::sin(phi));
    };
    return Revolve(rings, point, normal);
}

MeshData Cylinder() {
    MeshData mesh = Revolve(
        1, [](float t) { return Vector2(0.5f, 2.0f * t - 1.0f); },
        [](float) { return Vector2(1.0f, 0.0f); });
    for (float y : {-1.0f, 1.0f}) {
        const Vector3 n(0, y, 0);
        // The rim repeats the side's positions with the cap's own normal, which keeps the edge
        // sharp when shaded.
        for (int seg = 0; seg < kAroundSegments; ++seg) {
            const float a0 = kTwoPi * static_cast<float>(seg) / kAroundSegments;
            const float a1 = kTwoPi * static_cast<float>(seg + 1) / kAroundSegments;
            Triangle(mesh, {{0, y, 0}, n}, {{0.5f * std::cos(a0), y, 0.5f * std::sin(a0)}, n},
                     {{0.5f * std::cos(a1), y, 0.5f * std::sin(a1)}, n});
        }
    }
    return mesh;
}

MeshData Plane() {
    MeshData mesh;
    const float h = kPlaneSide * 0.5f;
    Quad(mesh, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, Vector3::up());
    return mesh;
}

}  // namespace

Bounds MeshData::bounds() const {
    if (vertices.empty()) return {};
    // Starts as a point at the first vertex; a box started at the origin would include it even for
    // a mesh lying elsewhere.
    Bounds b = Bounds::FromCenterSize(vertices.front().position, Vector3::zero());
    for (const MeshVertex& v : vertices) b.Encapsulate(v.position);
    return b;
}

MeshData MakeHeightGrid(int columns, int rows, float cellSize, const std::vector<float>& heights) {
    MeshData mesh;
    // Widened before multiplying, so large counts can't overflow int. Surplus heights are ignored.
    if (columns < 2 || rows < 2 || cellSize <= 0.0f ||
        heights.size() < static_cast<size_t>(columns) * static_cast<size_t>(rows))
        return mesh;
    auto at = [&](int c, int r) {
        // Normals ask for neighbours past the border; the border point then stands in, and nothing
        // outside the grid is read.
        c = std::clamp(c, 0, columns - 1);
        r = std::clamp(r, 0, rows - 1);
        return heights[static_cast<size_t>(r) * static_cast<size_t>(columns) +
                       static_cast<size_t>(c)];
    };
    // With cellSize 1, a height of 0 on the left and 2 on the right gives (-2, 2, 0) before
    // normalizing: the normal leans downhill at 45 degrees.
    auto vertex = [&](int c, int r) {
        // Central differences: the slope over two cells each way.
        const Vector3 n =
            Vector3(at(c - 1, r) - at(c + 1, r), 2.0f * cellSize, at(c, r - 1) - at(c, r + 1))
                .normalized();
        return MeshVertex{
            {static_cast<float>(c) * cellSize, at(c, r), static_cast<float>(r) * cellSize}, n};
    };
    // Two triangles per cell, so 3 x 3 points make 4 cells and 24 vertices.
    mesh.vertices.reserve(static_cast<size_t>(columns - 1) * static_cast<size_t>(rows - 1) * 6);
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const MeshVertex a = vertex(c, r), b = vertex(c + 1, r);
            const MeshVertex d = vertex(c, r + 1), e = vertex(c + 1, r + 1);
            // Cut along (c+1, r)-(c, r+1), as the collider cuts its cells.
            Triangle(mesh, a, d, b);
            Triangle(mesh, b, d, e);
        }
    }
    return mesh;
}

std::optional<PrimitiveShape> PrimitiveByName(std::string_view name) {
    std::string lower(name);
    // unsigned char matters: tolower is undefined for the negative values a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "box" || lower == "cube") return PrimitiveShape::Box;
    if (lower == "sphere") return PrimitiveShape::Sphere;
    if (lower == "capsule") return PrimitiveShape::Capsule;
    if (lower == "cylinder") return PrimitiveShape::Cylinder;
    if (lower == "plane") return PrimitiveShape::Plane;
    return std::nullopt;
}

// Plane, like a value outside the enum, falls through to the last return. The mesh is built anew
// on each call.
MeshData MakePrimitive(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box:
            return Box();
        case PrimitiveShape::Sphere:
            return Sphere();
        case PrimitiveShape::Capsule:
            return Capsule();
        case PrimitiveShape::Cylinder:
            return Cylinder();
        case PrimitiveShape::Plane:
            break;
    }
    return Plane();
}

}  // namespace engine
