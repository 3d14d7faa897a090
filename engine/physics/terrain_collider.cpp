/*
 * Keeps a validated grid of heights and turns it into a Bullet triangle mesh. SetGrid and
 * VisitFields both pass Validate before they store anything, then call GridChanged, which rebuilds
 * the mesh in unscaled local space and announces the new shape. BuildShape only wraps that mesh
 * with the object's scale, so a change of scale does not cut the triangles again. LocalHeightAt
 * reads the samples directly and must split cells along the same diagonal as the mesh.
 */
#include "engine/physics/terrain_collider.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/value_checks.h"

namespace engine {

namespace physics_detail {
// The mesh shape keeps a pointer to the triangles, so they are declared first and destroyed last.
struct TerrainData {
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};
}  // namespace physics_detail

using namespace physics_detail;

namespace {

constexpr int kMinSamples = 2;

}  // namespace

TerrainCollider::TerrainCollider() {
    SetWalkable(true);
}

TerrainCollider::~TerrainCollider() = default;

std::string TerrainCollider::Validate(int columns, int rows, float cellSize,
                                      const std::vector<float>& heights) {
    if (columns < kMinSamples || rows < kMinSamples)
        return "a grid of " + std::to_string(columns) + " x " + std::to_string(rows) +
               " samples is smaller than 2 x 2";
    // Written as a negated comparison so that NaN is refused too.
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) return "the cell size must be positive";
    // Multiplied as size_t because the product can exceed int: 50000 x 50000 is 2.5 billion. The
    // minimum check above has already kept negative counts from this cast.
    const size_t wanted = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    if (heights.size() != wanted)
        return "has " + std::to_string(heights.size()) + " heights, the grid needs " +
               std::to_string(wanted);
    for (size_t i = 0; i < heights.size(); ++i)
        if (!std::isfinite(heights[i])) return "height " + std::to_string(i) + " is not finite";
    return {};
}

bool TerrainCollider::SetGrid(int columns, int rows, float cellSize, std::vector<float> heights) {
    if (!AcceptValue(*this, "heights", Validate(columns, rows, cellSize, heights))) return false;
    columns_ = columns;
    rows_ = rows;
    cellSize_ = cellSize;
    heights_ = std::move(heights);
    GridChanged();
    return true;
}

std::optional<float> TerrainCollider::LocalHeightAt(float x, float z) const {
    if (heights_.empty()) return std::nullopt;
    const float gx = x / cellSize_;
    const float gz = z / cellSize_;
    if (gx < 0.0f || gz < 0.0f || gx > static_cast<float>(columns_ - 1) ||
        gz > static_cast<float>(rows_ - 1))
        return std::nullopt;
    // On the far edge the cell index steps back by one, so that column c + 1 exists: with 5
    // columns, gx = 4 gives c = 3 and u = 1.
    const int c = std::min(static_cast<int>(gx), columns_ - 2);
    const int r = std::min(static_cast<int>(gz), rows_ - 2);
    const float u = gx - static_cast<float>(c);
    const float v = gz - static_cast<float>(r);
    // The cell's diagonal runs from (c+1, r) to (c, r+1), as the triangles are cut.
    if (u + v <= 1.0f)
        return Height(c, r) + u * (Height(c + 1, r) - Height(c, r)) +
               v * (Height(c, r + 1) - Height(c, r));
    // The other triangle, measured back from its far corner. At u = v = 0.75 that corner weighs
    // 0.5 and the two corners on the diagonal 0.25 each.
    return Height(c + 1, r + 1) + (1.0f - u) * (Height(c, r + 1) - Height(c + 1, r + 1)) +
           (1.0f - v) * (Height(c + 1, r) - Height(c + 1, r + 1));
}

void TerrainCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    int columns = columns_;
    int rows = rows_;
    float cellSize = cellSize_;
    Json heights;
    if (!visitor.reading()) {
        heights = Json::array();
        for (float h : heights_) heights.push_back(h);
    }
    visitor("columns", columns);
    visitor("rows", rows);
    visitor("cellSize", cellSize);
    visitor("heights", heights);
    if (!visitor.reading()) return;
    // Heights that are still null after the visit keep the present samples, which must then fit
    // the columns and rows just read.
    std::vector<float> read = heights_;
    if (!heights.is_null()) {
        // A JSON conversion failure is turned into a FieldError, so it names the field like other
        // bad values.
        try {
            read = heights.get<std::vector<float>>();
        } catch (const Json::exception&) {
            RequireField("heights", "must be a list of numbers");
        }
    }
    // The four values are checked together before any is stored, so a refused grid leaves the old
    // one whole.
    RequireField("heights", Validate(columns, rows, cellSize, read));
    columns_ = columns;
    rows_ = rows;
    cellSize_ = cellSize;
    heights_ = std::move(read);
    GridChanged();
}

// Must run after every change to the grid members, since the mesh is a copy of them. An empty grid
// leaves no mesh but still reports the change.
void TerrainCollider::GridChanged() {
    data_.reset();
    if (!heights_.empty()) {
        data_ = std::make_unique<TerrainData>();
        auto at = [this](int c, int r) {
            return btVector3(static_cast<float>(c) * cellSize_, Height(c, r),
                             static_cast<float>(r) * cellSize_);
        };
        // Corners wound so that cross(b - a, c - a) points up: the floor side.
        for (int r = 0; r + 1 < rows_; ++r) {
            for (int c = 0; c + 1 < columns_; ++c) {
                // The two triangles share the edge from (c + 1, r) to (c, r + 1), the diagonal
                // LocalHeightAt assumes; change both together. A 3 x 3 grid has four cells and
                // gives 8 triangles.
                data_->triangles.addTriangle(at(c, r), at(c, r + 1), at(c + 1, r));
                data_->triangles.addTriangle(at(c + 1, r), at(c, r + 1), at(c + 1, r + 1));
            }
        }
        data_->bvh = std::make_unique<btBvhTriangleMeshShape>(&data_->triangles, true);
    }
    ShapeChanged();
}

void TerrainCollider::BuildShape(ColliderBody& body, const Vector3& scale) const {
    // The scaled shape divides by the scale to bring query boxes into mesh space, so an almost
    // flat axis gets no shape.
    if (std::abs(scale.x) < 1e-6f || std::abs(scale.y) < 1e-6f || std::abs(scale.z) < 1e-6f) return;
    // The wrapper borrows the mesh by raw pointer; data_ keeps ownership and has to outlive it.
    if (data_)
        body.shape = std::make_unique<btScaledBvhTriangleMeshShape>(data_->bvh.get(), ToBt(scale));
}

ENGINE_COMPONENT(TerrainCollider);

}  // namespace engine
