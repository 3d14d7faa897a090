// Melee attacks and combos: the request, the choice of the sprint attack or the next combo
// step on the combo window, the attack routine that walks a step's hit segments one physics
// step at a time (turning, hit windows, stamina, trail, stagger protection) and the replica's
// routine that only shows the trails.
//
// The routine holds a WeaponSwing: whatever the data says about closing the hit windows,
// and also when the routine is stopped midway, every box it armed is disarmed when the swing
// ends, so a swing that is over never hits anyone.

#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "game/base/timer_systems.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/effects/effect_object.h"
#include "game/characters/movement/movement_component.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/online/stream_component.h"

namespace tharnvale {

namespace {

const HitInfo* StepAt(const AttackInfo& info, int number) {
    if (number < 0 || static_cast<size_t>(number) >= info.ComboHits.size()) return nullptr;
    return &info.ComboHits[static_cast<size_t>(number)];
}

// Points the character at the swing of the running attack routine while the routine's frame
// lives; the frame goes when the routine ends or is stopped.
class SwingLink {
public:
    SwingLink(WeaponSwing*& slot, WeaponSwing& swing, std::weak_ptr<const bool> alive)
        : slot_(slot), swing_(swing), alive_(std::move(alive)) {
        slot_ = &swing_;
    }
    ~SwingLink() {
        if (!alive_.expired() && slot_ == &swing_) slot_ = nullptr;
    }
    SwingLink(const SwingLink&) = delete;
    SwingLink& operator=(const SwingLink&) = delete;

private:
    WeaponSwing*& slot_;
    WeaponSwing& swing_;
    std::weak_ptr<const bool> alive_;
};

// Hands the routine's step back to the character for the next step's copy when the
// routine's frame goes, unless the character went first.
class StepGiveBack {
public:
    StepGiveBack(HitInfo& spare, HitInfo& step, std::weak_ptr<const bool> alive)
        : spare_(spare), step_(step), alive_(std::move(alive)) {}
    ~StepGiveBack() {
        if (!alive_.expired()) spare_ = std::move(step_);
    }
    StepGiveBack(const StepGiveBack&) = delete;
    StepGiveBack& operator=(const StepGiveBack&) = delete;

private:
    HitInfo& spare_;
    HitInfo& step_;
    std::weak_ptr<const bool> alive_;
};

}  // namespace

// --- requests ---

void ControllableCharacter::ExecuteAttack() {
    executionEventPQ = kAttackEvent;
    const WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
    if (!weapon) return;
    if (!weapon->IsBow() && MovementComponent &&
        MovementComponent->CurrentMovementSpeedAdditive() > kSprintAttackSpeedAdditive)
        SprintAttack();
    else
        SimpleAttack(-1);
}

void ControllableCharacter::SimpleAttack(int number) {
    InfoComponent.ShieldBlock = false;
    if (MovementComponent) MovementComponent->Sprint(false);
    const AttackInfo& info = InfoComponent.AttackInfo;
    const int steps = static_cast<int>(info.ComboHits.size());
    // A move set without combo steps has nothing to play (reported when the weapon was put
    // in hand); the request stays a mark that clears on the next free step.
    if (steps == 0) return;
    const double now = Singleton<TimerSystems>::Current().GlobalTimer();
    if (number == -1) {
        if (lastAttackTime + static_cast<double>(info.ComboDelayBetweenAttacks) > now)
            number = CurrentComboAttack < steps - 1 ? CurrentComboAttack + 1
                                                    : (info.FirstUnique ? 1 : 0);
        else
            number = 0;
    }
    // An opener flag on a one-step set, or a caller's number past the end, starts over.
    if (number < 0 || number >= steps) number = 0;
    CurrentComboAttack = number;
    lastAttackTime = now;
    ExecuteAttack(number);
    if (SendsWhenOwned()) StreamComponent->ExecuteAttack(CurrentComboAttack);
    const HitInfo& step = info.ComboHits[static_cast<size_t>(CurrentComboAttack)];
    if (Authoritative()) {
        InfoComponent.CurrentlyEventsLocked = true;
        StartCurrentRoutine(AttackRoutine(StepCopy(step)));
    } else {
        StartCurrentRoutine(Net_AttackRoutine(step));
    }
}

void ControllableCharacter::ExecuteAttack(int number) {
    if (!Authoritative())
        if (const HitInfo* step = StepAt(InfoComponent.AttackInfo, number))
            StartCurrentRoutine(Net_AttackRoutine(*step));
    CharacterEntity::ExecuteAttack(number);
}

void ControllableCharacter::SprintAttack() {
    if (MovementComponent) MovementComponent->Sprint(false);
    ExecuteSprintAttack();
    InfoComponent.CurrentlyOnlywalk = false;
    if (!Authoritative()) return;
    if (SendsWhenOwned()) StreamComponent->ExecuteSprintAttack();
    InfoComponent.CurrentlyEventsLocked = true;
    StartCurrentRoutine(AttackRoutine(StepCopy(InfoComponent.AttackInfo.SprintAttack)));
}

void ControllableCharacter::DodgeAttack() {
    if (SendsWhenOwned()) StreamComponent->ExecuteDodgeAttack();
    if (MovementComponent) MovementComponent->Sprint(false);
    ExecuteDodgeAttack();
    InfoComponent.CurrentlyOnlywalk = false;
    // A replica only shows it: hits and costs are the owner's.
    if (!Authoritative()) return;
    StartCurrentRoutine(AttackRoutine(StepCopy(InfoComponent.AttackInfo.DodgeAttack)));
}

void ControllableCharacter::CallSpecialSealed(const AttackInfo&) {}

// --- the attack routine ---

HitInfo ControllableCharacter::StepCopy(const HitInfo& step) {
    HitInfo copy = std::move(spareStep);
    spareStep = {};
    copy = step;  // into the buffers taken over
    return copy;
}

void ControllableCharacter::MakeStepRoom() {
    const AttackInfo& moves = InfoComponent.AttackInfo;
    const HitInfo* largest = &moves.SprintAttack;
    auto consider = [&largest](const HitInfo& step) {
        if (step.HSegments.size() > largest->HSegments.size()) largest = &step;
    };
    consider(moves.DodgeAttack);
    for (const HitInfo& step : moves.ComboHits) consider(step);
    if (largest->HSegments.size() > spareStep.HSegments.size()) spareStep = *largest;
}

engine::Routine ControllableCharacter::AttackRoutine(HitInfo step) {
    const std::weak_ptr<const bool> alive = lifeToken();
    const StepGiveBack giveBack(spareStep, step, alive);
    WeaponSwing swing(InfoComponent.CashedWeaponObject.get());
    const SwingLink link(attackSwing, swing, alive);

    InfoComponent.CanParry = false;
    if (MovementComponent) MovementComponent->Sprint(false);
    if (AnimatorComponent) {
        AnimatorComponent->SetAnimationCM(true);
        AnimatorComponent->SetAnimationPhysic(!InfoComponent.CurrentlyOnlywalk);
    }
    bool shooted = false;
    const WeaponObject* held = InfoComponent.CashedWeaponObject.get();
    bool ready = true;
    if (held && held->SubjectNukeID >= 1) {
        InfoComponent.CurrentlyOnlywalk = true;
        PrepareArrow();
        if (SendsWhenOwned()) StreamComponent->PrepareNuke();
    } else if (AnimatorComponent) {
        AnimatorComponent->SetMoveValues(0, 0);
        // The step's hit windows are timed from the swing's "ONFIRE" state. An animation that
        // never gets there gives up after a bound rather than locking the character for good.
        float waited = 0;
        do {
            co_await engine::FixedStep();
            if (alive.expired()) co_return;
            waited += currentFFrame;
        } while (AnimatorComponent && !AnimatorComponent->AttackReady() &&
                 waited < kAttackReadyBoundSeconds);
        ready = AnimatorComponent && AnimatorComponent->AttackReady();
        if (!ready)
            engine::Log::Warning("character " + InfoComponent.GUID +
                                 ": the attack animation never reached \"ONFIRE\"; the attack "
                                 "ends without its hits");
    }

    if (ready) {
        bool attackPayed = false;
        for (const HitSegment& segment : step.HSegments) {
            const std::array<float, 2> shake = {segment.ShakeDuration, segment.ShakeStrength};
            SetCustomAttributes(shake);
            InfoComponent.MultDamage = segment.multDmg;
            InfoComponent.MultDisbalance = segment.multDsbl;
            bool xtrailShowed = false;
            protectBalance = false;
            float time = 0;
            shooted = false;
            while (time <= segment.Duration) {
                if (MovementComponent)
                    MovementComponent->CustomAttackRotation(segment.RotationCurve.Evaluate(time));
                CustomAttackAction(segment, shooted, time);
                if (!xtrailShowed && time > segment.ProtectBalanceStartAt) {
                    if (!attackPayed) PayAttack(step.StaminaCost);
                    attackPayed = true;
                    if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get())
                        weapon->ShowXTrail(segment.Duration - kTrailEarlyEnd,
                                           segment.WeaponBoxNumber);
                    xtrailShowed = true;
                    protectBalance = true;
                }
                time += currentFFrame;
                co_await engine::FixedStep();
                if (alive.expired()) co_return;
            }
        }
        float extraTime = step.ExtraTimeOut;
        while (nextEventPQ == kNoEvent && extraTime > 0) {
            extraTime -= currentFFrame;
            co_await engine::FixedStep();
            if (alive.expired()) co_return;
        }
    }

