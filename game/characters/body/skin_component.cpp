/*
 * Assembles one character from pooled parts and hands them back: a body model, hair, special head
 * parts, worn items, bare-skin segments and a weapon. The gender taken from the appearance record
 * picks the body template, the default wear and the variants of items and segments. Each change of
 * wear swaps the item in its slot, then works out again which skin segments are needed, and a
 * helmet also decides whether hair and head show. After a release, wear is refused until another
 * body is taken.
 */
#include "game/characters/body/skin_component.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "game/characters/animation/animator_vocabulary.h"
#include "game/data/index_vocabulary.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

using engine::Log;

namespace {

// Valid genders run from 0 to Female, so this count is also the upper limit for checking and
// clamping a record's value.
constexpr int kGenderCount = Gender::Female + 1;

std::string Slot(const char* what, int index) {
    return std::string(what) + " " + std::to_string(index);
}

int BodyTemplateId(int gender) {
    // The answer is -1 when the view data is absent or has no entry for the gender; PopFromPool
    // turns a negative id into null.
    const auto& view = GameData::Current().CharacterViewData;
    if (!view || gender < 0 || static_cast<size_t>(gender) >= view->Characters.size()) return -1;
    return view->Characters[static_cast<size_t>(gender)];
}

bool Active(const SubjectEntity* part) {
    return part && part->gameObject().activeSelf();
}

}  // namespace

// --- construction and release ---

SkinComponent::SkinComponent()
    : characterWrapperData(std::make_shared<CharacterWrapperData>()),
      segments(CharacterStaticInfo::BodySegments.size()) {
    // Only the body is taken here; the record's look and the default wear are applied by
    // ReSetWrapperData.
    _humanoidWrapper = TakeBody(BodyTemplateId(Gender::Male));
}

SkinComponent::SkinComponent(std::shared_ptr<CharacterWrapperData> record)
    : segments(CharacterStaticInfo::BodySegments.size()) {
    // All part fields are still empty on this first call, so the release inside it returns
    // nothing.
    ReSetWrapperData(std::move(record));
}

SkinComponent::~SkinComponent() {
    // An owner that forgot to release still hands its parts back while the world lives.
    if (_humanoidWrapper) ReturnUnusedPool();
}

EntityObjectsSystem& SkinComponent::pool() const {
    return Singleton<EntityObjectsSystem>::Current();
}

SubjectEntity* SkinComponent::PopFromPool(int poolId) {
    return poolId >= 0 ? pool().Pop(poolId) : nullptr;
}

HumanoidWrapper* SkinComponent::TakeBody(int poolId) {
    HumanoidWrapper* body = PopAs<HumanoidWrapper>(poolId, "body model");
    // Bodies are reused, so the NPC setting is written on every take instead of relying on what
    // the last user left.
    if (body) body->SetNpcBody(false);
    return body;
}

void SkinComponent::Give(SubjectEntity* part) {
    // Null is accepted so that callers can pass a cell's content without testing it first.
    if (part) pool().ReturnToPool(part);
}

void SkinComponent::ReturnUnusedPool() {
    // Each field is cleared as its part goes, so a second release returns nothing.
    Give(firstSpecialHeadElement.get());
    firstSpecialHeadElement = nullptr;
    Give(secondSpecialHeadElement.get());
    secondSpecialHeadElement = nullptr;
    Give(currentHr.get());
    currentHr = nullptr;
    UnEquipWeapon();
    for (engine::Ref<SkinWearObject>& worn : wearObjects) {
        Give(worn.get());
        worn = nullptr;
    }
    for (engine::Ref<SegmentBody>& piece : segments) {
        Give(piece.get());
        piece = nullptr;
    }
    // The wanted list belongs to the wear just returned; left in place, it would bring those
    // segments back on the next body.
    dynamicIndxSb.clear();
    // The body goes last because wear, segments and weapon can be parented to it or to its bones.
    Give(_humanoidWrapper.get());
    _humanoidWrapper = nullptr;
}

