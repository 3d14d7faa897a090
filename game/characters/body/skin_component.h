#pragma once
// The visible body of one character, assembled from pooled parts: a body model chosen by
// gender (or by template for creatures), up to six worn items, the bare-body segments they
// leave showing, a hair object, two head objects and the held weapon. It applies and keeps
// the appearance record (colours, hair, head objects, face shapes) and writes every change
// back into it.
//
// Parts. Every part comes from the pool and goes back to it exactly once: when it is
// replaced, taken off or the body is released, and its field is cleared in the same step.
// Release order: first head object, second head object, hair, weapon, the worn items, the
// segment pieces, the segment list, and last the model (children leave before their parent).
//
// Rebuild order (ReSetWrapperData): release everything; take the gender's model; skin, eye,
// eye-shadow and lip colours (stored alphas kept); hair then its colour; each head object
// with its colour when its id is not -1; every face shape; the segment pass; the gender's
// default wear for slots 0..5 (ids 0 and -1 mean none); enable the model.
//
// The helmet rule, on slot 2 while it holds an item: shown with AddCustomMark hides hair and
// head; shown with CustomMark hides the hair only; anything else shows both.
//
// Bad input never throws and never stops a build halfway: an unknown template, hair,
// head-object or item id, or a template of the wrong kind, is logged once naming the id and
// the slot and that part is left out. Hair id -1 means no hair object. An item id without a
// definition leaves the weapon as it was.
//
// Main thread only. The component is a plain object owned by its character.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/characters/body/body_parts.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/model/character_wrapper_data.h"

namespace tharnvale {

class EntityObjectsSystem;

inline constexpr int kWearSlotCount = 6;
inline constexpr int kHelmetSlot = 2;
inline constexpr int kShieldSlot = 5;

class SkinComponent {
public:
    // Holds the male model as a placeholder (not enabled) and a default record.
    SkinComponent();
    // Builds the body of the record (ReSetWrapperData).
    explicit SkinComponent(std::shared_ptr<CharacterWrapperData> record);
    ~SkinComponent();
    SkinComponent(const SkinComponent&) = delete;
    SkinComponent& operator=(const SkinComponent&) = delete;

    // --- body choice and release ---
    // The record is shared, not copied: the setters below write into the caller's record.
    void ReSetWrapperData(std::shared_ptr<CharacterWrapperData> record);
    // Releases everything and takes a model by template (creatures, scene characters); the
    // record is not touched.
    void SetWrapper(int poolId);
    // The record on the current model, without default wear or segments.
    void SetWrapperInfoOnly(std::shared_ptr<CharacterWrapperData> record);
    void ReturnUnusedPool();
    void ReturnInThePool() { ReturnUnusedPool(); }

    // --- wear ---
    // Null for an item id without a definition; a shield uses its first template for both
    // genders, other items the gender's.
    SkinWearObject* EquipWear(std::uint32_t itemId);
    SkinWearObject* SetWear(int poolId);
    // Takes the slot's item off and puts the gender's default for that slot on.
    void UnEquipWear(int slot);
    void SetWearState(int slot, int enchantState);
    void EnableHelmet(bool show);
    // A worn shield on the left-hand anchor, or on the back.
    void ArmShield(bool canArm);

    // --- appearance ---
    void SetSkinColor(float v);
    void SetEyeColor(const engine::Color& c);
    void SetEyeShadowColor(const engine::Color& c);
    void SetLipColor(const engine::Color& c);
    void SetEyeColorSaturate(float alpha);
    void SetEyeShadowColorSaturate(float alpha);
    void SetLipColorSaturate(float alpha);
    void SetHair(int hairId);
    void SetHrColor(const engine::Color& c);
    void SetFirstSpecial(int id);
    void SetSecondSpecial(int id);
    void SetFirstSpecialColor(const engine::Color& c);
    void SetSecondSpecialColor(const engine::Color& c);
    void SetBlendShape(int index, float value);

    int GetGender() const { return gender; }
    float GetSkinColor() const { return characterWrapperData->SkinColor; }
    engine::Color GetHairColor() const { return characterWrapperData->HrColor; }
    engine::Color GetEyeColor() const { return characterWrapperData->EyeColor; }
    engine::Color GetShadowEyeColor() const { return characterWrapperData->EyeShadowColor; }
    engine::Color GetLipColor() const { return characterWrapperData->LipColor; }
    engine::Color GetFirstSpecialColor() const { return characterWrapperData->FirstSpecialColor; }
    engine::Color GetSecondSpecialColor() const { return characterWrapperData->SecondSpecialColor; }
    int GetFirstSpecialId() const { return characterWrapperData->FirstSpecial_ID; }
    int GetSecondSpecialId() const { return characterWrapperData->SecondSpecial_ID; }
    const std::vector<float>& GetBlendShapes() const { return characterWrapperData->BlendShapes; }
    float GetBlendShapeValue(int index) const;
    std::string SerializeCharacterWrapper() const { return characterWrapperData->SerializeData(); }
    const std::shared_ptr<CharacterWrapperData>& record() const { return characterWrapperData; }

