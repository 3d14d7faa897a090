#pragma once
// A humanoid body model: the inverse-kinematics passes (feet on the ground, head looking at
// a target), the face (blend shapes and colours), the bare-hand weapon and footsteps.
//
// The passes run in the animator's inverse-kinematics callback, in `itIK` order, only while
// IKIterationActive (SetIKActive); while it is off the body does not listen to the animator's
// pass at all, so an animator with no other listener skips its pass; `itIK` holds the feet pass and
// then the head pass, each only when its template says `Using`. Footsteps come from the clips'
// "StepR" / "StepL" events: a foot makes a footstep effect (sound "Tile_1" or "Tile_2" at random)
// unless it is still within sqrt(penetration) of where it made its last one, or steps are blocked
// while unseen. Both last positions survive pooling.
//
// Template fields of the passes: "FootIk.Using", "FootIk.rayLayer", "footR", "footL",
// "HeadIk.Using".

#include <string>
#include <vector>

#include "engine/anim/animator_receivers.h"
#include "engine/core/random.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/body/foot_ik.h"
#include "game/characters/body/head_ik_look_target.h"
#include "game/characters/weapons/weapon_object.h"

namespace tharnvale {

class EffectObject;

class HumanoidWrapper : public EntityWrapper, public engine::AnimationEventReceiver {
public:
    // Pool template of the footstep effect; -1 for none.
    int stepVieha = -1;
    engine::Ref<WeaponObject> WeaponByWrapper;
    FootIK FootIk;
    HeadIKLookTarget HeadIk;
    std::vector<IterationIK*> itIK;
    // Read it here; change it through SetIKActive.
    bool IKIterationActive = false;
    float penetration = 0.7f;  // squared units between two footsteps of one foot
    engine::Vector3 penetrationR;
    engine::Vector3 penetrationL;
    bool BlockStepsWhenInvisible = false;

    void Init() override;
    void SetIKActive(bool active);
    // The animator's inverse-kinematics callback.
    void OnAnimatorIK(int layerIndex);

    void SetOwnerGUID(std::string guid) { OwnerGUID = std::move(guid); }
    void SetBlendShape(int index, float value);
    void SetBlendShapes(const std::vector<float>& values);
    // "_Color" of material 0 and of every skin copy already made.
    void SetSkinColor(const engine::Color& color);
    void SetLipColor(const engine::Color& color);        // "_MU" of material 0
    void SetEyeShadowColor(const engine::Color& color);  // "_ES" of material 0
    void SetEyeColor(const engine::Color& color);        // "_BColor" of material 1
    // The head is the main mesh's object.
    void ShowHead(bool show);
    void FullActive(bool active) { gameObject().SetActive(active); }
    void StepR();
    void StepL();
    // The footstep effect made last, for tests and tools; null when none yet.
    EffectObject* lastStep() const;

    void OnAnimationEvent(const std::string& name) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Step(const engine::Ref<engine::SceneObject>& foot, engine::Vector3& last);
    engine::Material* FaceMaterial(size_t index);

    engine::Ref<EffectObject> lastStep_;
    // Which of the two step sounds; seeded from the run's seed, so a run repeats.
    engine::Random stepSound_{0};
};

}  // namespace tharnvale
