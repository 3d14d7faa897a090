/*
 * Builds a Detour mesh from prepared tiles and answers nearest-point, path and ray queries on it.
 * A query sets the member filter from its area mask, snaps its points to polygons through Nearest,
 * and passes those polygons on to Detour. Nearest keeps earlier answers in a fixed table, so
 * repeated questions skip the search. The filter, that table and the polygon and corner buffers
 * are shared by all calls on one object, so calls must not overlap, and a later query overwrites
 * what an earlier one left there.
 */
#include "engine/nav/detour_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourStatus.h>

namespace engine::nav_detail {

std::unique_ptr<DetourMesh> DetourMesh::Create(const NavMeshBlob& blob,
                                               const NavBuildSettings& settings,
                                               std::string* error) {
    // Returning null also destroys `self`, which frees the half-built mesh and query; `error` may
    // be null when the caller wants no text.
    auto fail = [&](std::string text) -> std::unique_ptr<DetourMesh> {
        if (error) *error = std::move(text);
        return nullptr;
    };
    std::unique_ptr<DetourMesh> self(new DetourMesh());
    self->mesh_.reset(dtAllocNavMesh());
    self->query_.reset(dtAllocNavMeshQuery());
    if (!self->mesh_ || !self->query_) return fail("out of memory");

    dtNavMeshParams params{};
    std::copy(blob.origin, blob.origin + 3, params.orig);
    params.tileWidth = blob.tileWidth;
    params.tileHeight = blob.tileHeight;
    params.maxTiles = blob.maxTiles;
    params.maxPolys = blob.maxPolys;
    // Written as !(x > 0) so that a NaN tile size is refused along with zero and negative ones.
    if (!(blob.tileWidth > 0.0f) || !(blob.tileHeight > 0.0f) || blob.maxTiles < 1 ||
        blob.maxPolys < 1 || dtStatusFailed(self->mesh_->init(&params)))
        return fail("the tile layout is invalid");
    for (const NavMeshTileData& tile : blob.tiles) {
        // Detour keeps pointers into the tile, so it gets its own copy and frees it itself.
        auto* data =
            static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.data.size()), DT_ALLOC_PERM));
        if (!data) return fail("out of memory");
        std::memcpy(data, tile.data.data(), tile.data.size());
        // The mesh takes over the buffer only when addTile succeeds; a refused tile still belongs
        // to this function and is freed below.
        if (dtStatusFailed(self->mesh_->addTile(data, static_cast<int>(tile.data.size()),
                                                DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return fail("tile " + std::to_string(tile.x) + "," + std::to_string(tile.y) +
                        " is not valid Detour data");
        }
    }
    if (dtStatusFailed(self->query_->init(self->mesh_.get(), kSearchNodes)))
        return fail("the query could not be set up");
    self->lone_ = std::make_unique<LonePolygons>(*self->mesh_, *self->query_);
    const dtNavMesh& nav = *self->mesh_;
    for (int i = 0; i < nav.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = nav.getTile(i); tile && tile->header)
            self->polygonCount_ += tile->header->polyCount;
    // These are half extents, so the box is twice as wide as the numbers say. A radius of 0.8
    // gives 1.6 to each side, while 0.3 would give 0.6 and is raised to 1.
    const float across = std::max(1.0f, settings.agentRadius * 2.0f);
    self->projection_ = {across, std::max(1.0f, settings.agentHeight), across};
    return self;
}

const dtQueryFilter& DetourMesh::Filter(int areaMask) {
    // Detour polygon flags are 16 bits wide, so higher mask bits are dropped and a mask of -1
    // becomes 0xffff. The returned reference is to the member, so the next call changes the flags
    // behind it.
    filter_.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter_.setExcludeFlags(0);
    return filter_;
}

dtPolyRef DetourMesh::SearchNearest(const float* center, const float* extents,
                                    const dtQueryFilter& filter, Vector3& onMesh, dtPolyRef hint) {
    dtPolyRef ref = 0;
    float nearest[3];
    // A hint is used only once it is confirmed as the nearest polygon; otherwise the full box
    // search decides.
    if (hint && lone_->NearestIs(hint, center, extents, filter, nearest)) {
        onMesh = ToVector(nearest);
        return hint;
    }
    // The search also succeeds when the box holds no polygon, leaving `ref` at 0, so both are
    // tested. `onMesh` is untouched then.
    if (dtStatusFailed(query_->findNearestPoly(center, extents, &filter, &ref, nearest)) || !ref)
        return 0;
    onMesh = ToVector(nearest);
    return ref;
}

dtPolyRef DetourMesh::Nearest(const Vector3& point, const Vector3& halfExtents,
                              const dtQueryFilter& filter, Vector3& onMesh, dtPolyRef hint) {
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    // Only this mesh's own filter is known to pass polygons by its flags alone.
    if (&filter != &filter_) return SearchNearest(center, extents, filter, onMesh, hint);
    // The key is the exact bits of the point and box, so only identical questions share an answer
    // and 0 and -0 count as different.
    std::array<uint32_t, 6> key;
    std::memcpy(key.data(), center, sizeof center);
    std::memcpy(key.data() + 3, extents, sizeof extents);
    uint64_t hash = 1469598103934665603ULL;
    for (const uint32_t word : key) hash = (hash ^ word) * 1099511628211ULL;
    // Multiplying carries bits only upwards, so the high ones are folded down before the low ones
    // choose the slot. The mask needs kNearestAnswers to be a power of two. Questions landing on
    // the same slot replace each other, since the whole key is compared.
    NearestAnswer& kept = nearest_[(hash ^ (hash >> 29)) & (kNearestAnswers - 1)];
    const unsigned short include = filter.getIncludeFlags();
    const unsigned short exclude = filter.getExcludeFlags();
    if (!kept.used || kept.key != key || kept.include != include || kept.exclude != exclude) {
        kept.key = key;
        kept.include = include;
        kept.exclude = exclude;
        // A miss is kept too, as ref 0, with an `onMesh` that means nothing; hence the test before
        // copying it out.
        kept.ref = SearchNearest(center, extents, filter, kept.onMesh, hint);
        kept.used = true;
    }
    if (kept.ref) onMesh = kept.onMesh;
    return kept.ref;
}

