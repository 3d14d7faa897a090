// Damage intake, stat changes, death and resurrection. Hits arrive with the damage the
// attacker computed; a raised shield turns a frontal hit into stamina loss, an open hit may
// stagger, and the authoritative copy dies at 1 HP or less after a hit (0 or less after a
// status tick). Values from outside (peers, data) are brought into range before they touch
// a stat: a negative loss would heal, and an amount past the int range would overflow it.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/movement/movement_component.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/calculator/character_calculator.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/stream_component.h"

namespace tharnvale {

namespace {

// The HP at or under which a hit kills.
constexpr int kHitDeathHp = 1;
// The HP at or under which a status tick kills.
constexpr int kTickDeathHp = 0;
// A blocked hit leaving this much stamina or less breaks the guard.
constexpr int kGuardBreakStamina = 10;
// The stagger strength of a guard break: the longest stagger.
constexpr float kGuardBreakStrength = 999;
// A forced death waits this long, counted in frames.
constexpr float kDeadFallingSeconds = 0.4f;

// Larger than any stat holds, small enough that adding it to one cannot overflow.
constexpr int kMaxAmount = std::numeric_limits<int>::max() / 2;

// An amount a stat may gain or lose: never negative (a negative loss would heal).
int Amount(int value) {
    return std::clamp(value, 0, kMaxAmount);
}

bool IsTickResource(int type) {
    return type >= Resource::Hp && type <= Resource::Stamina;
}

// The share of a blocked hit the shield takes away, as the data gives it, within [0, 1].
float AbsorbedShare(float share) {
    return std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

// --- damage intake ---

void ControllableCharacter::GettedDamage(const std::string& sender, int damaged, int disBalance,
                                         const engine::Vector3& particlePoint) {
    if (dead || InfoComponent.IgnoreIncomeDamage) return;
    // A point that is not one is no point: no hit effect, and it lies in front of nobody.
    const engine::Vector3 point =
        engine::IsFinite(particlePoint) ? particlePoint : engine::Vector3::zero();
    disBalance = Amount(disBalance);
    const bool front = CheckVisiblePoint(point);
    const ItemContainer* shield = InfoComponent.ShieldInfo ? &*InfoComponent.ShieldInfo : nullptr;
    const MetaItemObject* shieldItem = shield ? shield->MetaItem.get() : nullptr;
    if (InfoComponent.ShieldBlock && shieldItem && front) {
        StatComponent.Stamina().RemoveCurrent(Amount(CharacterCalculator::CalculateDamage(
            shieldItem->ExcliseveAdditiveStatsValue, disBalance)));
        const double absorbed =
            static_cast<double>(AbsorbedShare(shieldItem->ExcliseveAdditiveStats)) * damaged;
        CharacterEntity::GettedDamage(sender, damaged - static_cast<int>(absorbed), 0, point);
        if (StatComponent.Hp().Current() >= 1 &&
            StatComponent.Stamina().Current() <= kGuardBreakStamina)
            ExecuteDisbalanced(kGuardBreakStrength, true, false);
    } else {
        CharacterEntity::GettedDamage(sender, damaged, 0, point);
        ExecuteDisbalanced(
            CharacterCalculator::Disbalansirovanie(
                static_cast<float>(disBalance), static_cast<float>(StatComponent.Balance().Max())),
            front, false);
    }
    if (Authoritative() && !dead && StatComponent.Hp().Current() <= kHitDeathHp) ExecuteDeath();
    if (SendsWhenOwned()) StreamComponent->ChangedCurrentPercentHp(StatComponent.Hp().Percent());
}

void ControllableCharacter::DamageView(int show, const engine::Vector3& particlePoint) {
    if (dead) return;
    const engine::Vector3 point =
        engine::IsFinite(particlePoint) ? particlePoint : engine::Vector3::zero();
    CharacterEntity::GettedDamage({}, show, 0, point);
}

// --- stat changes ---

void ControllableCharacter::AddedTickValue(std::span<const int> type, std::span<const int> val) {
    if (!Authoritative()) return;
    const size_t n = std::min(type.size(), val.size());
    for (size_t i = 0; i < n; ++i) {
        if (!IsTickResource(type[i])) continue;
        StatComponent.BaseTickElements[static_cast<size_t>(type[i])].AddCurrent(Amount(val[i]));
        if (type[i] == Resource::Hp && SendsWhenOwned())
            StreamComponent->ChangedCurrentPercentHp(StatComponent.Hp().Percent());
    }
}

void ControllableCharacter::RemovedTickValue(std::span<const int> type, std::span<const int> val) {
    if (!Authoritative()) return;
    const size_t n = std::min(type.size(), val.size());
    for (size_t i = 0; i < n; ++i) {
        if (!IsTickResource(type[i])) continue;
        StatComponent.BaseTickElements[static_cast<size_t>(type[i])].RemoveCurrent(Amount(val[i]));
        if (type[i] != Resource::Hp) continue;
        if (StatComponent.Hp().Current() <= kTickDeathHp) {
            if (!dead) ExecuteDeath();
        } else if (SendsWhenOwned()) {
            StreamComponent->ChangedCurrentPercentHp(StatComponent.Hp().Percent());
        }
    }
}

void ControllableCharacter::Restore(std::span<const int> restored) {
    std::vector<int> amounts(restored.begin(), restored.end());
    for (int& amount : amounts) amount = Amount(amount);
    CharacterEntity::Restore(amounts);
    if (SendsWhenOwned()) StreamComponent->ChangedCurrentPercentHp(StatComponent.Hp().Percent());
}

void ControllableCharacter::DefenceChanged() {
    if (SendsWhenOwned()) StreamComponent->SendDefence(StatComponent.Defence);
}

void ControllableCharacter::AddStackStatus(const std::shared_ptr<const MetaSpell>& metaSpell,
                                           int indexDefine) {
    CharacterEntity::AddStackStatus(metaSpell, indexDefine);
    if (!Authoritative() && StreamComponent && metaSpell)
        StreamComponent->AddStackStatus(metaSpell->MetaID, indexDefine);
}

void ControllableCharacter::ManaBurn(int val) {
    if (!Authoritative()) {
        if (StreamComponent) StreamComponent->ManaBurn(val);
        return;
    }
    StatComponent.Mp().RemoveCurrent(Amount(val));
}

// --- death ---

void ControllableCharacter::ExecuteDeath() {
    LockTarget(nullptr);
    protectBalance = false;
    InfoComponent.IgnoreIncomeDamage = true;
    dead = true;
    StopCurrentRoutine();
    StopRoutineHandle(healCoroutine);
    StatComponent.ChangeHpRegenValue(0);
    StatComponent.Hp().SetTickRate(0);
    if (MovementComponent) MovementComponent->Sprint(false);
    protectBalance = false;
    InfoComponent.CurrentlyEventsLocked = true;
    ResetCombo(kComboResetAction);
    if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get())
        weapon->EnableCollision(false);
    CharacterEntity::ExecuteDeath();
    if (SkinComponent) SkinComponent->ActiveIK(false);
    if (SendsWhenOwned()) StreamComponent->Death();
}

engine::Routine ControllableCharacter::DeadFalling(std::function<void()> afterFall) {
    const std::weak_ptr<const bool> alive = lifeToken();
    float left = kDeadFallingSeconds;
    while (left > 0) {
        co_await engine::NextFrame();
        if (alive.expired()) co_return;
        left -= engine::Time::deltaTime();
    }
    if (afterFall) afterFall();
}

// --- resurrection ---

void ControllableCharacter::ExecuteRessurection(bool immediatly) {
    dead = false;
    StopCurrentRoutine();
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.CurrentlyEventsLocked = true;
    CharacterEntity::ExecuteRessurection(immediatly);
    InfoComponent.Dodge = !immediatly;
    std::vector<int> maxima;
    for (const BaseTickElement& element : StatComponent.BaseTickElements)
        maxima.push_back(element.Max());
    Restore(maxima);
    ResetCombo(kComboResetAction);
    if (MovementComponent) MovementComponent->Sprint(false);
    InfoComponent.CanParry = false;
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
    if (!Authoritative()) return;
    StartCurrentRoutine(RessurectionRoutine(immediatly));
    if (SendsWhenOwned()) StreamComponent->Ressurection();
}

engine::Routine ControllableCharacter::RessurectionRoutine(bool immediatly) {
    const std::weak_ptr<const bool> alive = lifeToken();
    if (immediatly)
        co_await engine::NextFrame();
    else
        co_await engine::Seconds(CharacterStaticInfo::ResTime);
    if (alive.expired()) co_return;
    Resed();
}

void ControllableCharacter::Resed() {
    CharacterEntity::Resed();
    if (!SendsWhenOwned()) return;
    engine::Log::Info("call resed as master");
    StreamComponent->Resed();
}

}  // namespace tharnvale
