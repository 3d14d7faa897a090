/*
 * Answers nearest-polygon and point-inside questions from facts kept about single polygons, so
 * that most of them cost a few edge tests. FactsOf looks a reference up in a table by tile and
 * polygon, and has FindFacts fill the entry the first time. That in turn asks FindAlone whether
 * another polygon covers the same ground. The facts, flags included, are not worked out again
 * afterwards, so they hold only while the mesh stays as it was. A false answer may just mean "not
 * known here", so the caller then has to ask the mesh.
 */
#include "engine/nav/lone_polygons.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <DetourCommon.h>
#include <DetourStatus.h>

namespace engine::nav_detail {
namespace {

// Far enough above and below to take in every floor of the mesh.
constexpr float kAnyHeight = 1e5f;
// The box is taken to reach this much (m) less far up and down than it does, so that the
// rounding of Detour's own box test cannot leave the polygon out.
constexpr float kHeightSlack = 1e-2f;

// A polygon's outline seen from above: x and z of each vertex, height dropped.
struct Ground {
    float xz[DT_VERTS_PER_POLYGON][2];
    int count = 0;
};

// Vertices lie in the tile as three floats each, so vertex 5 starts at float 15, with x there and
// z two further on.
Ground GroundOf(const dtMeshTile& tile, const dtPoly& poly) {
    Ground g;
    g.count = poly.vertCount;
    for (int i = 0; i < g.count; ++i) {
        const float* v = &tile.verts[poly.verts[i] * 3];
        g.xz[i][0] = v[0];
        g.xz[i][1] = v[2];
    }
    return g;
}

// The two grounds lie apart, or only touch, across the normal of one of `a`'s edges.
bool ApartAcrossEdgeOf(const Ground& a, const Ground& b) {
    // j trails i and starts at the last vertex, so the closing edge is tested too: with 4 vertices
    // the pairs are 3-0, 0-1, 1-2 and 2-3.
    for (int i = 0, j = a.count - 1; i < a.count; j = i++) {
        float nx = -(a.xz[i][1] - a.xz[j][1]);
        float nz = a.xz[i][0] - a.xz[j][0];
        const float len = std::sqrt(nx * nx + nz * nz);
        // Skips an edge of no length, which has no normal; written this way round, the test also
        // skips a NaN length.
        if (!(len > 0.0f)) continue;
        nx /= len;
        nz /= len;
        // Both outlines are projected on the unit normal, which gives each an interval in metres.
        // If a spans 0 to 2 and b spans 1.99995 to 4, then 2 <= 2.00005 and they only touch; with
        // b starting at 1.9 they overlap on this axis and the next edge is tried.
        float aLo = FLT_MAX, aHi = -FLT_MAX, bLo = FLT_MAX, bHi = -FLT_MAX;
        for (int k = 0; k < a.count; ++k) {
            const float d = a.xz[k][0] * nx + a.xz[k][1] * nz;
            aLo = std::min(aLo, d);
            aHi = std::max(aHi, d);
        }
        for (int k = 0; k < b.count; ++k) {
            const float d = b.xz[k][0] * nx + b.xz[k][1] * nz;
            bLo = std::min(bLo, d);
            bHi = std::max(bHi, d);
        }
        if (aHi <= bLo + LonePolygons::kTouch || bHi <= aLo + LonePolygons::kTouch) return true;
    }
    return false;
}

// Convex grounds overlap unless an edge of one separates them.
bool Overlap(const Ground& a, const Ground& b) {
    // Each call tries the edges of its first argument only, so both orders are needed.
    return !ApartAcrossEdgeOf(a, b) && !ApartAcrossEdgeOf(b, a);
}

// Looks through the polygons around one for any that covers some of its ground.
class CoverSearch final : public dtPolyQuery {
public:
    // Keeps a reference to the ground, which must outlive the search.
    CoverSearch(dtPolyRef self, const Ground& ground) : self_(self), ground_(ground) {}
    // Detour may hand over the polygons in several batches; covered_ persists between them, so
    // once a cover is found later batches are passed over.
    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count && !covered_; ++i) {
            // The polygon lies in its own search box and would otherwise count as its own cover.
            if (refs[i] == self_) continue;
            // A connection's segment may cross the ground anywhere: it counts as covering.
            covered_ = polys[i]->getType() != DT_POLYTYPE_GROUND ||
                       Overlap(ground_, GroundOf(*tile, *polys[i]));
        }
    }
    bool covered() const { return covered_; }

private:
    dtPolyRef self_;
    const Ground& ground_;
    bool covered_ = false;
};

}  // namespace

