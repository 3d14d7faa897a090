#pragma once
// A skinned mesh stand-in: the mesh's name, its blend-shape weights and the renderer's
// materials and bounds. Weights are kept exactly as set (above 100 too); an index outside
// the mesh's blend shapes is an error that changes nothing.
//
// Scene fields (besides Renderer's): "mesh", "blendShapeCount", "blendShapes" (starting
// weights, at most blendShapeCount of them), "updateWhenOffscreen".

#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
public:
    const std::string& sharedMesh() const { return mesh_; }
    // A new mesh has `blendShapeCount` shapes, all at weight 0.
    void SetSharedMesh(std::string mesh, int blendShapeCount);

    int blendShapeCount() const { return static_cast<int>(weights_.size()); }
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;

    bool updateWhenOffscreen = false;

    void VisitFields(FieldVisitor& visitor) override;

private:
    bool CheckIndex(int index, const char* operation) const;

    std::string mesh_;
    std::vector<float> weights_;
};

}  // namespace engine
