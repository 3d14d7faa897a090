/*
 * Cuts the level into a grid of square tiles in x and z, runs the Recast pipeline on each, and
 * packs the results as Detour tile data. BuildNavMeshBlob checks that the level fits the limits of
 * Recast and of Detour's references, then asks one TileBuilder for each tile in turn. The builder
 * holds the shared configuration, the footprint of each triangle and scratch buffers that are
 * reused from tile to tile. A tile without floor is a success with no data, while a failure on one
 * tile fails the whole level.
 */
#include "engine/nav/recast_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/core/log.h"
#include "engine/nav/nav_types.h"

namespace engine {
namespace {

// Makes the library's free function part of the pointer type, so each early return in Build
// releases what was allocated up to then.
template <class T, void (*Free)(T*)>
struct RecastDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr =
    std::unique_ptr<rcHeightfield, RecastDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield,
                                   RecastDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RecastDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RecastDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr =
    std::unique_ptr<rcPolyMeshDetail, RecastDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Recast reports its own failures through the context; they go to our log.
class RecastLog : public rcContext {
public:
    RecastLog() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // A negative length is raised to 0, since as a size_t it would become a huge one.
        if (category == RC_LOG_ERROR)
            Log::Error("Recast: " + std::string(msg, static_cast<size_t>(std::max(len, 0))));
    }
};

// Detour tells polygons apart by tile and polygon bits inside a 32-bit reference, of which
// it keeps 10 for the salt.
constexpr int kRefBits = 22;
// With 14 tile bits, 8 of the 22 are left, so even the largest grid allows 256 polygons per tile.
constexpr int kMaxTileBits = 14;

// Smallest number of bits that can number `count` things: 1 gives 0, 5 gives 3 and 8 gives 3.
int BitsFor(int count) {
    int bits = 0;
    while ((1 << bits) < count) ++bits;
    return bits;
}

// Footprint of a triangle seen from above. Height is left out because a tile spans the full height
// of the level.
struct TriangleBounds {
    float minX, minZ, maxX, maxZ;
};

class TileBuilder {
public:
    TileBuilder(const NavGeometry& geometry, const NavBuildSettings& s, const float* bmin,
                const float* bmax)
        : geometry_(geometry) {
        cfg_.cs = s.cellSize;
        cfg_.ch = s.cellHeight;
        cfg_.walkableSlopeAngle = s.agentMaxSlope;
        // Sizes in cells are rounded to the cautious side: height and radius up, climb down. With
        // cellHeight 0.2, a height of 1.9 is 9.5 cells and becomes 10, while a climb of 0.5 is 2.5
        // cells and becomes 2.
        cfg_.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
        cfg_.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
        cfg_.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
        // Twelve world units expressed in cells, for instance 24 at a cellSize of 0.5.
        cfg_.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
        cfg_.maxSimplificationError = 1.3f;
        // World area to cell count: an area of 2 at cellSize 0.5 is 2 / 0.25 = 8 cells. The merge
        // limit below is a plain cell count and does not follow cellSize.
        cfg_.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
        cfg_.mergeRegionArea = 20 * 20;
        cfg_.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        cfg_.tileSize = s.tileSize;
        // Each tile is built with a margin of its neighbours' geometry, so that erosion and
        // regions at its edge see what lies beyond. With tileSize 64 and a radius of 2 cells, the
        // border is 5 and the grid 64 + 2 * 5 = 74 cells wide.
        cfg_.borderSize = cfg_.walkableRadius + 3;
        cfg_.width = cfg_.tileSize + cfg_.borderSize * 2;
        cfg_.height = cfg_.width;
        cfg_.detailSampleDist = s.cellSize * 6.0f;
        cfg_.detailSampleMaxError = s.cellHeight;
        std::copy(bmin, bmin + 3, cfg_.bmin);
        std::copy(bmax, bmax + 3, cfg_.bmax);
        agentHeight_ = s.agentHeight;
        agentRadius_ = s.agentRadius;
        agentClimb_ = s.agentMaxClimb;

        const auto& c = geometry.coordinates();
        const auto& t = geometry.triangles();
        bounds_.reserve(static_cast<size_t>(geometry.triangleCount()));
        // Entry i of bounds_ belongs to triangle i; Build relies on that to find its indices and
        // walkable flag.
        for (size_t i = 0; i < t.size(); i += 3) {
            TriangleBounds b{c[t[i] * 3], c[t[i] * 3 + 2], c[t[i] * 3], c[t[i] * 3 + 2]};
            for (size_t k = 1; k < 3; ++k) {
                b.minX = std::min(b.minX, c[t[i + k] * 3]);
                b.maxX = std::max(b.maxX, c[t[i + k] * 3]);
                b.minZ = std::min(b.minZ, c[t[i + k] * 3 + 2]);
                b.maxZ = std::max(b.maxZ, c[t[i + k] * 3 + 2]);
            }
            bounds_.push_back(b);
        }
    }

