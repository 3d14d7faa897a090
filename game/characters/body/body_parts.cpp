/*
 * Runs the pooled parts a body wears: it gives them their materials, recolours them and switches
 * them on and off. A worn item builds its own material copies in Awake, and SetEnchantValue later
 * writes to the renderer's materials in place. Hair and head objects follow the same pattern with
 * one material, while a bare-body segment is handed a material from outside and lets go of it when
 * disabled.
 */
#include "game/characters/body/body_parts.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/render/rendering.h"

namespace tharnvale {

namespace {

// The property ids are looked up once at start-up, so enchanting a part needs no search by name.
const int kRimColor = engine::Shader::PropertyToID("_RimColor");
const int kRimWidth = engine::Shader::PropertyToID("_RimWidth");

}  // namespace

void SkinWearObject::Awake() {
    engine::Renderer* renderer = SkinRenderer.get();
    // With no names listed, the renderer keeps the materials it already has.
    if (!renderer || mats.empty()) return;
    auto& rendering = gameObject().engine().System<engine::Rendering>();
    std::vector<std::shared_ptr<engine::Material>> copies;
    copies.reserve(mats.size());
    for (const std::string& name : mats) {
        std::shared_ptr<engine::Material> shared = rendering.SharedMaterial(name);
        // A name with no shared material still gets a new one, so the slots stay in step with mats
        // and the leading channels keep their meaning.
        copies.push_back(shared ? std::make_shared<engine::Material>(*shared)
                                : std::make_shared<engine::Material>(name));
    }
    renderer->SetMaterials(std::move(copies));
}

void SkinWearObject::SetEnchantValue(int state, const engine::Color& color) {
    engine::Renderer* renderer = SkinRenderer.get();
    if (!renderer) return;
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // number. With countChannels 3 and 2 materials, 2 are changed.
    const size_t channels =
        std::min(renderer->materialCount(), static_cast<size_t>(std::max(countChannels, 0)));
    for (size_t i = 0; i < channels; ++i) {
        engine::Material& m = *renderer->GetMaterial(i);
        if (state == 0) {
            m.SetFloat(kRimWidth, kUnenchantedRimWidth);
        } else {
            m.SetFloat(kRimWidth, wantedEnchantMatRimWith);
            m.SetColor(kRimColor, color);
        }
    }
}

void SkinWearObject::Disable() {
    gameObject().SetActive(false);
}

void SkinWearObject::Enable() {
    // The scale is set before activation, so the part does not become active at its old size. A
    // wanted scale of one leaves the present scale as it is.
    if (wantedScale != engine::Vector3::one()) transform().SetLocalScale(wantedScale);
    gameObject().SetActive(true);
}

void SkinWearObject::VisitFields(engine::FieldVisitor& v) {
    SubjectEntity::VisitFields(v);
    v("slotIndex", slotIndex);
    v("countChannels", countChannels);
    v("mats", mats);
    v("wantedEnchantMatRimWith", wantedEnchantMatRimWith);
    v("WantedSegmentsOfBody", WantedSegmentsOfBody);
    v("ShadowingSegmentsfBody", ShadowingSegmentsfBody);
    v("SkinRenderer", SkinRenderer);
    v("AddCustomMark", AddCustomMark);
    v("CustomMark", CustomMark);
    v("eulerAngleCustomObject", eulerAngleCustomObject);
    v("positionCustomObject", positionCustomObject);
    v("OnHandeulerAngleCustomObject", OnHandeulerAngleCustomObject);
    v("OnHandpositionCustomObject", OnHandpositionCustomObject);
    v("SoundKeyIndex", SoundKeyIndex);
    v("ShieldSoundKey", ShieldSoundKey);
    v("wantedScale", wantedScale);
}

void CharacterSpecialObject::Awake() {
    // Reading the material makes the renderer's private copy now, once per pooled object.
    if (meshRenderer && meshRenderer->materialCount() > 0) meshRenderer->GetMaterial(0);
}

void CharacterSpecialObject::SetColor(const engine::Color& color) {
    if (meshRenderer) meshRenderer->GetMaterial(0)->SetMainColor(color);
}

void CharacterSpecialObject::VisitFields(engine::FieldVisitor& v) {
    SubjectEntity::VisitFields(v);
    v("meshRenderer", meshRenderer);
}

void SegmentBody::SetMaterial(std::shared_ptr<engine::Material> material) {
    if (skinnedMeshRenderer) skinnedMeshRenderer->SetMaterial(std::move(material));
}

void SegmentBody::Disable() {
    // Clearing the material first means that a part waiting in the pool does not keep the last
    // wearer's material on its renderer.
    if (skinnedMeshRenderer) skinnedMeshRenderer->SetMaterial(nullptr);
    gameObject().SetActive(false);
}

void SegmentBody::VisitFields(engine::FieldVisitor& v) {
    SubjectEntity::VisitFields(v);
    v("BodyMatShareIndex", BodyMatShareIndex);
    v("skinnedMeshRenderer", skinnedMeshRenderer);
}

ENGINE_COMPONENT(SkinWearObject);
ENGINE_COMPONENT(CharacterSpecialObject);
// This type adds no members, so it runs the Awake, SetColor and VisitFields of
// CharacterSpecialObject.
ENGINE_COMPONENT(CharacterHairObject);
ENGINE_COMPONENT(SegmentBody);

}  // namespace tharnvale
