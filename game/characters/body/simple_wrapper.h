#pragma once
// Base of every body model the pool hands out: whose it is (OwnerGUID, hits on it are
// reported for that id) and which side (Ally), the animator, the main mesh with its private
// materials, and the body's own sound emitter.
//
// Materials. With `uniqueMaterial` the main mesh gets private copies of `ShareMats` when the
// object is made (Init, once per pooled object, never on reuse), and `matPool` gets one empty
// cell per shared material. ExtractMat fills a cell on first request with a copy of that
// shared material carrying the current skin colour, and hands the same copy out afterwards;
// the body pieces that show bare skin use these. Without `uniqueMaterial` there is no matPool
// and ExtractMat answers null.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/data/pool/subject_entity.h"

namespace tharnvale {

class SimpleWrapper : public SubjectEntity {
public:
    std::string OwnerGUID;
    bool Ally = false;
    engine::Ref<engine::Animator> Animator;
    // On humanoid models the head and face: blend shapes; material 0 skin, lips, eye shadow;
    // material 1 the eyes.
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    bool uniqueMaterial = false;
    // Names of shared materials under assets/materials/, by index.
    std::vector<std::string> ShareMats;
    std::vector<std::shared_ptr<engine::Material>> matPool;
    engine::Ref<engine::AudioSource> wrapperASoruce;

    // Once, when the pool makes the object.
    virtual void Init();

    std::shared_ptr<engine::Material> ExtractMat(int index);
    // Drops the copy at index; the next ExtractMat makes a new one.
    void RemoveUnUsed(int index);
    engine::AudioSource* GetWrapperSource() const { return wrapperASoruce.get(); }
    // Parents node under parent at zero local position and rotation and unit scale.
    static void SetObjectInParent(engine::Transform& parent, engine::Transform& node);
    // After skinned parts are attached: Disable, the animator bound again, Enable.
    void Rebind();

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override { Init(); }

    std::shared_ptr<engine::Material> SharedMaterial(int index) const;
};

}  // namespace tharnvale