    float tileWorldSize() const { return static_cast<float>(cfg_.tileSize) * cfg_.cs; }

    // False on a Recast failure; true with empty data for a tile without floor.
    bool Build(int tx, int ty, std::vector<unsigned char>& out) {
        // Cleared before anything can return, so a failed or floorless tile never shows an earlier
        // tile's data.
        out.clear();
        rcConfig cfg = cfg_;
        const float size = tileWorldSize();
        const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
        // Offsets start from the level's corner in cfg_, and y keeps the level's full range. With
        // tiles of 32 units and a border of 2.5, tile 1 runs from 29.5 to 66.5 past the corner,
        // which is 74 cells of 0.5.
        cfg.bmin[0] = cfg_.bmin[0] + static_cast<float>(tx) * size - border;
        cfg.bmin[2] = cfg_.bmin[2] + static_cast<float>(ty) * size - border;
        cfg.bmax[0] = cfg_.bmin[0] + static_cast<float>(tx + 1) * size + border;
        cfg.bmax[2] = cfg_.bmin[2] + static_cast<float>(ty + 1) * size + border;

        tris_.clear();
        areas_.clear();
        walkableOf_.clear();
        const auto& t = geometry_.triangles();
        for (size_t i = 0; i < bounds_.size(); ++i) {
            const TriangleBounds& b = bounds_[i];
            // Triangles that only touch the box are kept, and one that crosses several tiles goes
            // into each of them.
            if (b.maxX < cfg.bmin[0] || b.minX > cfg.bmax[0] || b.maxZ < cfg.bmin[2] ||
                b.minZ > cfg.bmax[2])
                continue;
            // The copied indices still refer to the full vertex array, which is why all vertices
            // are passed to Recast below.
            tris_.insert(tris_.end(), {t[i * 3], t[i * 3 + 1], t[i * 3 + 2]});
            walkableOf_.push_back(geometry_.walkable()[i]);
        }
        const int ntris = static_cast<int>(tris_.size() / 3);
        if (ntris == 0) return true;
        // Everything starts unwalkable because rcMarkWalkableTriangles writes only the triangles
        // whose slope is gentle enough.
        areas_.assign(static_cast<size_t>(ntris), RC_NULL_AREA);
        const float* verts = geometry_.coordinates().data();
        const int nverts = geometry_.vertexCount();
        rcMarkWalkableTriangles(&ctx_, cfg.walkableSlopeAngle, verts, nverts, tris_.data(), ntris,
                                areas_.data());
        // Geometry marked not walkable is still rasterized: it gives no floor but blocks the space
        // it fills.
        for (int i = 0; i < ntris; ++i)
            if (!walkableOf_[static_cast<size_t>(i)]) areas_[static_cast<size_t>(i)] = RC_NULL_AREA;
        walkableOf_.clear();

        HeightfieldPtr solid(rcAllocHeightfield());
        if (!solid || !rcCreateHeightfield(&ctx_, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                           cfg.cs, cfg.ch))
            return false;
        if (!rcRasterizeTriangles(&ctx_, verts, nverts, tris_.data(), areas_.data(), ntris, *solid,
                                  cfg.walkableClimb))
            return false;
        // The first filter can turn spans walkable, such as low kerbs, and the next two take
        // walkability away. They come last so that ledges and missing headroom have the final
        // word.
        rcFilterLowHangingWalkableObstacles(&ctx_, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx_, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx_, cfg.walkableHeight, *solid);

        CompactPtr chf(rcAllocCompactHeightfield());
        if (!chf ||
            !rcBuildCompactHeightfield(&ctx_, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
            return false;
        // The compact field holds what the later steps need, so the larger one is freed early to
        // lower the peak memory.
        solid.reset();
        if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx_, cfg.walkableRadius, *chf))
            return false;
        if (!rcBuildDistanceField(&ctx_, *chf)) return false;
        // Passing the border size marks the margin as border regions, which yield no contours and
        // so no polygons outside the tile.
        if (!rcBuildRegions(&ctx_, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
            return false;

        ContoursPtr contours(rcAllocContourSet());
        if (!contours ||
            !rcBuildContours(&ctx_, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
            return false;
        if (contours->nconts == 0) return true;
        PolyMeshPtr mesh(rcAllocPolyMesh());
        if (!mesh || !rcBuildPolyMesh(&ctx_, *contours, cfg.maxVertsPerPoly, *mesh)) return false;
        DetailPtr detail(rcAllocPolyMeshDetail());
        if (!detail || !rcBuildPolyMeshDetail(&ctx_, *mesh, *chf, cfg.detailSampleDist,
                                              cfg.detailSampleMaxError, *detail))
            return false;
        if (mesh->npolys == 0) return true;
        // Polygon vertex indices are 16 bits wide with 0xffff reserved for unused slots, and
        // Detour refuses such a tile. Checking here gives a message that says what to change.
        if (mesh->nverts >= 0xffff) {
            Log::Error("Navigation tile " + std::to_string(tx) + "," + std::to_string(ty) +
                       " has too many vertices; use a smaller tileSize");
            return false;
        }

        // Recast's walkable area becomes our area 0; its flag bit is what area masks select.
        for (int i = 0; i < mesh->npolys; ++i) {
            if (mesh->areas[i] == RC_WALKABLE_AREA) {
                mesh->areas[i] = 0;
                mesh->flags[i] = 1u << kWalkableNavArea;
            } else {
                // Without a flag bit, no include mask can match the polygon.
                mesh->flags[i] = 0;
            }
        }
        // Only recorded here; BuildNavMeshBlob compares the largest tile with the limit once all
        // are built.
        mostPolygons_ = std::max(mostPolygons_, mesh->npolys);
        dtNavMeshCreateParams params{};
        params.verts = mesh->verts;
        params.vertCount = mesh->nverts;
        params.polys = mesh->polys;
        params.polyAreas = mesh->areas;
        params.polyFlags = mesh->flags;
        params.polyCount = mesh->npolys;
        params.nvp = mesh->nvp;
        params.detailMeshes = detail->meshes;
        params.detailVerts = detail->verts;
        params.detailVertsCount = detail->nverts;
        params.detailTris = detail->tris;
        params.detailTriCount = detail->ntris;
        params.tileX = tx;
        params.tileY = ty;
        params.tileLayer = 0;
        // Unlike cfg's bounds, these no longer include the border, so they are the tile's true
        // place in the grid.
        std::copy(mesh->bmin, mesh->bmin + 3, params.bmin);
        std::copy(mesh->bmax, mesh->bmax + 3, params.bmax);
        // Detour takes the agent's sizes in world units, not the cell counts used above.
        params.walkableHeight = agentHeight_;
        params.walkableRadius = agentRadius_;
        params.walkableClimb = agentClimb_;
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int dataSize = 0;
        if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
            Log::Error("Navigation tile " + std::to_string(tx) + "," + std::to_string(ty) +
                       " could not be packed for Detour");
            return false;
        }
        // Detour allocated the block, so it is copied into our vector and returned through dtFree.
        out.assign(data, data + dataSize);
        dtFree(data);
        return true;
    }

    int mostPolygons() const { return mostPolygons_; }

private:
    // Held by reference: the geometry must outlive the builder and stay unchanged, or bounds_ no
    // longer fits it.
    const NavGeometry& geometry_;
    rcConfig cfg_{};
    float agentHeight_ = 0;
    float agentRadius_ = 0;
    float agentClimb_ = 0;
    RecastLog ctx_;
    std::vector<TriangleBounds> bounds_;
    std::vector<int> tris_;
    std::vector<unsigned char> areas_;
    std::vector<unsigned char> walkableOf_;
    int mostPolygons_ = 0;
};

}  // namespace

std::optional<NavMeshBlob> BuildNavMeshBlob(const NavGeometry& geometry,
                                            const NavBuildSettings& settings, std::string* error) {
    auto fail = [&](std::string text) -> std::optional<NavMeshBlob> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    if (std::string problem = settings.Problem(); !problem.empty()) return fail(problem);
    NavMeshBlob blob;
    // Returned before the bounds are taken, as rcCalcBounds reads the first vertex without
    // checking that there is one.
    if (geometry.empty()) return blob;

    float bmin[3];
    float bmax[3];
    rcCalcBounds(geometry.coordinates().data(), geometry.vertexCount(), bmin, bmax);
    // Span heights are stored in a few bits, so the level's height in cells has to fit them.
    if ((bmax[1] - bmin[1]) / settings.cellHeight > static_cast<float>(RC_SPAN_MAX_HEIGHT))
        return fail("the level is too tall for cellHeight " + std::to_string(settings.cellHeight));
    int gridW = 0;
    int gridH = 0;
    rcCalcGridSize(bmin, bmax, settings.cellSize, &gridW, &gridH);
    // Rounded up so that a partly filled last tile counts: 130 cells at tileSize 64 make 3 tiles.
    // A level with no extent along an axis still gets one.
    const int tilesX = std::max(1, (gridW + settings.tileSize - 1) / settings.tileSize);
    const int tilesZ = std::max(1, (gridH + settings.tileSize - 1) / settings.tileSize);
    // Multiplied in 64 bits, since the product of two large grid sides could overflow an int
    // before the check.
    const long long tileCount = static_cast<long long>(tilesX) * tilesZ;
    if (tileCount > (1LL << kMaxTileBits))
        return fail("the level needs " + std::to_string(tileCount) +
                    " tiles, more than a mesh can hold; raise tileSize or cellSize");
    const int tileBits = BitsFor(static_cast<int>(tileCount));

    TileBuilder builder(geometry, settings, bmin, bmax);
    std::copy(bmin, bmin + 3, blob.origin);
    blob.tileWidth = builder.tileWorldSize();
    blob.tileHeight = builder.tileWorldSize();
    // Tiles and polygons share the 22 bits: 3 by 2 tiles need 3 bits, so there is room for 8 tiles
    // of 524288 polygons each.
    blob.maxTiles = 1 << tileBits;
    blob.maxPolys = 1 << (kRefBits - tileBits);
    for (int ty = 0; ty < tilesZ; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            NavMeshTileData tile{tx, ty, {}};
            if (!builder.Build(tx, ty, tile.data))
                return fail("Recast failed on tile " + std::to_string(tx) + "," +
                            std::to_string(ty));
            if (!tile.data.empty()) blob.tiles.push_back(std::move(tile));
        }
    }
    if (builder.mostPolygons() > blob.maxPolys)
        return fail("a tile has " + std::to_string(builder.mostPolygons()) +
                    " polygons, more than the " + std::to_string(blob.maxPolys) +
                    " a tile of this level can hold; lower tileSize");
    return blob;
}

}  // namespace engine