// Collects whatever lies in a tall box around the polygon. Each failure returns false, the
// cautious answer, since it only sends the caller to the full search.
bool LonePolygons::FindAlone(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_.getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_GROUND)
        return false;
    const Ground ground = GroundOf(*tile, *poly);
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (int i = 0; i < ground.count; ++i)
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], ground.xz[i][a]);
            hi[a] = std::max(hi[a], ground.xz[i][a]);
        }
    const float center[3] = {(lo[0] + hi[0]) * 0.5f, 0.0f, (lo[1] + hi[1]) * 0.5f};
    const float half[3] = {(hi[0] - lo[0]) * 0.5f + kTouch, kAnyHeight,
                           (hi[1] - lo[1]) * 0.5f + kTouch};
    // Every polygon any filter can pass: one without flags passes none.
    dtQueryFilter any;
    any.setIncludeFlags(0xffff);
    any.setExcludeFlags(0);
    CoverSearch search(ref, ground);
    if (dtStatusFailed(query_.queryPolygons(center, half, &any, &search))) return false;
    return !search.covered();
}

// known is set before the early return, so a connection or a polygon that cannot be fetched is
// examined once and stays neither lone nor flat.
LonePolygons::Facts LonePolygons::FindFacts(dtPolyRef ref) const {
    Facts f;
    f.known = true;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_.getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_GROUND || poly->vertCount < 3)
        return f;
    f.salt = tile->salt;
    f.flags = poly->flags;
    f.climb = tile->header->walkableClimb;
    const float* first = &tile->verts[poly->verts[0] * 3];
    f.lowest = f.highest = first[1];
    f.flat = true;
    // The mean of the vertices lies inside a convex polygon; it tells below which side of each
    // edge is the inner one.
    float cx = 0.0f, cz = 0.0f;
    for (int i = 0; i < poly->vertCount; ++i) {
        const float* v = &tile->verts[poly->verts[i] * 3];
        f.lowest = std::min(f.lowest, v[1]);
        f.highest = std::max(f.highest, v[1]);
        // Compared exactly, without a tolerance, because height is handed out as the surface's
        // height to the bit.
        f.flat = f.flat && v[1] == first[1];
        cx += v[0];
        cz += v[2];
    }
    cx /= static_cast<float>(poly->vertCount);
    cz /= static_cast<float>(poly->vertCount);
    if (tile->detailMeshes) {
        const dtPolyDetail& pd = tile->detailMeshes[static_cast<size_t>(poly - tile->polys)];
        for (int k = 0; k < pd.vertCount; ++k)
            f.flat =
                f.flat &&
                tile->detailVerts[(pd.vertBase + static_cast<unsigned>(k)) * 3 + 1] == first[1];
    } else {
        // Without detail meshes the height is left for the mesh to answer.
        f.flat = false;
    }
    f.height = first[1];
    for (int i = 0, j = poly->vertCount - 1; i < poly->vertCount; j = i++) {
        const float* a = &tile->verts[poly->verts[j] * 3];
        const float* b = &tile->verts[poly->verts[i] * 3];
        float nx = -(b[2] - a[2]);
        float nz = b[0] - a[0];
        const float len = std::sqrt(nx * nx + nz * nz);
        // A point's distance to a vanished edge is its distance to the next one's end.
        if (!(len > 0.0f)) continue;
        nx /= len;
        nz /= len;
        float c = nx * b[0] + nz * b[2];
        // Turns the normal away from the centre, so that c - n.p is positive inside. An edge from
        // (6,0) to (6,4) with the centre at x = 4 first gives normal (-1,0) and c = -6, hence -2;
        // flipped to (1,0) and 6, it puts a point at x = 5.5 half a metre inside.
        if (c - (nx * cx + nz * cz) < 0.0f) {
            nx = -nx;
            nz = -nz;
            c = -c;
        }
        f.nx[f.edges] = nx;
        f.nz[f.edges] = nz;
        f.c[f.edges] = c;
        ++f.edges;
    }
    // Fewer than three usable edges enclose no ground, and the mesh is then not queried.
    f.lone = f.edges >= 3 && FindAlone(ref);
    return f;
}