    // The swing is over: nothing it armed may hit any more, whatever its windows said.
    swing.End();
    AfterAttack();
    if (AnimatorComponent) AnimatorComponent->SetAnimationCM(false);
    if (MovementComponent) MovementComponent->RecalcAngeComparison();
    InfoComponent.CurrentlyOnlywalk = false;
    protectBalance = false;
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
}

engine::Routine ControllableCharacter::Net_AttackRoutine(HitInfo step) {
    const std::weak_ptr<const bool> alive = lifeToken();
    InfoComponent.CanParry = false;
    if (MovementComponent) MovementComponent->Sprint(false);
    for (const HitSegment& segment : step.HSegments) {
        if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get())
            weapon->ShowXTrail(segment.Duration, segment.WeaponBoxNumber);
        float time = 0;
        while (time <= segment.Duration) {
            time += currentFFrame;
            co_await engine::FixedStep();
            if (alive.expired()) co_return;
        }
    }
    if (MovementComponent) MovementComponent->RecalcAngeComparison();
}

// --- hooks ---

void ControllableCharacter::CustomAttackAction(const HitSegment& segment, bool& shooted,
                                               float time) {
    if (!shooted) {
        if (!(time > segment.CollisionTime)) return;
        ActiveHitCollision(segment.WeaponBoxNumber);
        shooted = true;
    }
    if (time > segment.EndCollisionTime) {
        if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get()) {
            weapon->EnableCollision(false);
            if (WeaponObject* second = weapon->SecondWeapon()) second->EnableCollision(false);
        }
    }
}

