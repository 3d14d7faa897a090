#pragma once
// The pooled parts a body is dressed with besides the model: worn items, hair, head objects
// (beard, circlet, eye patch) and bare-body segments. Each part's template fixes everything
// about it; the body only reads these fields. Materials are made private to each pooled
// object once, when the pool makes it, so colouring or enchanting one never shows on another.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/data/pool/subject_entity.h"

namespace tharnvale {

// An item worn in one of the six wear slots (WearType order; 5 the shield).
class SkinWearObject : public SubjectEntity {
public:
    static constexpr float kUnenchantedRimWidth = 15.0f;

    // The slot the template puts the item in, not the item record's.
    int slotIndex = -1;
    // How many leading materials carry the enchant rim.
    int countChannels = 0;
    // Names under assets/materials/; the renderer gets a private copy of each.
    std::vector<std::string> mats;
    float wantedEnchantMatRimWith = 0;
    // Bare-body segments this item leaves showing, and those it covers.
    std::vector<int> WantedSegmentsOfBody;
    std::vector<int> ShadowingSegmentsfBody;
    engine::Ref<engine::Renderer> SkinRenderer;
    // Helmets: also hide the head / hide the hair while shown.
    bool AddCustomMark = false;
    bool CustomMark = false;
    // A shield on the back (under the spine) and on the arm (under the left hand).
    engine::Vector3 eulerAngleCustomObject;
    engine::Vector3 positionCustomObject;
    engine::Vector3 OnHandeulerAngleCustomObject;
    engine::Vector3 OnHandpositionCustomObject;
    // Body armour: the wearer's hit effect. Shield: a sound key the wearer takes.
    int SoundKeyIndex = 0;
    std::string ShieldSoundKey;
    engine::Vector3 wantedScale = engine::Vector3::one();

    // State 0: rim width 15, colour left alone; else the item's rim width and `color`.
    void SetEnchantValue(int state, const engine::Color& color);

    void Disable() override;
    void Enable() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
};

// Hair and head objects: a mesh with a private material whose "_Color" the body sets.
class CharacterSpecialObject : public SubjectEntity {
public:
    engine::Ref<engine::SkinnedMeshRenderer> meshRenderer;
    void SetColor(const engine::Color& color);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
};

class CharacterHairObject : public CharacterSpecialObject {};

// A piece of bare body shown where worn items leave skin visible.
class SegmentBody : public SubjectEntity {
public:
    // Which of the body model's shared materials it takes (the skin copy).
    int BodyMatShareIndex = 0;
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;

    void SetMaterial(std::shared_ptr<engine::Material> material);
    // Clears the material, then deactivates.
    void Disable() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