void SkinComponent::ReSetWrapperData(std::shared_ptr<CharacterWrapperData> record) {
    if (!record) {
        Log::Warning("body: no appearance record; the default look is used");
        record = std::make_shared<CharacterWrapperData>();
    }
    characterWrapperData = std::move(record);
    gender = characterWrapperData->Gender;
    // Only the member is corrected; the record keeps its own value. SetWrapperInfoOnly clamps
    // instead, so a gender of 5 becomes Male here but Female there.
    if (gender < 0 || gender >= kGenderCount) {
        Log::Error("body: gender " + std::to_string(gender) +
                   " in the record; a male body is used");
        gender = Gender::Male;
    }
    ReturnUnusedPool();
    segments.resize(CharacterStaticInfo::BodySegments.size());
    _humanoidWrapper = TakeBody(BodyTemplateId(gender));
    // With no body the new record and gender stay set, but no look, segments or wear are applied.
    if (!_humanoidWrapper) return;
    ApplyRecordLook();
    dynamicIndxSb.clear();
    CollectAndApplySegments();
    // Default wear goes on through SetWear, which needs the body and already uses the gender
    // chosen above.
    for (int slot = 0; slot < kWearSlotCount; ++slot) PutDefaultWear(slot);
    _humanoidWrapper->Enable();
}

void SkinComponent::SetWrapper(int poolId) {
    // Everything worn goes back too, and neither the record nor the gender changes, so the caller
    // gets a bare body of the given template.
    ReturnUnusedPool();
    _humanoidWrapper = TakeBody(poolId);
    if (_humanoidWrapper) _humanoidWrapper->Enable();
}

void SkinComponent::SetWrapperInfoOnly(std::shared_ptr<CharacterWrapperData> record) {
    // A null record keeps the current one and applies it again. The body, its wear and its
    // segments stay as they are.
    if (record) characterWrapperData = std::move(record);
    gender = std::clamp(characterWrapperData->Gender, 0, kGenderCount - 1);
    if (!_humanoidWrapper) return;
    ApplyRecordLook();
    _humanoidWrapper->Enable();
}

void SkinComponent::ApplyRecordLook() {
    CharacterWrapperData& r = *characterWrapperData;
    SetSkinColor(r.SkinColor);
    SetEyeColor(r.EyeColor);
    SetEyeShadowColor(r.EyeShadowColor);
    SetLipColor(r.LipColor);
    // Hair and special parts are put on before their colours are set. An id of -1 means no special
    // part and skips both of its calls.
    SetHair(r.HrID);
    SetHrColor(r.HrColor);
    if (r.FirstSpecial_ID != -1) {
        SetFirstSpecial(r.FirstSpecial_ID);
        SetFirstSpecialColor(r.FirstSpecialColor);
    }
    if (r.SecondSpecial_ID != -1) {
        SetSecondSpecial(r.SecondSpecial_ID);
        SetSecondSpecialColor(r.SecondSpecialColor);
    }
    // By index: the setter writes the same record it reads.
    for (size_t i = 0; i < r.BlendShapes.size(); ++i)
        SetBlendShape(static_cast<int>(i), r.BlendShapes[i]);
}

// --- wear ---

int SkinComponent::DefaultWearId(int slot) const {
    const auto& sets = CharacterStaticInfo::Default_Wears;
    // Either level of the table may be short: an unknown gender or a slot past the end of its list
    // gives -1, which PutDefaultWear treats as nothing to wear.
    if (gender < 0 || static_cast<size_t>(gender) >= sets.size()) return -1;
    const std::vector<int>& ids = sets[static_cast<size_t>(gender)].defaultItemIds;
    return slot >= 0 && static_cast<size_t>(slot) < ids.size() ? ids[static_cast<size_t>(slot)]
                                                               : -1;
}

void SkinComponent::PutDefaultWear(int slot) {
    const int id = DefaultWearId(slot);
    // 0 counts as none like -1, also when a slot is emptied: template 0 is never wear.
    if (id > 0) SetWear(id);
}

engine::Transform* SkinComponent::WearParent() const {
    if (!_humanoidWrapper) return nullptr;
    // Worn items go under the animator's node where there is one, so they are inside the hierarchy
    // it binds in Rebind.
    if (_humanoidWrapper->Animator) return &_humanoidWrapper->Animator->transform();
    return &_humanoidWrapper->transform();
}