void ControllableCharacter::ActiveHitCollision(int WeaponBoxNumber) {
    protectBalance = true;
    WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
    if (!weapon) return;
    if (weapon->SubjectNukeID >= 1) {
        // An arrow already shot (a second window of the same step) or never drawn is not
        // there to shoot again.
        EffectObject* nuke = InfoComponent.CashedNuke.get();
        if (!nuke) return;
        const engine::Vector3 start =
            nuke->transform().position() - nuke->transform().right() * kShotOffsetRight;
        const engine::Transform* body = BodyRoot();
        const engine::Vector3 bodyEuler = body ? body->localEulerAngles() : engine::Vector3{};
        const engine::Vector3 aim{CorrectXcor(), bodyEuler.y, bodyEuler.z};
        ShotNuke(start, aim);
        if (SendsWhenOwned()) StreamComponent->ShotNuke(start, aim);
        return;
    }
    if (WeaponBoxNumber < WeaponObject::kWeaponBox || WeaponBoxNumber > 2) return;
    // Opening a window clears the hit-once list, so each target can be hit once more.
    if (attackSwing)
        attackSwing->Arm(WeaponBoxNumber, true);
    else
        weapon->ArmBox(WeaponBoxNumber, true);
}

void ControllableCharacter::PayAttack(int) {}

void ControllableCharacter::AfterAttack() {
    InfoComponent.CurrentlyEventsLocked = false;
    executionEventPQ = kNoEvent;
}

void ControllableCharacter::SetCustomAttributes(std::span<const float>) {}

float ControllableCharacter::CorrectXcor() {
    return 0;
}

}  // namespace tharnvale
