// The player's character: hits dealt with weapons and spells, hits taken, fall damage and
// the camera shakes that go with them.

#include "engine/core/transform.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/player/main_character_entity.h"
#include "game/characters/player/player_hud_link.h"
#include "game/data/calculator/character_calculator.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale {

using Op = PlayerEntityOperator;

namespace {

constexpr const char* kBlockText = "Block";

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

// A synchronised target without a stream component counts as not owned, so its damage goes through
// Net_OneSideDamage instead of being applied directly.
bool OwnedHere(const CharacterEntity& target) {
    const tharnvale::StreamComponent* stream = target.StreamComponent.get();
    return !target.InfoComponent.Sync || (stream && stream->IsMine());
}

}  // namespace

void MainCharacterEntity::Shake(float duration, float strength) {
    Singleton<CameraProccesor>::Current().ShakeCamera(duration, strength);
}

// --- hits dealt ---

void MainCharacterEntity::ExecutePhysDamage(const std::string& ownerGuid,
                                            const engine::Vector3& closedPoint, bool ignoreShield) {
    // Played before the target is looked up, so the camera shakes even when the target is gone or
    // dodging.
    Shake(lastShakeDuration, lastShakeStrenght);
    // A character streamed out or gone since the swing found its body is not hit.
    CharacterEntity* target = Manager().GetCharacterEntity(ownerGuid);
    if (!target || target->InfoComponent.Dodge) return;
    const CharacterCalculator& calc = Op::CharacterCalcr();
    const int defence =
        target->StatComponent.Defence.empty() ? 0 : target->StatComponent.Defence[0];
    const int damage = CharacterCalculator::CalculateDamage(
        defence, StatusComponent.CollectPAR(calc.GetPhysicalAR(InfoComponent.MultDamage)));
    IPlayerCharacterHud& hud = PlayerCharacterHud::Current();
    // The order of these branches matters: ignoreShield is tested before parry and block. Only a
    // parry ends the hit here; a block replaces the number with text, yet the computed damage is
    // still passed on below.
    if (ignoreShield) {
        hud.ShowDamage(ownerGuid, damage);
    } else if (target->InfoComponent.CanParry) {
        // A parry turns the hit back on the attacker: a second shake and a stagger, with no damage
        // or balance loss for the target.
        Shake(kParryShakeDuration, kParryShakeStrength);
        ExecuteDisbalanced(kParryStagger, false, true);
        return;
    } else if (const engine::Transform* body = target->BodyRoot();
               target->InfoComponent.ShieldBlock && body && TargetCanBlocking(*body)) {
        hud.ShowDamage(ownerGuid, std::string(kBlockText));
    } else {
        hud.ShowDamage(ownerGuid, damage);
    }
    // The cast drops the fraction: a multiplier of 1.5 on a balance attack of 25 gives 37.5,
    // passed on as 37.
    const int balanceDamage =
        static_cast<int>(InfoComponent.MultDisbalance * static_cast<float>(calc.DisBalanceAttack));
    const std::string& self = InfoComponent.GUID;
    // For a target that is not local, the full numbers go out over our stream and the copy here
    // takes 1 damage and no balance loss. The return keeps the full damage from being applied here
    // as well.
    if (!target->InfoComponent.Local && Synchronised()) {
        StreamComponent->SimpleDamage(ownerGuid, damage, balanceDamage, closedPoint);
        Manager().SetDamage(ownerGuid, "", 1, 0, closedPoint);
        return;
    }
    if (OwnedHere(*target))
        Manager().SetDamage(ownerGuid, self, damage, balanceDamage, closedPoint);
    else
        target->Net_OneSideDamage(self, damage, balanceDamage, closedPoint);
}

void MainCharacterEntity::ExecutePhysicSpellDamage(const std::string& ownerGuid, int spellDamage,
                                                   int disbalance, int collEffect) {
    SpellDamage(SpellKind::Physical, ownerGuid, spellDamage, disbalance, collEffect);
}

void MainCharacterEntity::ExecuteMagicSpellDamage(const std::string& ownerGuid, int spellDamage,
                                                  int disbalance, int collEffect) {
    SpellDamage(SpellKind::Magic, ownerGuid, spellDamage, disbalance, collEffect);
}