    // --- weapon and animation ---
    WeaponObject* SetWeapon(std::uint32_t itemId);
    void UnEquipWeapon();
    // The move set of a weapon family (weapon type / 10), or a controller by name.
    void ChangeAnimationRuntimeController(int index);
    void ChangeAnimationRuntimeController(const std::string& controller);

    // --- side, death and the model ---
    void DisableLockCollider(bool ally);
    void SetSide(bool ally);
    bool Ally() const;
    void SetDeathCollision();
    void SetOnCharWrapperOwnerGUID(const std::string& guid);
    void FullActive(bool active);
    void ActiveIK(bool active);
    void LookTarget(engine::Transform* target);
    void SetOnRightHand(engine::Transform& node);
    void SetOnLeftHand(engine::Transform& node);
    void SetRadiusAgr(float r);
    void SetActiveAgrColliderPawn(bool active);
    // The body serves an NPC: its capsule goes where the aggro volumes, which only act on
    // players, do not see it. Until the body goes back to the pool.
    void MarkNpcBody();
    void SubscribePawn(engine::Action<const std::string&, bool> callback);

    engine::Collider* LockCollider() const;
    engine::Transform* GetTransformWrapper() const;
    std::string GetWrapperGUID() const;
    engine::Animator* GetAnimator() const;
    FootIK* FootIk() const;
    engine::AudioSource* GetHandSource() const;
    engine::CharacterController* GetCharacterController() const;
    WeaponObject* GetCashedWeaponFromWrapper() const;
    std::vector<engine::Ref<engine::Collider>> GetWrapperHitCollisions() const;
    // The same list where it lies, for copying into a list that keeps its storage; null
    // without a wrapper.
    const std::vector<engine::Ref<engine::Collider>>* WrapperHitCollisions() const;
    engine::AudioSource* GetWrapperSource() const;
    std::string GetDeathAudioKey() const;
    RenderMeshCaller* GetRenderCaller() const;
    int GetWrapperBloodDamage(int index) const;
    bool WrapperNullOrEmpty() const { return !_humanoidWrapper; }

    // --- state, read by the character and by tests ---
    HumanoidWrapper* wrapper() const { return _humanoidWrapper.get(); }
    SkinWearObject* WearIn(int slot) const;
    CharacterHairObject* hair() const { return currentHr.get(); }
    CharacterSpecialObject* firstSpecial() const { return firstSpecialHeadElement.get(); }
    CharacterSpecialObject* secondSpecial() const { return secondSpecialHeadElement.get(); }
    const std::vector<engine::Ref<SegmentBody>>& Segments() const { return segments; }
    const std::vector<int>& ShownSegmentIndexes() const { return dynamicIndxSb; }

    // Set by the owner to its forced-death handler.
    engine::Action<> DeadTrigger;
    // Seen by a camera now; set by the visibility logic.
    bool Renderable = true;
    engine::Ref<WeaponObject> CashedWeapon;

private:
    // The pooled object of template `poolId` as T; logs naming `slot` and gives a part of
    // the wrong kind back.
    template <class T>
    T* PopAs(int poolId, const std::string& slot);
    void Give(SubjectEntity* part);
    // The body model of template `poolId`, on the bodies' layer whoever had it before.
    HumanoidWrapper* TakeBody(int poolId);
    EntityObjectsSystem& pool() const;
    SubjectEntity* PopFromPool(int poolId);

    void ApplyRecordLook();
    void SetSpecial(int id, bool first);
    void SetSpecialColor(const engine::Color& c, bool first);
    void ShowHair(bool show);
    void ShowHead(bool show);
    void CustomMark(int slot, bool enable);
    bool WornHelmetHidesHair() const;
    void CollectInfoSegments();
    void ApplyBodySegments();
    void CollectAndApplySegments() {
        CollectInfoSegments();
        ApplyBodySegments();
    }
    void PutDefaultWear(int slot);
    int DefaultWearId(int slot) const;
    engine::Transform* WearParent() const;

    engine::Ref<HumanoidWrapper> _humanoidWrapper;
    std::shared_ptr<CharacterWrapperData> characterWrapperData;
    engine::Ref<CharacterHairObject> currentHr;
    engine::Ref<CharacterSpecialObject> firstSpecialHeadElement;
    int gender = 0;
    engine::Ref<CharacterSpecialObject> secondSpecialHeadElement;
    std::array<engine::Ref<SkinWearObject>, kWearSlotCount> wearObjects;
    std::vector<engine::Ref<SegmentBody>> segments;
    std::vector<int> dynamicIndxSb;
};

template <class T>
T* SkinComponent::PopAs(int poolId, const std::string& slot) {
    SubjectEntity* popped = PopFromPool(poolId);
    if (!popped) {
        engine::Log::Error("body: no template " + std::to_string(poolId) + " for the " + slot);
        return nullptr;
    }
    T* part = dynamic_cast<T*>(popped);
    if (!part) {
        engine::Log::Error("body: template " + std::to_string(poolId) + " for the " + slot +
                           " is of the wrong kind");
        Give(popped);
    }
    return part;
}

}  // namespace tharnvale
