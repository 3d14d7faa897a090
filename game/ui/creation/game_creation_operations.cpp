// The creation screen's operations in the game: the preview is the character registered
// under the current character's id in the scene's entity manager.

#include <memory>
#include <type_traits>

#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/body/skin_component.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/online/player_save_online.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"
#include "game/ui/creation/creation_operations.h"

namespace tharnvale {

namespace {

// Keeps no state of its own: each operation on the preview looks the character or its body up
// again by the id the player entity gives at that moment, so a change of the current character is
// followed by the next call. While nothing is registered under that id, the look setters do
// nothing.
class GameCreationOperations final : public ICreationOperations {
public:
    // The pointer is borrowed from the body's record and keeps nothing alive, so read it at once
    // rather than store it. It is null both when there is no body and when the body has no record
    // yet.
    const CharacterWrapperData* Look() const override {
        SkinComponent* body = Body();
        return body && body->record() ? body->record().get() : nullptr;
    }

    void SetSkinColor(float v) override { Do(&SkinComponent::SetSkinColor, v); }
    void SetHair(int id) override { Do(&SkinComponent::SetHair, id); }
    void SetHrColor(const engine::Color& c) override { Do(&SkinComponent::SetHrColor, c); }
    void SetFirstSpecial(int id) override { Do(&SkinComponent::SetFirstSpecial, id); }
    void SetSecondSpecial(int id) override { Do(&SkinComponent::SetSecondSpecial, id); }
    void SetFirstSpecialColor(const engine::Color& c) override {
        Do(&SkinComponent::SetFirstSpecialColor, c);
    }
    void SetSecondSpecialColor(const engine::Color& c) override {
        Do(&SkinComponent::SetSecondSpecialColor, c);
    }
    void SetEyeColor(const engine::Color& c) override { Do(&SkinComponent::SetEyeColor, c); }
    void SetEyeColorSaturate(float a) override { Do(&SkinComponent::SetEyeColorSaturate, a); }
    void SetEyeShadowColor(const engine::Color& c) override {
        Do(&SkinComponent::SetEyeShadowColor, c);
    }
    void SetEyeShadowColorSaturate(float a) override {
        Do(&SkinComponent::SetEyeShadowColorSaturate, a);
    }
    void SetLipColor(const engine::Color& c) override { Do(&SkinComponent::SetLipColor, c); }
    void SetLipColorSaturate(float a) override { Do(&SkinComponent::SetLipColorSaturate, a); }
    // Do takes setters of one argument, so this one makes the same test for a missing body itself.
    void SetBlendShape(int id, float weight) override {
        if (SkinComponent* body = Body()) body->SetBlendShape(id, weight);
    }

    // The body receives its own copy, made before the call. A caller may therefore pass the very
    // record that Look returned, even if the body lets go of it here.
    void RebuildBody(const CharacterWrapperData& look) override {
        SkinComponent* body = Body();
        if (!body) return;
        body->ReSetWrapperData(std::make_shared<CharacterWrapperData>(look));
        // The camera is pointed at the body root after the new record is in place. The character
        // is a separate lookup from the body and may be missing on its own; the camera then keeps
        // its target.
        if (CharacterEntity* character = Character())
            Singleton<CameraProccesor>::Current().SetPreview(character->BodyRoot());
    }
    // Hands a fresh copy to the whole character, where RebuildBody goes to the skin component
    // alone, and leaves the camera's preview target as it is.
    void ResetCharacter(const CharacterWrapperData& look) override {
        if (CharacterEntity* character = Character())
            character->ReSetWrapperData(std::make_shared<CharacterWrapperData>(look));
    }
    void ApplyClassIndex(int index) override { PlayerEntityOperator::ApplyClassIndex(index); }
    void SetCameraDistance(float d) override {
        Singleton<CameraProccesor>::Current().SetDistance(d);
    }
    void ShowHelmet(bool show) override {
        if (show)
            PlayerEntityOperator::ShowHelmet();
        else
            PlayerEntityOperator::HideHelmet();
    }

    std::vector<MetaHair> Hairs(int gender) const override {
        return Singleton<EntityObjectsSystem>::Current().GetGenderMetaHairs(gender);
    }
    std::vector<MetaSpecialObject> SpecialObjects(int slot, int gender) const override {
        return Singleton<EntityObjectsSystem>::Current().GetGenderMetaSpecialObjects(slot, gender);
    }

    // The callback may never run: playing online without a database client only logs a warning.
    // Callers must treat silence as an unknown count, not as zero.
    void CheckCountOfCharacters(engine::Action<int> count) override {
        if (!PlayerSaveHandler::OFFLINE && !IPlayerSaveOnline::Current()) {
            // Nothing to ask: the account's count is unknown and the way back stays hidden.
            engine::Log::Warning("CharacterCreationWindow: no database client; no character count");
            return;
        }
        // The answer is passed on by a deferred call, not from inside the handler's own callback.
        // The action is captured by copy because this method may have returned by then.
        PlayerSaveHandler::CheckCountOfCharacters([count](int64_t n) {
            IApplication::Current().DeferredInvoke([count, n] { count(static_cast<int>(n)); });
        });
    }
    void CreateCharacter(const std::string& name,
                         engine::Action<const std::string&> refused) override {
        PlayerEntityOperator::CreateCharacter(name, [refused](const std::string& why) {
            // The reason is copied into the deferred call, since the reference need not outlive
            // the callback that brought it. An empty action is accepted and tested when the
            // deferred call runs.
            IApplication::Current().DeferredInvoke([refused, why] {
                if (refused) refused(why);
            });
        });
    }

private:
    static CharacterEntity* Character() {
        return Singleton<EntityManager>::Current().GetCharacterEntity(
            PlayerEntity::MainCharacterGUID());
    }
    static SkinComponent* Body() {
        return Singleton<EntityManager>::Current().GetSkinComponent(
            PlayerEntity::MainCharacterGUID());
    }
    // The identity wrapper keeps the value out of type deduction, so A comes from the setter
    // alone. For a setter taking a const Color&, the value would otherwise deduce plain Color and
    // the two would conflict.
    template <class A>
    static void Do(void (SkinComponent::*set)(A), std::type_identity_t<A> value) {
        if (SkinComponent* body = Body()) (body->*set)(value);
    }
};

}  // namespace

// Operations installed in current_ take precedence; clearing the pointer brings the game's own
// back. The static object lives until the program ends, so the reference stays good.
ICreationOperations& ICreationOperations::Current() {
    static GameCreationOperations game;
    return current_ ? *current_ : game;
}

}  // namespace tharnvale
