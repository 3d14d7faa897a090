// The appearance setters of the body (the creation screen's calls, also used by a rebuild)
// and what the body passes through to its model.

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "game/characters/body/render_mesh_caller.h"
#include "game/characters/body/skin_component.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {

using engine::Log;

namespace {

// The skin strip is painted at double strength in every channel.
constexpr float kSkinColorGain = 2.0f;

// Copies red, green and blue and leaves the stored alpha, which the Saturate setters own. Stored
// (1, 0, 0, 0.3) given (0, 0, 1, 1) becomes (0, 0, 1, 0.3).
void KeepAlpha(engine::Color& stored, const engine::Color& c) {
    stored.r = c.r;
    stored.g = c.g;
    stored.b = c.b;
}

// Infinity fails here as well as NaN, and one bad channel is enough to fail the whole colour.
bool Finite(const engine::Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// Callers ask this before they write, so a refused colour reaches neither the record nor the
// model. Alpha is tested too, even for the eye, eye-shadow and lip setters that then ignore the
// alpha they were passed.
bool CheckColour(const engine::Color& c, const char* slot) {
    if (Finite(c)) return true;
    Log::Warning(std::string("body: the ") + slot + " colour is not a number; left as it was");
    return false;
}

}  // namespace

void SkinComponent::SetSkinColor(float v) {
    if (!std::isfinite(v)) {
        Log::Warning("body: the skin colour is not a number; left as it was");
        return;
    }
    // The record keeps the plain strip value; the gain is applied only to the colour sent to the
    // model. A channel read as 0.4 goes out as 0.8, and a rebuild starting from the stored value
    // gives 0.8 again rather than doubling twice.
    characterWrapperData->SkinColor = v;
    if (_humanoidWrapper)
        _humanoidWrapper->SetSkinColor(CharacterStaticInfo::GetColorByValue(v) * kSkinColorGain);
}

void SkinComponent::SetEyeColor(const engine::Color& c) {
    if (!CheckColour(c, "eye")) return;
    KeepAlpha(characterWrapperData->EyeColor, c);
    // The model gets the record's colour, not the argument, because only the record holds the
    // right alpha. With no model the change still waits in the record.
    if (_humanoidWrapper) _humanoidWrapper->SetEyeColor(characterWrapperData->EyeColor);
}

void SkinComponent::SetEyeShadowColor(const engine::Color& c) {
    if (!CheckColour(c, "eye-shadow")) return;
    KeepAlpha(characterWrapperData->EyeShadowColor, c);
    if (_humanoidWrapper) _humanoidWrapper->SetEyeShadowColor(characterWrapperData->EyeShadowColor);
}

void SkinComponent::SetLipColor(const engine::Color& c) {
    if (!CheckColour(c, "lip")) return;
    KeepAlpha(characterWrapperData->LipColor, c);
    if (_humanoidWrapper) _humanoidWrapper->SetLipColor(characterWrapperData->LipColor);
}

// The alpha must be in the record before the call: SetEyeColor takes only red, green and blue from
// its argument and sends the stored alpha along. The argument is the record's own field, so the
// copy inside changes nothing.
void SkinComponent::SetEyeColorSaturate(float alpha) {
    characterWrapperData->EyeColor.a = alpha;
    SetEyeColor(characterWrapperData->EyeColor);
}

void SkinComponent::SetEyeShadowColorSaturate(float alpha) {
    characterWrapperData->EyeShadowColor.a = alpha;
    SetEyeShadowColor(characterWrapperData->EyeShadowColor);
}

void SkinComponent::SetLipColorSaturate(float alpha) {
    characterWrapperData->LipColor.a = alpha;
    SetLipColor(characterWrapperData->LipColor);
}

// The old hair goes back first, whatever the new id turns out to be, so a failed lookup leaves the
// body without a hair object. HrID is written only for -1 or once the new object is in place; on
// the early returns it keeps its former value.
void SkinComponent::SetHair(int hairId) {
    Give(currentHr.get());
    currentHr = nullptr;
    if (hairId == -1) {
        characterWrapperData->HrID = -1;  // no hair object at all
        return;
    }
    std::shared_ptr<const MetaHair> meta = pool().GetMetaHair(hairId);
    if (!meta) {
        Log::Error("body: no hair " + std::to_string(hairId) + " for the hair slot");
        return;
    }
    // Asked before the pool is, since without a model there is no parent to hang the hair on and a
    // popped object would be left with no holder.
    if (!_humanoidWrapper) return;
    CharacterHairObject* hair = PopAs<CharacterHairObject>(meta->PrefabID, "hair");
    if (!hair) return;
    currentHr = hair;
    hair->transform().SetParent(&_humanoidWrapper->transform(), true);
    _humanoidWrapper->Rebind();
    // A new hair object knows nothing of the helmet already worn, so the helmet rule is applied
    // again. Without this step, changing hair under a closed helmet could leave it showing.
    if (WearIn(kHelmetSlot))
        CustomMark(kHelmetSlot, WornHelmetHidesHair());
    else
        ShowHair(true);  // nothing on the head decides: the hair shows
    characterWrapperData->HrID = hairId;
    hair->SetColor(characterWrapperData->HrColor);
}

// All four channels are stored, alpha included, unlike the eye and lip colours. The record changes
// even when no hair object exists, and SetHair applies that colour to the next one.
void SkinComponent::SetHrColor(const engine::Color& c) {
    if (!CheckColour(c, "hair")) return;
    characterWrapperData->HrColor = c;
    if (currentHr) currentHr->SetColor(c);
}

void SkinComponent::SetFirstSpecial(int id) {
    SetSpecial(id, true);
}

void SkinComponent::SetSecondSpecial(int id) {
    SetSpecial(id, false);
}

// Shared body of both head-object setters; `first` picks the field, the record id, the colour and
// the name used in the log. Unlike SetHair, it records the id before the lookup, so an unknown id
// or a missing model still leaves the new id in the record.
void SkinComponent::SetSpecial(int id, bool first) {
    engine::Ref<CharacterSpecialObject>& field =
        first ? firstSpecialHeadElement : secondSpecialHeadElement;
    Give(field.get());
    // Cleared together with the return, so the early exits below cannot leave a field pointing at
    // an object the pool already has.
    field = nullptr;
    (first ? characterWrapperData->FirstSpecial_ID : characterWrapperData->SecondSpecial_ID) = id;
    if (id == -1) return;
    const char* slot = first ? "first head object" : "second head object";
    std::shared_ptr<const MetaSpecialObject> meta = pool().GetMetaSpecialObject(id);
    if (!meta) {
        Log::Error("body: no head object " + std::to_string(id) + " for the " + slot);
        return;
    }
    if (!_humanoidWrapper) return;
    CharacterSpecialObject* object = PopAs<CharacterSpecialObject>(meta->PrefabID, slot);
    if (!object) return;
    field = object;
    // Coloured and parented before Enable, so the object does not appear in its former colour or
    // place.
    object->SetColor(first ? characterWrapperData->FirstSpecialColor
                           : characterWrapperData->SecondSpecialColor);
    object->transform().SetParent(&_humanoidWrapper->transform(), true);
    object->Enable();
    _humanoidWrapper->Rebind();
}

void SkinComponent::SetFirstSpecialColor(const engine::Color& c) {
    SetSpecialColor(c, true);
}

void SkinComponent::SetSecondSpecialColor(const engine::Color& c) {
    SetSpecialColor(c, false);
}

void SkinComponent::SetSpecialColor(const engine::Color& c, bool first) {
    CharacterSpecialObject* object =
        first ? firstSpecialHeadElement.get() : secondSpecialHeadElement.get();
    // An absent or inactive object ends the call before the record is touched, so the stored
    // colour stays as it was.
    if (!object || !object->gameObject().activeSelf()) return;
    if (!CheckColour(c, first ? "first head object" : "second head object")) return;
    (first ? characterWrapperData->FirstSpecialColor : characterWrapperData->SecondSpecialColor) =
        c;
    object->SetColor(c);
}

// The list grows to fit the index, and the gap is filled with zeros: with 3 shapes stored, index 5
// resizes to 6 and leaves entries 3 and 4 at 0.
void SkinComponent::SetBlendShape(int index, float value) {
    if (index < 0) {
        Log::Warning("body: no face shape " + std::to_string(index));
        return;
    }
    std::vector<float>& shapes = characterWrapperData->BlendShapes;
    if (static_cast<size_t>(index) >= shapes.size()) shapes.resize(static_cast<size_t>(index) + 1);
    shapes[static_cast<size_t>(index)] = value;
    if (_humanoidWrapper) _humanoidWrapper->SetBlendShape(index, value);
}

// Reads the record, not the model. A negative index or one past the end gives 0, the same value a
// gap filled by SetBlendShape holds.
float SkinComponent::GetBlendShapeValue(int index) const {
    const std::vector<float>& shapes = characterWrapperData->BlendShapes;
    return index >= 0 && static_cast<size_t>(index) < shapes.size()
               ? shapes[static_cast<size_t>(index)]
               : 0.0f;
}

// --- side, death and the model ---

void SkinComponent::DisableLockCollider(bool ally) {
    engine::Collider* lock = LockCollider();
    if (!lock) return;
    lock->gameObject().SetActive(!ally);
    lock->SetEnabled(!ally);
}

// The side is written to the model, not to the record. Without a model the call is dropped and
// Ally() answers false.
void SkinComponent::SetSide(bool ally) {
    if (_humanoidWrapper) _humanoidWrapper->Ally = ally;
}

bool SkinComponent::Ally() const {
    return _humanoidWrapper && _humanoidWrapper->Ally;
}

// Hands over the handler DeadTrigger holds at this moment, so the owner has to set it, and a model
// has to be present, before this call.
void SkinComponent::SetDeathCollision() {
    if (_humanoidWrapper) _humanoidWrapper->ForceDeadAction = DeadTrigger;
}

void SkinComponent::SetOnCharWrapperOwnerGUID(const std::string& guid) {
    if (_humanoidWrapper) _humanoidWrapper->SetOwnerGUID(guid);
}

void SkinComponent::FullActive(bool active) {
    if (_humanoidWrapper) _humanoidWrapper->FullActive(active);
}

void SkinComponent::ActiveIK(bool active) {
    if (_humanoidWrapper) _humanoidWrapper->SetIKActive(active);
}

void SkinComponent::LookTarget(engine::Transform* target) {
    if (_humanoidWrapper) _humanoidWrapper->HeadIk.SetTarget(target);
}

void SkinComponent::SetOnRightHand(engine::Transform& node) {
    if (_humanoidWrapper) _humanoidWrapper->SetOnRightHand(node);
}

void SkinComponent::SetOnLeftHand(engine::Transform& node) {
    if (_humanoidWrapper) _humanoidWrapper->SetOnLeftHand(node);
}

void SkinComponent::SetRadiusAgr(float r) {
    if (_humanoidWrapper) _humanoidWrapper->SetRadiusAgr(r);
}

void SkinComponent::SetActiveAgrColliderPawn(bool active) {
    if (_humanoidWrapper) _humanoidWrapper->EnableAgrCollider(active);
}

void SkinComponent::MarkNpcBody() {
    if (_humanoidWrapper) _humanoidWrapper->SetNpcBody(true);
}

// Replaces the callback the model held before; there is one at a time. Without a model the
// callback is discarded, not kept for a later one.
void SkinComponent::SubscribePawn(engine::Action<const std::string&, bool> callback) {
    if (_humanoidWrapper) _humanoidWrapper->triggerBySelfCol = std::move(callback);
}

engine::Collider* SkinComponent::LockCollider() const {
    return _humanoidWrapper ? _humanoidWrapper->LockCollider.get() : nullptr;
}

engine::Transform* SkinComponent::GetTransformWrapper() const {
    return _humanoidWrapper ? &_humanoidWrapper->transform() : nullptr;
}

std::string SkinComponent::GetWrapperGUID() const {
    return _humanoidWrapper ? _humanoidWrapper->OwnerGUID : std::string();
}

engine::Animator* SkinComponent::GetAnimator() const {
    return _humanoidWrapper ? _humanoidWrapper->Animator.get() : nullptr;
}

// Points into the model itself, so the pointer must be fetched again after the body is changed or
// released.
FootIK* SkinComponent::FootIk() const {
    return _humanoidWrapper ? &_humanoidWrapper->FootIk : nullptr;
}

engine::AudioSource* SkinComponent::GetHandSource() const {
    return _humanoidWrapper ? _humanoidWrapper->GetHandSource() : nullptr;
}

engine::CharacterController* SkinComponent::GetCharacterController() const {
    return _humanoidWrapper ? _humanoidWrapper->CharacterController.get() : nullptr;
}

WeaponObject* SkinComponent::GetCashedWeaponFromWrapper() const {
    return _humanoidWrapper ? _humanoidWrapper->WeaponByWrapper.get() : nullptr;
}

// Returns a fresh copy of the list on each call, which stays usable after the body changes;
// WrapperHitCollisions avoids that copy but its pointer is tied to the current model.
std::vector<engine::Ref<engine::Collider>> SkinComponent::GetWrapperHitCollisions() const {
    return _humanoidWrapper ? _humanoidWrapper->HitCollisions
                            : std::vector<engine::Ref<engine::Collider>>();
}

const std::vector<engine::Ref<engine::Collider>>* SkinComponent::WrapperHitCollisions() const {
    return _humanoidWrapper ? &_humanoidWrapper->HitCollisions : nullptr;
}

engine::AudioSource* SkinComponent::GetWrapperSource() const {
    return _humanoidWrapper ? _humanoidWrapper->GetWrapperSource() : nullptr;
}

std::string SkinComponent::GetDeathAudioKey() const {
    return _humanoidWrapper ? _humanoidWrapper->AudioDeathClip : std::string();
}

RenderMeshCaller* SkinComponent::GetRenderCaller() const {
    return _humanoidWrapper ? _humanoidWrapper->RenderMeshCaller.get() : nullptr;
}

// -1 is the answer when there is no model to ask; the index is passed on unchecked.
int SkinComponent::GetWrapperBloodDamage(int index) const {
    return _humanoidWrapper ? _humanoidWrapper->BloodDamage(index) : -1;
}

}  // namespace tharnvale
