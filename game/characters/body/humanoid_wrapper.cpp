/*
 * Runs the parts of a humanoid body that react to its animator: the inverse-kinematics passes and
 * the footsteps, plus the colours and shapes of the face. Init builds the pass list from the
 * template's switches, and the animator's callback then walks that list. Clip events arrive by
 * name and lead to Step, which spawns an effect when the foot has moved far enough. Setters for
 * the face do nothing when the mesh or material is absent.
 */
#include "game/characters/body/humanoid_wrapper.h"

#include <cstdint>
#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/random.h"
#include "game/characters/effects/effect_object.h"

namespace tharnvale {

namespace {
constexpr const char* kStepRight = "StepR";
constexpr const char* kStepLeft = "StepL";
constexpr int kStepSoundVariants = 2;
constexpr std::uint64_t kStepSoundSalt = 0x5f3e9a1d27c4b861ull;
}  // namespace

void HumanoidWrapper::Init() {
    SimpleWrapper::Init();
    KeepBodyPartsApart();
    stepSound_.Seed(gameObject().engine().options().seed ^ kStepSoundSalt);
    itIK.clear();
    if (FootIk.Using) itIK.push_back(&FootIk);
    if (HeadIk.Using) itIK.push_back(&HeadIk);
    if (Animator) {
        // Passes get their animator before SetIKActive can subscribe the callback, since Execute
        // depends on it.
        for (IterationIK* pass : itIK) pass->Init(*Animator);
        SetIKActive(IKIterationActive);
        Animator->Rebind();
    }
}

void HumanoidWrapper::SetIKActive(bool active) {
    // The flag is stored even without an animator. Subscribe and Unsubscribe get a binding of the
    // same object and method, which is how the listener is found again.
    IKIterationActive = active;
    if (!Animator) return;
    const auto pass = engine::Action<int>::Bind(this, &HumanoidWrapper::OnAnimatorIK);
    if (active)
        Animator->onAnimatorIK.Subscribe(pass);
    else
        Animator->onAnimatorIK.Unsubscribe(pass);
}

void HumanoidWrapper::OnAnimatorIK(int layerIndex) {
    if (!IKIterationActive) return;
    for (IterationIK* pass : itIK) pass->Execute(layerIndex);
}

void HumanoidWrapper::SetBlendShape(int index, float value) {
    if (skinnedMeshRenderer) skinnedMeshRenderer->SetBlendShapeWeight(index, value);
}

void HumanoidWrapper::SetBlendShapes(const std::vector<float>& values) {
    for (size_t i = 0; i < values.size(); ++i) SetBlendShape(static_cast<int>(i), values[i]);
}

engine::Material* HumanoidWrapper::FaceMaterial(size_t index) {
    engine::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.get();
    // A mesh with one material has no index 1, so SetEyeColor gets null here and changes nothing.
    if (!mesh || mesh->materialCount() <= index) return nullptr;
    return mesh->GetMaterial(index).get();
}

void HumanoidWrapper::SetSkinColor(const engine::Color& color) {
    if (engine::Material* m = FaceMaterial(0)) m->SetMainColor(color);
    // Copies already handed out took their colour when they were made, so they must be recoloured
    // here; empty cells pick it up later in ExtractMat.
    for (const auto& copy : matPool)
        if (copy) copy->SetMainColor(color);
}

void HumanoidWrapper::SetLipColor(const engine::Color& color) {
    if (engine::Material* m = FaceMaterial(0)) m->SetColor("_MU", color);
}

void HumanoidWrapper::SetEyeShadowColor(const engine::Color& color) {
    if (engine::Material* m = FaceMaterial(0)) m->SetColor("_ES", color);
}

void HumanoidWrapper::SetEyeColor(const engine::Color& color) {
    if (engine::Material* m = FaceMaterial(1)) m->SetColor("_BColor", color);
}

void HumanoidWrapper::ShowHead(bool show) {
    if (skinnedMeshRenderer) skinnedMeshRenderer->gameObject().SetActive(show);
}

void HumanoidWrapper::StepR() {
    Step(FootIk.footR, penetrationR);
}

void HumanoidWrapper::StepL() {
    Step(FootIk.footL, penetrationL);
}

void HumanoidWrapper::Step(const engine::Ref<engine::SceneObject>& foot, engine::Vector3& last) {
    if (!foot) return;
    const engine::Vector3 at = foot->transform().position();
    // The distance is compared squared: with 0.7, a foot 0.8 units away (0.64) stays silent and
    // one 0.9 away (0.81) steps.
    if ((last - at).sqrMagnitude() < penetration || BlockStepsWhenInvisible) return;
    // The upper bound is exclusive, hence the + 1: Range(1, 3) yields 1 or 2.
    const std::string key = "Tile_" + std::to_string(stepSound_.Range(1, kStepSoundVariants + 1));
    if (EffectObject* effect =
            EffectObject::Spawn(stepVieha, at, engine::Quaternion::identity(), &key))
        lastStep_ = effect;
    // The position is recorded even when no effect was spawned, so the next step is still measured
    // from here.
    last = at;
}

EffectObject* HumanoidWrapper::lastStep() const {
    return lastStep_.get();
}

void HumanoidWrapper::OnAnimationEvent(const std::string& name) {
    if (name == kStepRight)
        StepR();
    else if (name == kStepLeft)
        StepL();
}

void HumanoidWrapper::VisitFields(engine::FieldVisitor& v) {
    EntityWrapper::VisitFields(v);
    v("stepVieha", stepVieha);
    v("WeaponByWrapper", WeaponByWrapper);
    v("FootIk.Using", FootIk.Using);
    v("FootIk.rayLayer", FootIk.rayLayer);
    v("footR", FootIk.footR);
    v("footL", FootIk.footL);
    v("HeadIk.Using", HeadIk.Using);
    v("penetration", penetration);
    v("BlockStepsWhenInvisible", BlockStepsWhenInvisible);
}

ENGINE_COMPONENT(HumanoidWrapper);

}  // namespace tharnvale