SkinWearObject* SkinComponent::WearIn(int slot) const {
    return slot >= 0 && slot < kWearSlotCount ? wearObjects[static_cast<size_t>(slot)].get()
                                              : nullptr;
}

SkinWearObject* SkinComponent::EquipWear(std::uint32_t itemId) {
    std::shared_ptr<const MetaItemObject> item = pool().GetMetaItem(itemId);
    if (!item) {
        Log::Warning("body: no item " + std::to_string(itemId) + " to wear");
        return nullptr;
    }
    // A shield has one template shared by both genders, at index 0. Other items are indexed by
    // gender: with gender 1 the template is PrefabIds[1], and an item listing only one template is
    // refused.
    const size_t k = item->EnchantType == EnchantType::Shield ? 0 : static_cast<size_t>(gender);
    if (k >= item->PrefabIds.size()) {
        Log::Error("body: item " + std::to_string(itemId) + " has no template for gender " +
                   std::to_string(gender));
        return nullptr;
    }
    return SetWear(item->PrefabIds[k]);
}

SkinWearObject* SkinComponent::SetWear(int poolId) {
    if (!_humanoidWrapper) {
        Log::Warning("body: wear " + std::to_string(poolId) + " put on a released body");
        return nullptr;
    }
    // The new item is popped before the old one is returned, because the slot is known only from
    // the popped object. Any failure up to the slot check leaves the current wear in place.
    SkinWearObject* item = PopAs<SkinWearObject>(poolId, "worn item");
    if (!item) return nullptr;
    const int s = item->slotIndex;
    if (s < 0 || s >= kWearSlotCount) {
        Log::Error("body: template " + std::to_string(poolId) + " names wear slot " +
                   std::to_string(s));
        Give(item);
        return nullptr;
    }
    engine::Ref<SkinWearObject>& cell = wearObjects[static_cast<size_t>(s)];
    Give(cell.get());
    cell = item;
    // This must follow the change of the cell, since the segments are worked out from what the
    // slots hold now.
    CollectAndApplySegments();
    // A marked item goes through the helmet rule, which ignores other slots. A plain helmet shows
    // hair and head again, in case the one it replaced had hidden them. Other unmarked items leave
    // both alone.
    if (item->CustomMark) {
        CustomMark(s, true);
    } else if (s == kHelmetSlot) {
        ShowHair(true);
        ShowHead(true);
    }
    item->transform().SetParent(WearParent(), false);
    item->transform().SetLocalPosition(engine::Vector3::zero());
    item->Enable();
    // Rebind comes after parenting, so the animator sees the new parts; a shield skips it.
    if (s != kShieldSlot) _humanoidWrapper->Rebind();
    return item;
}

void SkinComponent::UnEquipWear(int slot) {
    if (slot < 0 || slot >= kWearSlotCount) {
        Log::Warning("body: no wear slot " + std::to_string(slot));
        return;
    }
    engine::Ref<SkinWearObject>& cell = wearObjects[static_cast<size_t>(slot)];
    if (SkinWearObject* item = cell.get()) {
        // The mark is lifted while the item is still in its cell, because CustomMark looks the
        // helmet up there.
        if (item->CustomMark) CustomMark(item->slotIndex, false);
        Give(item);
        cell = nullptr;
    }
    // Hair and head return before the default goes on, so a default helmet that hides them has the
    // last word.
    if (slot == kHelmetSlot) {
        ShowHair(true);
        ShowHead(true);
    }
    PutDefaultWear(slot);
    // SetWear has already done this when a default went on; the call is needed for a slot that
    // stays empty, where skin covered by the old item must come back.
    CollectAndApplySegments();
}

void SkinComponent::SetWearState(int slot, int enchantState) {
    SkinWearObject* item = WearIn(slot);
    if (!item) {
        Log::Warning("body: no worn item in slot " + std::to_string(slot) + " to enchant");
        return;
    }
    item->SetEnchantValue(enchantState, CharacterStaticInfo::GetEnchantColor(enchantState));
}

// --- hair, head and the helmet rule ---

void SkinComponent::ShowHair(bool show) {
    if (CharacterHairObject* h = currentHr.get()) show ? h->Enable() : h->Disable();
}

