#pragma once
// Base of everything drawn: materials, bounds and whether the game camera sees it.
//
// Materials: the slots hold shared materials. Reading material() or materials() gives this
// renderer its own copy of a shared slot first (once), so a change made through them shows
// on this renderer only; sharedMaterial() reads and changes the material everyone using it
// sees. A material handed over with SetMaterial(s) counts as this renderer's own already:
// it is used as it is, never copied, and a change the giver makes to it shows here.
//
// Visibility: Rendering tests the world bounds against the main camera each frame and
// calls OnBecameVisible / OnBecameInvisible on the object's components when it changes.
//
// Scene fields: "materials" (names under assets/materials/), "bounds" ({ "center": [...],
// "size": [...] }, local to the object).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace engine {

class Renderer : public Component {
public:
    ~Renderer() override;

    // Shared slots.
    std::shared_ptr<Material> sharedMaterial() const;
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return slots_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    size_t materialCount() const { return slots_.size(); }

    // This renderer's own copies; an empty slot reads as a new blank material.
    Material& material() { return *GetMaterial(0); }
    std::shared_ptr<Material> GetMaterial(size_t index);
    std::vector<std::shared_ptr<Material>> materials();
    // Slots taken as this renderer's own (see above); null empties a slot.
    void SetMaterial(std::shared_ptr<Material> material) { SetMaterial(0, std::move(material)); }
    void SetMaterial(size_t index, std::shared_ptr<Material> material);
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);

    // Bounds in the object's own space, and the world box around them.
    Bounds localBounds() const { return localBounds_; }
    void SetLocalBounds(const Bounds& bounds) { localBounds_ = bounds; }
    Bounds bounds() const;

    // Seen by the main camera at the last render.
    bool isVisible() const { return visible_; }
    // Tests pin the camera's answer (true or false) or hand it back (nullopt); a disabled
    // renderer or one on an inactive object stays invisible either way.
    void ForceVisibility(std::optional<bool> visible) { forced_ = visible; }
    std::optional<bool> forcedVisibility() const { return forced_; }

    void VisitFields(FieldVisitor& visitor) override;

protected:
    Renderer() = default;
    void Awake() override;
    void OnDestroy() override;

private:
    friend class Rendering;
    void SetVisible(bool visible) { visible_ = visible; }
    void Resize(size_t count);
    // The materials named in the scene fields, taken once: at Awake, or at the first read of
    // this renderer's own copies when that comes earlier.
    void LoadNamedMaterials();

    std::vector<std::shared_ptr<Material>> slots_;
    std::vector<char> own_;  // per slot: this renderer's own copy
    std::vector<std::string> materialNames_;
    Bounds localBounds_{Vector3::zero(), Vector3(0.5f, 0.5f, 0.5f)};
    bool visible_ = false;
    std::optional<bool> forced_;
    bool registered_ = false;
    bool namesLoaded_ = false;
};

}  // namespace engine
