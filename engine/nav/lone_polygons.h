#pragma once
// The nearest-polygon question for a point that stands on a known polygon, answered without
// searching the mesh. An agent's body asks every frame for the mesh point nearest where it
// stands, and it nearly always stands well inside the polygon its corridor starts on.
//
// dtNavMeshQuery::findNearestPoly ranks each polygon in the box by how far the point is
// from it, counting a point over a polygon and within climb height of it as at distance 0,
// and keeps the first of the least. A point that is over its polygon within climb height,
// and at least kMargin inside it, is at distance 0 from it; when no other polygon covers
// any of that polygon's ground from above or below (a lone polygon), every other polygon is
// at least kMargin - kTouch away, so that polygon is the search's answer whatever the order,
// with the point closestPointOnPoly gives, which is the point the search takes.
// Internal to engine/nav.

#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine::nav_detail {

class LonePolygons {
public:
    // How far inside its polygon (m, over the ground) a point must be to be answered here.
    static constexpr float kMargin = 1e-3f;
    // Polygons whose ground shares no more than this (m) across some direction only touch.
    static constexpr float kTouch = 1e-4f;

    LonePolygons(const dtNavMesh& mesh, const dtNavMeshQuery& query) : mesh_(mesh), query_(query) {}

    // True, with the polygon's point nearest `point` in `nearest`, when `ref` is what
    // findNearestPoly(point, halfExtents, filter) answers and that can be told from `ref`
    // alone; false when the search must decide.
    bool NearestIs(dtPolyRef ref, const float* point, const float* halfExtents,
                   const dtQueryFilter& filter, float* nearest);

    // No other polygon's ground overlaps this one's by more than kTouch.
    bool Alone(dtPolyRef ref);

    // `point` is at least kMargin inside the ground polygon `ref` (the mesh's own point-in-
    // polygon test agrees). `height` is then the surface's height there when the polygon is
    // flat (true), to the bit; when it returns false with the point inside, the height must
    // be asked of the mesh.
    bool WellInside(dtPolyRef ref, const float* point, bool* flat, float* height);

private:
    // What the answer needs of one polygon, found when it is first asked about.
    struct Facts {
        bool known = false;
        bool lone = false;
        // Every vertex, the detail mesh's too, at one height: the surface is that height
        // everywhere over the polygon, to the bit.
        bool flat = false;
        float height = 0.0f;
        float lowest = 0.0f, highest = 0.0f;  // of the polygon's own vertices
        float climb = 0.0f;
        unsigned short flags = 0;
        unsigned int salt = 0;
        // Inward unit normals of the edges over the ground and their offsets: a point is
        // c - (nx x + nz z) inside each edge's line.
        int edges = 0;
        float nx[DT_VERTS_PER_POLYGON] = {}, nz[DT_VERTS_PER_POLYGON] = {},
              c[DT_VERTS_PER_POLYGON] = {};
    };

    const Facts* FactsOf(dtPolyRef ref);
    Facts FindFacts(dtPolyRef ref) const;
    bool FindAlone(dtPolyRef ref) const;

    const dtNavMesh& mesh_;
    const dtNavMeshQuery& query_;
    // Per tile, per polygon.
    std::vector<std::vector<Facts>> facts_;
};

}  // namespace engine::nav_detail
