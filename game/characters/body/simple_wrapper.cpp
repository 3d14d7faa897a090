/*
 * Gives a body model its own materials, so that recolouring one character leaves the others alone,
 * and rebinds its animator after parts change. Init copies the shared materials onto the mesh and
 * sizes the pool of skin copies, which ExtractMat then fills on demand. Init must therefore run
 * before ExtractMat can return anything.
 */
#include "game/characters/body/simple_wrapper.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/render/rendering.h"

namespace tharnvale {

std::shared_ptr<engine::Material> SimpleWrapper::SharedMaterial(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= ShareMats.size()) return nullptr;
    return gameObject().engine().System<engine::Rendering>().SharedMaterial(
        ShareMats[static_cast<size_t>(index)]);
}

void SimpleWrapper::Init() {
    if (!uniqueMaterial) return;
    if (engine::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.get()) {
        for (size_t i = 0; i < mesh->materialCount(); ++i) {
            std::shared_ptr<engine::Material> shared = SharedMaterial(static_cast<int>(i));
            // A mesh slot with no matching name in ShareMats keeps the material it has.
            if (shared) mesh->SetMaterial(i, std::make_shared<engine::Material>(*shared));
        }
    }
    matPool.assign(ShareMats.size(), nullptr);
}

std::shared_ptr<engine::Material> SimpleWrapper::ExtractMat(int index) {
    if (index < 0 || static_cast<size_t>(index) >= matPool.size()) return nullptr;
    std::shared_ptr<engine::Material>& cell = matPool[static_cast<size_t>(index)];
    if (cell) return cell;
    std::shared_ptr<engine::Material> shared = SharedMaterial(index);
    if (!shared) return nullptr;
    cell = std::make_shared<engine::Material>(*shared);
    // Material 0 holds the skin colour, so a piece added after a recolour still matches; without a
    // mesh the copy keeps the shared colour.
    if (engine::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.get();
        mesh && mesh->materialCount() > 0)
        cell->SetMainColor(mesh->GetMaterial(0)->color());
    return cell;
}

// Only the pool's reference goes: a piece still holding the copy keeps it, but SetSkinColor no
// longer reaches it.
void SimpleWrapper::RemoveUnUsed(int index) {
    if (index >= 0 && static_cast<size_t>(index) < matPool.size())
        matPool[static_cast<size_t>(index)].reset();
}

void SimpleWrapper::SetObjectInParent(engine::Transform& parent, engine::Transform& node) {
    node.SetParent(&parent, false);
    node.SetLocalPosition(engine::Vector3::zero());
    node.SetLocalRotation(engine::Quaternion::identity());
    node.SetLocalScale(engine::Vector3::one());
}

void SimpleWrapper::Rebind() {
    // The animator is bound again while the body is disabled, and Enable comes last.
    Disable();
    if (Animator) Animator->Rebind();
    Enable();
}

void SimpleWrapper::VisitFields(engine::FieldVisitor& v) {
    SubjectEntity::VisitFields(v);
    v("Animator", Animator);
    v("skinnedMeshRenderer", skinnedMeshRenderer);
    v("uniqueMaterial", uniqueMaterial);
    v("ShareMats", ShareMats);
    v("wrapperASoruce", wrapperASoruce);
}

ENGINE_COMPONENT(SimpleWrapper);

}  // namespace tharnvale