bool DetourMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance,
                                int areaMask) {
    hit = NavMeshHit{};
    if (!(maxDistance >= 0.0f) || !IsFinite(source)) return false;
    // The cap keeps the search box finite when maxDistance is infinite.
    const float reach = std::min(maxDistance, 1e6f);
    Vector3 onMesh;
    const dtPolyRef ref = Nearest(source, {reach, reach, reach}, Filter(areaMask), onMesh);
    if (!ref) return false;
    const float distance = Vector3::Distance(source, onMesh);
    // The box reaches further at its corners than maxDistance: with 2, a point 1.5 away on both x
    // and z is inside the box but about 2.12 away.
    if (distance > maxDistance) return false;
    unsigned char area = 0;
    mesh_->getPolyArea(ref, &area);
    hit.position = onMesh;
    hit.normal = Vector3::up();
    hit.distance = distance;
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

bool DetourMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask,
                               NavMeshPath& path) {
    path.ClearCorners();
    const dtQueryFilter& filter = Filter(areaMask);
    Vector3 start;
    Vector3 end;
    const dtPolyRef startRef = Nearest(source, projection_, filter, start);
    const dtPolyRef endRef = startRef ? Nearest(target, projection_, filter, end) : 0;
    if (!endRef) return false;
    int count = 0;
    const float from[3] = {start.x, start.y, start.z};
    float to[3] = {end.x, end.y, end.z};
    const dtStatus found = query_->findPath(startRef, endRef, from, to, &filter, polys_.data(),
                                            &count, kMaxPathPolygons);
    if (dtStatusFailed(found) || count == 0) return false;
    bool partial =
        dtStatusDetail(found, DT_PARTIAL_RESULT) || dtStatusDetail(found, DT_OUT_OF_NODES);
    // This also catches a path cut short by the polygon buffer, which sets neither flag above. The
    // end is pulled onto the last polygon reached, so the corners stop there instead of heading
    // for the unreached target.
    if (polys_[static_cast<size_t>(count - 1)] != endRef) {
        partial = true;
        query_->closestPointOnPoly(polys_[static_cast<size_t>(count - 1)], to, to, nullptr);
    }
    int cornerCount = 0;
    const dtStatus straight =
        query_->findStraightPath(from, to, polys_.data(), count, corners_.data(), nullptr, nullptr,
                                 &cornerCount, kMaxCorners);
    if (dtStatusFailed(straight) || cornerCount == 0) return false;
    if (dtStatusDetail(straight, DT_BUFFER_TOO_SMALL)) partial = true;
    path.corners.resize(static_cast<size_t>(cornerCount));
    // Corners lie flat, three floats each, so corner 2 starts at index 6.
    for (int i = 0; i < cornerCount; ++i)
        path.corners[static_cast<size_t>(i)] = ToVector(&corners_[static_cast<size_t>(i) * 3]);
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

// Returns true when the ray is blocked, which includes a source with no mesh near it. Distances
// run from the snapped start, not from `source`.
bool DetourMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit,
                         int areaMask) {
    hit = NavMeshHit{};
    const dtQueryFilter& filter = Filter(areaMask);
    Vector3 start;
    const dtPolyRef startRef = Nearest(source, projection_, filter, start);
    if (!startRef) {
        hit.position = source;
        hit.hit = true;
        return true;
    }
    const float from[3] = {start.x, start.y, start.z};
    const float to[3] = {target.x, target.y, target.z};
    float t = 0.0f;
    float normal[3] = {0, 0, 0};
    int count = 0;
    if (dtStatusFailed(query_->raycast(startRef, from, to, &filter, &t, normal, polys_.data(),
                                       &count, kMaxPathPolygons)))
        return false;
    unsigned char area = 0;
    if (count > 0) mesh_->getPolyArea(polys_[static_cast<size_t>(count - 1)], &area);
    hit.mask = 1 << area;
    // Detour sets t to the largest float when the ray meets no wall, and otherwise to the fraction
    // of the way covered.
    if (t > 1.0f) {  // reached the target without crossing an edge of the mesh
        hit.position = target;
        hit.distance = Vector3::Distance(start, target);
        return false;
    }
    Vector3 at = Vector3::LerpUnclamped(start, target, t);
    // The ray is traced in the xz plane, so the interpolated height may miss the surface; the last
    // polygon crossed supplies the real one, and the interpolated height stays if that lookup
    // fails. The distance is measured after this correction.
    float height = at.y;
    if (count > 0) {
        const float p[3] = {at.x, at.y, at.z};
        if (dtStatusSucceed(
                query_->getPolyHeight(polys_[static_cast<size_t>(count - 1)], p, &height)))
            at.y = height;
    }
    hit.position = at;
    hit.normal = ToVector(normal);
    hit.distance = Vector3::Distance(start, at);
    hit.hit = true;
    return true;
}

}  // namespace engine::nav_detail
