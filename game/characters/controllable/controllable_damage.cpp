// Damage intake, stat changes, death and resurrection.

#include <functional>

#include "engine/core/routine.h"
#include "game/characters/controllable/controllable_character.h"

namespace tharnvale {

void ControllableCharacter::AddStackStatus(const std::shared_ptr<const MetaSpell>& metaSpell,
                                           int indexDefine) {
    CharacterEntity::AddStackStatus(metaSpell, indexDefine);
}

void ControllableCharacter::ExecuteDeath() {
    dead = true;
    CharacterEntity::ExecuteDeath();
}

void ControllableCharacter::ExecuteRessurection(bool immediatly) {
    dead = false;
    CharacterEntity::ExecuteRessurection(immediatly);
}

void ControllableCharacter::Restore(std::span<const int> restored) {
    CharacterEntity::Restore(restored);
}

void ControllableCharacter::Resed() {
    CharacterEntity::Resed();
}

void ControllableCharacter::GettedDamage(const std::string& sender, int damaged, int disBalance,
                                         const engine::Vector3& particlePoint) {
    CharacterEntity::GettedDamage(sender, damaged, disBalance, particlePoint);
}

void ControllableCharacter::DamageView(int show, const engine::Vector3& particlePoint) {
    CharacterEntity::GettedDamage({}, show, 0, particlePoint);
}

void ControllableCharacter::DefenceChanged() {}

void ControllableCharacter::AddedTickValue(std::span<const int>, std::span<const int>) {}

void ControllableCharacter::RemovedTickValue(std::span<const int>, std::span<const int>) {}

void ControllableCharacter::ManaBurn(int val) {
    StatComponent.Mp().RemoveCurrent(val);
}

engine::Routine ControllableCharacter::RessurectionRoutine(bool) {
    co_return;
}

engine::Routine ControllableCharacter::DeadFalling(std::function<void()> afterFall) {
    const std::weak_ptr<const bool> alive = lifeToken();
    co_await engine::NextFrame();
    if (alive.expired()) co_return;
    if (afterFall) afterFall();
}

}  // namespace tharnvale
