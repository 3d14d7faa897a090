/*
 * Keeps a mesh name with one weight per blend shape and exposes both as scene fields. Access by
 * index goes through CheckIndex, which logs an error for a bad index; a bad write then does
 * nothing and a bad read gives 0.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

ENGINE_COMPONENT(SkinnedMeshRenderer);

void SkinnedMeshRenderer::SetSharedMesh(std::string mesh, int blendShapeCount) {
    mesh_ = std::move(mesh);
    // Changing the mesh sets the weights back to 0; a negative count gives none.
    weights_.assign(static_cast<size_t>(blendShapeCount > 0 ? blendShapeCount : 0), 0.0f);
}

bool SkinnedMeshRenderer::CheckIndex(int index, const char* operation) const {
    if (index >= 0 && index < blendShapeCount()) return true;
    Log::Error("SkinnedMeshRenderer on '" + gameObject().name() + "': " + operation +
               ": blend shape " + std::to_string(index) + " outside 0.." +
               std::to_string(blendShapeCount() - 1) + " of mesh '" + mesh_ + "'");
    return false;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (CheckIndex(index, "SetBlendShapeWeight")) weights_[static_cast<size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return CheckIndex(index, "GetBlendShapeWeight") ? weights_[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    int count = blendShapeCount();
    // A copy, so weights_ stays as it was if a check below throws.
    std::vector<float> weights = weights_;
    v("mesh", mesh_);
    v("blendShapeCount", count);
    v("blendShapes", weights);
    v("updateWhenOffscreen", updateWhenOffscreen);
    if (!v.reading()) return;
    // Comes before the cast to size_t, which would turn -1 into a huge count.
    if (count < 0) throw FieldError("field 'blendShapeCount': must not be negative");
    if (weights.size() > static_cast<size_t>(count))
        throw FieldError("field 'blendShapes': " + std::to_string(weights.size()) +
                         " weights for " + std::to_string(count) + " blend shapes");
    // Weights left out are 0: a count of 3 with [50] gives [50, 0, 0].
    weights.resize(static_cast<size_t>(count), 0.0f);
    weights_ = std::move(weights);
}

}  // namespace engine