void SkinComponent::ShowHead(bool show) {
    // The special parts sit on the head, so they follow its visibility; hair is switched
    // separately, as some helmets hide only the hair.
    if (_humanoidWrapper) _humanoidWrapper->ShowHead(show);
    for (CharacterSpecialObject* o :
         {firstSpecialHeadElement.get(), secondSpecialHeadElement.get()})
        if (o) show ? o->Enable() : o->Disable();
}

void SkinComponent::CustomMark(int slot, bool enable) {
    // There are three outcomes for a helmet: enabled with AddCustomMark hides hair and head,
    // enabled with CustomMark alone hides only the hair, and anything else shows both.
    SkinWearObject* helmet = WearIn(kHelmetSlot);
    if (slot != kHelmetSlot || !helmet) return;
    if (enable && helmet->AddCustomMark) {
        ShowHair(false);
        ShowHead(false);
        return;
    }
    ShowHair(!(enable && helmet->CustomMark));
    ShowHead(true);
}

bool SkinComponent::WornHelmetHidesHair() const {
    const SkinWearObject* helmet = WearIn(kHelmetSlot);
    // A helmet switched off by EnableHelmet is still worn but no longer active, so it does not
    // count as hiding the hair.
    return helmet && helmet->CustomMark && Active(helmet);
}

void SkinComponent::EnableHelmet(bool show) {
    SkinWearObject* helmet = WearIn(kHelmetSlot);
    if (!helmet) {
        ShowHead(true);
        return;
    }
    show ? helmet->Enable() : helmet->Disable();
    // The rule follows the helmet's visibility: hiding a marked helmet brings the hair and head
    // back without emptying the slot.
    CustomMark(kHelmetSlot, show);
}

// --- segments ---

void SkinComponent::CollectInfoSegments() {
    // Wanted indices from all slots are gathered first, without duplicates, and shadowed ones
    // removed afterwards, so slot order does not matter. If one item wants 3 and 4 and another
    // shadows 4, an otherwise empty list ends as 3.
    for (const engine::Ref<SkinWearObject>& worn : wearObjects)
        if (const SkinWearObject* item = worn.get())
            for (int index : item->WantedSegmentsOfBody)
                if (std::find(dynamicIndxSb.begin(), dynamicIndxSb.end(), index) ==
                    dynamicIndxSb.end())
                    dynamicIndxSb.push_back(index);
    for (const engine::Ref<SkinWearObject>& worn : wearObjects)
        if (const SkinWearObject* item = worn.get())
            for (int index : item->ShadowingSegmentsfBody) std::erase(dynamicIndxSb, index);
}

void SkinComponent::ApplyBodySegments() {
    const auto& table = CharacterStaticInfo::BodySegments;
    for (int index : dynamicIndxSb) {
        if (index < 0 || static_cast<size_t>(index) >= segments.size() ||
            static_cast<size_t>(index) >= table.size()) {
            Log::Warning("body: no body segment " + std::to_string(index));
            continue;
        }
        engine::Ref<SegmentBody>& cell = segments[static_cast<size_t>(index)];
        // A segment already in place is kept, so changing one item does not pop the whole skin
        // again.
        if (cell || !_humanoidWrapper) continue;
        const std::vector<int>& perGender = table[static_cast<size_t>(index)].segmentMF;
        const int id = static_cast<size_t>(gender) < perGender.size()
                           ? perGender[static_cast<size_t>(gender)]
                           : -1;
        SegmentBody* piece = PopAs<SegmentBody>(id, Slot("body segment", index));
        if (!piece) continue;
        piece->transform().SetParent(&_humanoidWrapper->transform(), false);
        // ExtractMat returns the same copy for the same index, so pieces share one material and a
        // later SetSkinColor reaches them together.
        std::shared_ptr<engine::Material> skin =
            _humanoidWrapper->ExtractMat(piece->BodyMatShareIndex);
        if (!skin)
            Log::Warning("body: the model has no skin material " +
                         std::to_string(piece->BodyMatShareIndex) + " for segment " +
                         std::to_string(index));
        piece->SetMaterial(std::move(skin));
        piece->Enable();
        cell = piece;
    }
    // The second sweep returns pieces no longer wanted: with 2, 3 and 5 in place and a list of 2
    // and 5, piece 3 goes back and its cell is cleared.
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i]) continue;
        if (std::find(dynamicIndxSb.begin(), dynamicIndxSb.end(), static_cast<int>(i)) !=
            dynamicIndxSb.end())
            continue;
        Give(segments[i].get());
        segments[i] = nullptr;
    }
}

