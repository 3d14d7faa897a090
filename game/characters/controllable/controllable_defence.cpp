// Block, parry, roll and dodge, stagger, wall break and falling.

#include "engine/core/routine.h"
#include "game/characters/controllable/controllable_character.h"

namespace tharnvale {

void ControllableCharacter::ExecuteRoll() {
    ExecuteRoll(0, 0);
}

void ControllableCharacter::ExecuteBlockShield() {
    InfoComponent.ShieldBlock = !InfoComponent.ShieldBlock;
    if (AnimatorComponent) AnimatorComponent->ChangeLeftArmLayerValue(InfoComponent.ShieldBlock);
}

void ControllableCharacter::FallDamage(double) {}

void ControllableCharacter::Parry() {
    CharacterEntity::Parry();
}

void ControllableCharacter::ExecuteRoll(float forward, float side) {
    CharacterEntity::ExecuteRoll(forward, side);
}

void ControllableCharacter::ExecuteDisbalanced(float val, bool forward, bool ignore) {
    CharacterEntity::ExecuteDisbalanced(val, forward, ignore);
}

void ControllableCharacter::WallBreak() {
    CharacterEntity::WallBreak();
}

void ControllableCharacter::FallingEvent() {}

engine::Routine ControllableCharacter::ParryRoutine() {
    co_return;
}

engine::Routine ControllableCharacter::RollRoutine(float, float) {
    co_return;
}

engine::Routine ControllableCharacter::DisbalanceRoutine(float) {
    co_return;
}

engine::Routine ControllableCharacter::WallBreakRoutine() {
    co_return;
}

engine::Routine ControllableCharacter::FallingRoutine() {
    co_return;
}

}  // namespace tharnvale
