#pragma once
// Terrain collider: a walkable height field in the object's local space. The grid has
// `columns` samples along x and `rows` along z, `cellSize` apart, starting at the local
// origin; `heights` holds rows * columns values, row by row (z outer, x inner). Each cell
// becomes two triangles facing up, so the navigation mesh walks on it and the character
// controller stands on it; like a triangle mesh it is a surface, not a solid.
//
// A grid smaller than 2 x 2, a height count that does not match, a cell size that is not
// positive or a height that is not finite is refused with a logged error naming the field,
// and the collider keeps its grid. It is walkable unless a scene says otherwise.

#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

namespace physics_detail {
struct TerrainData;
}

class TerrainCollider : public Collider {
public:
    TerrainCollider();
    ~TerrainCollider() override;

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float cellSize() const { return cellSize_; }
    const std::vector<float>& heights() const { return heights_; }
    // False (and an error) when the grid is refused.
    bool SetGrid(int columns, int rows, float cellSize, std::vector<float> heights);

    // The surface height under a local-space (x, z), interpolated over the cell's triangle;
    // none outside the grid.
    std::optional<float> LocalHeightAt(float x, float z) const;

    void VisitFields(FieldVisitor& visitor) override;

    static std::string Validate(int columns, int rows, float cellSize,
                                const std::vector<float>& heights);

protected:
    void BuildShape(physics_detail::ColliderBody& body, const Vector3& scale) const override;
    Vector3 localCenter() const override { return Vector3::zero(); }

private:
    void GridChanged();
    float Height(int column, int row) const {
        return heights_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                        static_cast<size_t>(column)];
    }

    int columns_ = 0;
    int rows_ = 0;
    float cellSize_ = 1.0f;
    std::vector<float> heights_;
    std::unique_ptr<physics_detail::TerrainData> data_;
};

}  // namespace engine