// Null when the indices are out of range or the salt differs. The salt tells a tile from another
// that used the same slot, so facts found for one are not given out for the other.
const LonePolygons::Facts* LonePolygons::FactsOf(dtPolyRef ref) {
    unsigned int salt = 0, it = 0, ip = 0;
    mesh_.decodePolyId(ref, salt, it, ip);
    if (it >= static_cast<unsigned>(mesh_.getMaxTiles())) return nullptr;
    if (it >= facts_.size()) facts_.resize(it + 1);
    std::vector<Facts>& tile = facts_[it];
    if (ip >= tile.size()) {
        const dtMeshTile* t = mesh_.getTile(static_cast<int>(it));
        if (!t || !t->header || ip >= static_cast<unsigned>(t->header->polyCount)) return nullptr;
        tile.resize(static_cast<size_t>(t->header->polyCount));
    }
    Facts& f = tile[ip];
    if (!f.known) f = FindFacts(ref);
    return f.salt == salt ? &f : nullptr;
}

bool LonePolygons::Alone(dtPolyRef ref) {
    const Facts* f = FactsOf(ref);
    return f && f->lone;
}

// Says nothing about how far above or below the surface the point is. The outputs are written only
// on success, and the negated comparison turns a NaN away.
bool LonePolygons::WellInside(dtPolyRef ref, const float* point, bool* flat, float* height) {
    const Facts* f = ref && dtVisfinite(point) ? FactsOf(ref) : nullptr;
    if (!f || f->edges < 3) return false;
    for (int i = 0; i < f->edges; ++i)
        if (!(f->c[i] - (f->nx[i] * point[0] + f->nz[i] * point[2]) >= kMargin)) return false;
    *flat = f->flat;
    *height = f->height;
    return true;
}

// Cheap tests run first, and mesh_ and query_ are asked only where the kept facts cannot settle
// it. nearest is written only when the answer is true.
bool LonePolygons::NearestIs(dtPolyRef ref, const float* point, const float* halfExtents,
                             const dtQueryFilter& filter, float* nearest) {
    if (!ref || !dtVisfinite(point) || !(halfExtents[0] >= 0.0f) || !(halfExtents[2] >= 0.0f))
        return false;
    const Facts* f = FactsOf(ref);
    if (!f || !f->lone || (f->flags & filter.getIncludeFlags()) == 0 ||
        (f->flags & filter.getExcludeFlags()) != 0)
        return false;
    // The search's box must take the polygon in.
    if (!(point[1] - halfExtents[1] + kHeightSlack <= f->highest) ||
        !(point[1] + halfExtents[1] - kHeightSlack >= f->lowest))
        return false;
    for (int i = 0; i < f->edges; ++i)
        if (!(f->c[i] - (f->nx[i] * point[0] + f->nz[i] * point[2]) >= kMargin)) return false;
    // On a flat polygon the closest point is straight above or below; otherwise the query supplies
    // it and must confirm that the point is over the polygon.
    float closest[3] = {point[0], f->height, point[2]};
    if (!f->flat) {
        bool over = false;
        if (dtStatusFailed(query_.closestPointOnPoly(ref, point, closest, &over)) || !over)
            return false;
    }
    // The search's own measure of a point over a polygon: 0 within climb height.
    const float d = std::fabs(point[1] - closest[1]) - f->climb;
    // With climb 0.9 and the surface at 1.0, a point at 1.5 gives 0.5 - 0.9 = -0.4 and is
    // accepted; at 2.0 it gives 0.1 and goes to the search.
    if (!(d <= 0.0f)) return false;
    dtVcopy(nearest, closest);
    return true;
}

}  // namespace engine::nav_detail
