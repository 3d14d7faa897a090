// Spell casting and healing: for now a cast or a herb shows its animation and frees the
// character at once.

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/movement/movement_component.h"

namespace tharnvale {

void ControllableCharacter::ExecuteCastSpell(int metaSpellID,
                                             std::shared_ptr<const MetaSpell> metaSpell) {
    executionEventPQ = kCastEvent;
    engine::Log::Info("character " + InfoComponent.GUID + ": spell " + std::to_string(metaSpellID) +
                      " is not cast yet");
    (void)metaSpell;
    AfterCastSpell();
}

void ControllableCharacter::ExecuteHealing() {
    CharacterEntity::ExecuteHealing();
    engine::Log::Info("character " + InfoComponent.GUID + ": healing is not applied yet");
    InfoComponent.CurrentlyEventsLocked = false;
}

void ControllableCharacter::PrepareCastSpell() {
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.CanParry = false;
    StatComponent.Mp().Freeze(true);
    StatComponent.Stamina().Freeze(true);
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
}

void ControllableCharacter::AfterCastSpell() {
    if (MovementComponent) MovementComponent->RecalcAngeComparison();
    protectBalance = false;
    StatComponent.AllFreeze(false);
    InfoComponent.CurrentlyEventsLocked = false;
    InfoComponent.CurrentlyOnlywalk = false;
    executionEventPQ = kNoEvent;
}

engine::Routine ControllableCharacter::HealingRoutine() {
    co_return;
}

}  // namespace tharnvale
