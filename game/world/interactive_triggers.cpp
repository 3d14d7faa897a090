/*
 * Runs effects as soon as a body enters a volume: music, a badge check, death, a level-section
 * switch, objects shown or hidden. InteractiveImmediate passes an entering body to SomeDo and
 * raises no prompt, and the SomeDo overrides here act for the player's body alone. Section
 * switching takes two objects: a SegmentCaller raises ChangeSegment with two index lists, and a
 * SegmentChanger, subscribed in its Start, applies them to parentDisableGroup.
 */
#include "game/world/interactive_triggers.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/app/sound/audio_manager.h"
#include "game/base/application.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/world/world_screens.h"

namespace tharnvale {

void InteractiveImmediate::OnTriggerEnter(engine::Collider& other) {
    if (CheckGlobalDisabled()) return;
    if (HumanoidWrapper* body = BodyOf(other)) SomeDo(*body);
}

void InteractiveAudioChanger::SomeDo(HumanoidWrapper& wrapper) {
    if (IsPlayers(wrapper)) Singleton<AudioManager>::Current().PlayA(soundKey, true);
}

void InteractiveAudioChanger::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("soundKey", soundKey);
}

void InteractiveChecker::Start() {
    ItemContainer badge(ids, Singleton<EntityObjectsSystem>::Current().Items());
    badge.Count = 1;
    loot = {std::move(badge)};
}

void InteractiveChecker::SomeDo(HumanoidWrapper& wrapper) {
    if (!IsPlayers(wrapper)) return;
    if (PlayerEntityOperator::CheckConsume(ids) > 0) {
        if (engine::SceneObject* passage = gate.get()) passage->SetActive(false);
        // Returns even when no passage object is set, so the warning is kept for a player without
        // the badge.
        return;
    }
    WorldScreens::Current().MiniWarning(kMissingBadge);
}

void InteractiveChecker::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("ids", ids);
    v("gate", gate);
}

void InteractiveDeathBox::SomeDo(HumanoidWrapper& wrapper) {
    if (!IsPlayers(wrapper)) return;
    // The entity may be missing; the move to the next state is requested either way, after the
    // death.
    if (CharacterEntity* player = Singleton<EntityManager>::Current().GetCharacterEntity(
            PlayerEntity::MainCharacterGUID()))
        player->ExecuteDeath();
    IApplication::Current().AddNextState(GameStates::NexusState, false);
}

void InteractiveTutorCompleted::OnTriggerEnter(engine::Collider& other) {
    if (executed) return;
    // Set by the first collider of whatever kind, so later entries return at once.
    executed = true;
    if (HumanoidWrapper* body = BodyOf(other); body && IsPlayers(*body))
        engine::Log::Info("Npthing");
}

void InteractiveTutorCompleted::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("executed", executed);
}

void SegmentCaller::SomeDo(HumanoidWrapper& wrapper) {
    if (IsPlayers(wrapper)) ChangeSegment.Raise(wantedSegmentIndex, disableSegmentIndex);
}

void SegmentCaller::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("wantedSegmentIndex", wantedSegmentIndex);
    v("disableSegmentIndex", disableSegmentIndex);
}

void SegmentChanger::Start() {
    // A ChangeSegment raised before this has run does not reach DoSome.
    for (const auto& ref : callers)
        if (SegmentCaller* caller = ref.get())
            caller->ChangeSegment += engine::Bind(this, &SegmentChanger::DoSome);
}

void SegmentChanger::DoSome(const std::vector<int>& wanted, const std::vector<int>& disabled) {
    auto section = [this](int i) -> engine::SceneObject* {
        // With three sections the valid indices are 0 to 2; -1 or 3 is logged and skipped, and the
        // rest of the list still applies. An empty reference within range is skipped without a log
        // line.
        if (i < 0 || i >= static_cast<int>(parentDisableGroup.size())) {
            engine::Log::Warning(name() + ": no level section " + std::to_string(i));
            return nullptr;
        }
        return parentDisableGroup[i].get();
    };
    for (int i : wanted)
        if (engine::SceneObject* s = section(i)) s->SetActive(true);
    // Disabling comes second and wins for an index in both lists: wanted {1, 2} and disabled {0,
    // 2} leave 1 on, and 0 and 2 off.
    for (int i : disabled)
        if (engine::SceneObject* s = section(i)) s->SetActive(false);
}

void SegmentChanger::ClearCaller() {
    for (const auto& ref : callers)
        if (SegmentCaller* caller = ref.get()) caller->ChangeSegment.Clear();
}

void SegmentChanger::VisitFields(engine::FieldVisitor& v) {
    v("callers", callers);
    v("parentDisableGroup", parentDisableGroup);
}

void InteractiveHider::SomeDo(HumanoidWrapper& wrapper) {
    if (!IsPlayers(wrapper)) return;
    for (const auto& ref : enableGameObjects) {
        engine::SceneObject* o = ref.get();
        if (!o) continue;
        // An object already active ends the whole step, the disable list included. For {off, on,
        // off} the first goes on, the third stays off and nothing is disabled. The test counts
        // parents too, so an object under a switched-off parent is not active here.
        if (o->activeInHierarchy()) return;
        o->SetActive(true);
    }
    for (const auto& ref : disableGameObjects) {
        engine::SceneObject* o = ref.get();
        if (!o) continue;
        // Stops at the first object already inactive: for {on, off, on} the first goes off and the
        // third stays on.
        if (!o->activeInHierarchy()) break;
        o->SetActive(false);
    }
}

void InteractiveHider::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("enableGameObjects", enableGameObjects);
    v("disableGameObjects", disableGameObjects);
}

ENGINE_COMPONENT(InteractiveAudioChanger);
ENGINE_COMPONENT(InteractiveChecker);
ENGINE_COMPONENT(InteractiveDeathBox);
ENGINE_COMPONENT(InteractiveTutorCompleted);
ENGINE_COMPONENT(SegmentCaller);
ENGINE_COMPONENT(SegmentChanger);
ENGINE_COMPONENT(InteractiveHider);

}  // namespace tharnvale