// Shared path of both spell kinds. A spellDamage of 0 skips the damage formula and the display,
// but the balance loss and the collision effect are still passed on.
void MainCharacterEntity::SpellDamage(SpellKind kind, const std::string& ownerGuid, int spellDamage,
                                      int disbalance, int collEffect) {
    CharacterEntity* target = Manager().GetCharacterEntity(ownerGuid);
    if (!target || target->InfoComponent.Dodge) return;
    int damage = 0;
    if (spellDamage != 0) {
        const CharacterCalculator& calc = Op::CharacterCalcr();
        const std::vector<int>& defence = target->StatComponent.Defence;
        // Physical spells meet defence entry 0 and magic ones entry 1; an entry the list does not
        // hold counts as 0.
        if (kind == SpellKind::Physical) {
            damage = CharacterCalculator::CalculateDamage(
                defence.size() > 0 ? defence[0] : 0,
                StatusComponent.CollectPAR(calc.GetPhysicalSpellAR(spellDamage)));
        } else {
            damage = CharacterCalculator::CalculateDamage(
                defence.size() > 1 ? defence[1] : 0,
                StatusComponent.CollectMAR(calc.GetMagicalSpellAR(spellDamage)));
        }
        // A result of 0 puts nothing on the display. A raised shield shows as a block here without
        // the TargetCanBlocking test that weapon hits make.
        if (damage != 0) {
            if (target->InfoComponent.ShieldBlock)
                PlayerCharacterHud::Current().ShowDamage(ownerGuid, std::string(kBlockText));
            else
                PlayerCharacterHud::Current().ShowDamage(ownerGuid, damage);
        }
    }
    const engine::Transform* body = target->BodyRoot();
    // The hit point lies one unit above the body's root, or above the world origin when there is
    // no body.
    const engine::Vector3 point =
        (body ? body->position() : engine::Vector3::zero()) + engine::Vector3::up();
    const std::string& self = InfoComponent.GUID;
    if (!target->InfoComponent.Local && Synchronised()) {
        StreamComponent->Damage(ownerGuid, damage, disbalance, collEffect, point);
        Manager().SetDamage(ownerGuid, "", 1, 0, point);
        Manager().SetCollisionEffect(ownerGuid, collEffect);
        return;
    }
    if (OwnedHere(*target))
        Manager().SetDamage(ownerGuid, self, damage, disbalance, point);
    else
        target->Net_OneSideDamage(self, damage, disbalance, point);
    Manager().SetCollisionEffect(ownerGuid, collEffect);
}

// --- hits taken ---

void MainCharacterEntity::GettedDamage(const std::string& sender, int damaged, int disBalance,
                                       const engine::Vector3& point) {
    Shake(kTakenShakeDuration, StrenghtShake(disBalance));
    ControllableCharacter::GettedDamage(sender, damaged, disBalance, point);
}

// Turns the balance loss, weighed against maximum balance, into a stepped shake strength. Upper
// bounds are inclusive: 15 gives 0.1, 15.5 gives 0.2, and anything above 45 gives 0.4.
float MainCharacterEntity::StrenghtShake(int disbalance) {
    const float x = CharacterCalculator::Disbalansirovanie(
        static_cast<float>(disbalance), static_cast<float>(StatComponent.Balance().Max()));
    if (x <= 1.0f) return 0.0f;
    if (x <= 15.0f) return 0.1f;
    if (x <= 30.0f) return 0.2f;
    if (x <= 45.0f) return 0.3f;
    return 0.4f;
}

// Costs val thirds of maximum health, whatever the current health is: with a maximum of 300, a val
// of 1.5 costs 150 and 3 costs 300. The fraction is dropped, and there is no balance loss.
void MainCharacterEntity::FallDamage(double val) {
    const double hpMax = static_cast<double>(StatComponent.Hp().Max());
    GettedDamage(kFallingSender, static_cast<int>(hpMax * val / 3.0), 0, engine::Vector3::zero());
}

}  // namespace tharnvale