// --- weapon and shield ---

WeaponObject* SkinComponent::SetWeapon(std::uint32_t itemId) {
    std::shared_ptr<const MetaItemObject> item = pool().GetMetaItem(itemId);
    if (!item || item->PrefabIds.empty()) {
        Log::Warning("body: no weapon item " + std::to_string(itemId) +
                     "; the weapon in hand stays");
        return nullptr;
    }
    // An unknown item is rejected before this point and leaves the old weapon in hand. From here
    // on the hand is already empty, so a template that cannot be popped leaves the character
    // unarmed.
    UnEquipWeapon();
    WeaponObject* weapon = PopAs<WeaponObject>(item->PrefabIds[0], "weapon");
    if (!weapon) return nullptr;
    CashedWeapon = weapon;
    weapon->Enable();
    if (_humanoidWrapper) {
        // Inverse marks a weapon held in the left hand. A second object, when used, also goes to
        // the left hand, separately from the main one.
        weapon->Inverse ? _humanoidWrapper->SetOnLeftHand(weapon->transform())
                        : _humanoidWrapper->SetOnRightHand(weapon->transform());
        if (weapon->useSecond && weapon->secondWeaponObject)
            _humanoidWrapper->SetOnLeftHand(weapon->secondWeaponObject->transform());
    }
    return weapon;
}

void SkinComponent::UnEquipWeapon() {
    WeaponObject* weapon = CashedWeapon.get();
    // The field is cleared before anything else, so a repeated call finds no weapon and returns
    // nothing twice.
    CashedWeapon = nullptr;
    if (!weapon) return;
    // The off-hand object travels back with its weapon, or it would stay on this hand.
    if (weapon->secondWeaponObject &&
        &weapon->secondWeaponObject->transform() != &weapon->transform())
        SimpleWrapper::SetObjectInParent(weapon->transform(),
                                         weapon->secondWeaponObject->transform());
    Give(weapon);
}

void SkinComponent::ArmShield(bool canArm) {
    SkinWearObject* shield = WearIn(kShieldSlot);
    if (!shield || !_humanoidWrapper) return;
    // A readied shield hangs on the left hand, otherwise on the spine. If that anchor is missing,
    // the shield stays where it was.
    const engine::Ref<engine::SceneObject>& anchor =
        canArm ? _humanoidWrapper->L_Hand_Anchor : _humanoidWrapper->SpineTransform;
    if (!anchor) return;
    // The parent changes first because the angles and position below are local to the new anchor,
    // with a separate pair for each place.
    shield->transform().SetParent(&anchor->transform(), true);
    shield->transform().SetLocalEulerAngles(canArm ? shield->OnHandeulerAngleCustomObject
                                                   : shield->eulerAngleCustomObject);
    shield->transform().SetLocalPosition(canArm ? shield->OnHandpositionCustomObject
                                                : shield->positionCustomObject);
}

void SkinComponent::ChangeAnimationRuntimeController(int index) {
    const auto& sets = CharacterStaticInfo::AnimationWeaponMoveSet;
    // An index outside the table keeps the controller in use.
    if (index < 0 || static_cast<size_t>(index) >= sets.size()) {
        Log::Warning("body: no move set " + std::to_string(index));
        return;
    }
    ChangeAnimationRuntimeController(sets[static_cast<size_t>(index)]);
}

void SkinComponent::ChangeAnimationRuntimeController(const std::string& controller) {
    engine::Animator* a = GetAnimator();
    // Without an animator, as after a release, the request is dropped and not remembered for the
    // next body.
    if (!a) return;
    UseHotParameterOrder(a->gameObject().engine());
    a->SetRuntimeAnimatorController(controller);
}

}  // namespace tharnvale
