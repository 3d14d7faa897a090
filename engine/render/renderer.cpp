/*
 * Manages a renderer's material slots, its world bounds and its registration with Rendering. Scene
 * data supplies only material names; LoadNamedMaterials turns them into shared materials at Awake
 * or at an earlier GetMaterial. The own_ marks record, slot by slot, whether the material belongs
 * to this renderer, and GetMaterial copies a slot only while its mark is 0.
 */
#include "engine/render/renderer.h"

#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/render/bounds_json.h"
#include "engine/render/rendering.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::Resize(size_t count) {
    // Grows only, and keeps own_ as long as slots_, which the indexing elsewhere relies on.
    if (slots_.size() < count) {
        slots_.resize(count);
        own_.resize(count, 0);
    }
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return slots_.empty() ? nullptr : slots_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    Resize(1);
    slots_[0] = std::move(material);
    own_[0] = 0;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots_ = std::move(materials);
    own_.assign(slots_.size(), 0);
}

void Renderer::LoadNamedMaterials() {
    if (namesLoaded_) return;
    namesLoaded_ = true;
    // Slots already filled by code win over the names in the scene data.
    if (!slots_.empty() || materialNames_.empty()) return;
    Rendering& rendering = gameObject().engine().System<Rendering>();
    std::vector<std::shared_ptr<Material>> loaded;
    for (const std::string& name : materialNames_)
        loaded.push_back(name.empty() ? nullptr : rendering.SharedMaterial(name));
    SetSharedMaterials(std::move(loaded));
}

std::shared_ptr<Material> Renderer::GetMaterial(size_t index) {
    // A component above this one in its template may read it before this one wakes.
    LoadNamedMaterials();
    // Must come after LoadNamedMaterials, which skips the names once any slot exists.
    Resize(index + 1);
    if (!own_[index]) {
        // Copies the shared material as it is now: "Stone" becomes "Stone (Instance)" and an empty
        // slot "Default (Instance)". Later changes to the shared one don't reach the copy.
        slots_[index] = slots_[index] ? std::make_shared<Material>(*slots_[index])
                                      : std::make_shared<Material>("Default");
        // Copies keep their source's name with a mark, so logs tell them apart.
        slots_[index]->SetName(slots_[index]->name() + " (Instance)");
        own_[index] = 1;
    }
    return slots_[index];
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    LoadNamedMaterials();
    for (size_t i = 0; i < slots_.size(); ++i) GetMaterial(i);
    return slots_;
}

void Renderer::SetMaterial(size_t index, std::shared_ptr<Material> material) {
    Resize(index + 1);
    // Tested before the move below, which leaves material null.
    own_[index] = material ? 1 : 0;
    slots_[index] = std::move(material);
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots_ = std::move(materials);
    own_.assign(slots_.size(), 0);
    for (size_t i = 0; i < slots_.size(); ++i) own_[i] = slots_[i] ? 1 : 0;
}

Bounds Renderer::bounds() const {
    const Matrix4x4 m = transform().localToWorldMatrix();
    const Vector3 c = localBounds_.center, e = localBounds_.extents;
    // Starts as a point inside the final box; starting at the origin would stretch the box to
    // include it.
    Bounds world{m.MultiplyPoint3x4(c), Vector3::zero()};
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign on x, y and z: i = 5 gives +x, -y, +z.
        const Vector3 corner(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
                             c.z + ((i & 4) ? e.z : -e.z));
        world.Encapsulate(m.MultiplyPoint3x4(corner));
    }
    return world;
}

void Renderer::VisitFields(FieldVisitor& v) {
    // When writing, names are rebuilt from the slots, an empty slot as "", which loads back as
    // null.
    if (!v.reading()) {
        materialNames_.clear();
        for (const auto& m : slots_) materialNames_.push_back(m ? m->name() : std::string());
    }
    v("materials", materialNames_);
    v("bounds", localBounds_);
}

void Renderer::Awake() {
    Rendering& rendering = gameObject().engine().System<Rendering>();
    rendering.Register(*this);
    registered_ = true;
    LoadNamedMaterials();
}

void Renderer::OnDestroy() {
    // A renderer that never woke was never registered.
    if (!registered_) return;
    registered_ = false;
    if (auto* rendering = gameObject().engine().FindSystem<Rendering>())
        rendering->Unregister(*this);
}

}  // namespace engine
