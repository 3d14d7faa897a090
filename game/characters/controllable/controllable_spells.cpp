// Spell casting and healing. A cast pays its costs, turns the caster along the spell's curve
// for its controlled phase, releases the spell once its cast time is reached and keeps the
// character busy for the rest of its timing. A magical release is a pooled effect (a
// projectile whose impact applies the spell, or an area applied at once in front of the
// caster); an arm release is a hit box on the hands that applies it to each body it touches.
// What a released effect applies is found when it fires, by the caster's id: the caster may
// be gone by then, and then nothing applies.
//
// The herb regenerates 6 HP every 0.1 s for 5.6 s from 0.3 s into its "ONFIRE" state. It runs
// beside the action routine; a herb whose animation never gets there (another action took
// the body first) gives up without healing, and its end never unlocks an action that began
// after it.

#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "game/app/sound/audio_manager.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/effects/arm_box_behaviour.h"
#include "game/characters/effects/nuke_behaviour.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/movement_component.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/online/stream_component.h"

namespace tharnvale {

namespace {

constexpr float kHealReadyBoundSeconds = 2.0f;
constexpr float kHealSoundDelay = 0.3f;
constexpr int kHealRegenValue = 6;
constexpr float kHealRegenTick = 0.1f;
constexpr float kHealProtectSeconds = 0.6f;
constexpr float kHealWholeSeconds = 5;

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

}  // namespace

std::string ControllableCharacter::CastRefusal(const MetaSpell& spell) {
    SubjectEntity* shape = Singleton<EntityObjectsSystem>::Current().AskItem(spell.RealisePrefabId);
    const std::string id = std::to_string(spell.RealisePrefabId);
    if (!shape) return "no template " + id + " to release";
    if (!spell.RealiseNukeArea) {
        if (!dynamic_cast<ArmBoxBehaviour*>(shape)) return "template " + id + " is not an arm box";
    } else if (spell.Nuke) {
        if (!dynamic_cast<NukeBehaviour*>(shape)) return "template " + id + " is not a projectile";
    } else if (!dynamic_cast<EffectObject*>(shape)) {
        return "template " + id + " is not an effect";
    }
    return {};
}

void ControllableCharacter::ExecuteCastSpell(int metaSpellID,
                                             std::shared_ptr<const MetaSpell> metaSpell) {
    if (!metaSpell) metaSpell = FetchSpell(metaSpellID);
    // Ids and records come from the buffer, saves and peers: refuse them before anything is
    // paid, locked or taken from the pool.
    if (!metaSpell) {
        engine::Log::Warning("character " + InfoComponent.GUID + ": no spell " +
                             std::to_string(metaSpellID) + " to cast");
        return;
    }
    if (const std::string refusal = CastRefusal(*metaSpell); !refusal.empty()) {
        engine::Log::Warning("character " + InfoComponent.GUID + ": spell " +
                             std::to_string(metaSpell->MetaID) + " cannot be cast: " + refusal);
        return;
    }
    executionEventPQ = kCastEvent;
    if (MovementComponent) MovementComponent->Sprint(false);
    CharacterEntity::ExecuteCastSpell(metaSpellID, metaSpell);
    if (!Authoritative()) return;
    StopCurrentRoutine();
    InfoComponent.ShieldBlock = false;
    InfoComponent.CurrentlyEventsLocked = true;
    StartCurrentRoutine(CastRoutine(
        metaSpell, metaSpell->RealiseNukeArea ? CastRelease::Magical : CastRelease::Arm));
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

engine::Routine ControllableCharacter::CastRoutine(std::shared_ptr<const MetaSpell> spell,
                                                   CastRelease release) {
    const std::weak_ptr<const bool> alive = lifeToken();
    PrepareCastSpell();
    InfoComponent.CurrentlyOnlywalk = spell->SpelCastWithWalk;
    StatComponent.DecreaseFull(spell->Costs);
    const float beginProtect = spell->BeginProtectBalanceTime;
    if (SendsWhenOwned()) StreamComponent->CastSpell(spell->MetaID);
    const float castTime = spell->CastTime;
    const float moneveourTime = spell->MoneveurTime;
    const float ostatok = spell->CastTime + spell->AfterCastDelay - spell->MoneveurTime;
    bool wantCast = true;
    float time = 0;
    while (time < moneveourTime) {
        protectBalance = time > beginProtect;
        if (MovementComponent) MovementComponent->LookBySpeed(spell->RotationCurve.Evaluate(time));
        if (time >= castTime && wantCast) {
            wantCast = false;
            if (release == CastRelease::Magical)
                MagicalSpellRealise(spell, BodyRoot());
            else
                ArmSpellRealise(spell);
            if (alive.expired()) co_return;
        }
        co_await engine::FixedStep();
        if (alive.expired()) co_return;
        time += currentFFrame;
    }
    if (ostatok > 0) {
        co_await engine::Seconds(ostatok);
        if (alive.expired()) co_return;
    }
    AfterCastSpell();
}

EffectObject* ControllableCharacter::MagicalSpellRealise(
    const std::shared_ptr<const MetaSpell>& spellInfo, engine::Transform* wrapper) {
    if (!wrapper) return nullptr;
    const engine::Quaternion rotation =
        MovementComponent ? MovementComponent->GetFromEuler(CorrectXcor()) : wrapper->rotation();
    EffectObject* effect =
        RealiseSpell(spellInfo->RealisePrefabId, wrapper->localPosition(), rotation);
    if (!effect) return nullptr;
    engine::Log::Info("character " + InfoComponent.GUID + ": spell " +
                      std::to_string(spellInfo->MetaID) + " released");
    if (SendsWhenOwned())
        StreamComponent->RealiseSpell(effect->ID, effect->transform().localPosition(), rotation);
    CastSpellLogic(spellInfo, effect);
    return effect;
}

void ControllableCharacter::CastSpellLogic(const std::shared_ptr<const MetaSpell>& spellInfo,
                                           EffectObject* effectObject) {
    if (!spellInfo->Nuke) {
        const engine::Transform* root = BodyRoot();
        if (!root) return;
        SphereCastArea(root->position() + root->forward() * spellInfo->forwarRangeCharacter,
                       spellInfo);
        return;
    }
    auto* nuke = dynamic_cast<NukeBehaviour*>(effectObject);
    if (!nuke) return;
    // The missile outlives the cast and maybe the caster: it finds the caster by id.
    const std::string caster = InfoComponent.GUID;
    nuke->OnCollised.push_back([caster, spellInfo](const engine::Vector3& point) {
        auto* self = dynamic_cast<ControllableCharacter*>(Manager().GetCharacterEntity(caster));
        if (!self || !engine::IsFinite(point)) return;
        engine::Log::Info("character " + caster + ": spell " + std::to_string(spellInfo->MetaID) +
                          " impact");
        self->SphereCastArea(point, spellInfo);
    });
}

void ControllableCharacter::SphereCastArea(const engine::Vector3& position,
                                           const std::shared_ptr<const MetaSpell>& spellInfo) {
    std::vector<EntityWrapper*> wrappers = SphereCastWrappers(position, spellInfo->Radius);
    engine::Log::Info("character " + InfoComponent.GUID + ": spell " +
                      std::to_string(spellInfo->MetaID) + " applies at (" + Number(position.x) +
                      ", " + Number(position.y) + ", " + Number(position.z) + ") to " +
                      std::to_string(wrappers.size()) + " bodies");
    const bool side = SkinComponent && SkinComponent->Ally();
    Manager().ApplyDefinitionSpell(InfoComponent.GUID, side, wrappers, spellInfo);
}

EffectObject* ControllableCharacter::ArmSpellRealise(
    const std::shared_ptr<const MetaSpell>& spellInfo) {
    EffectObject* released = ArmRealiseSpell(spellInfo->RealisePrefabId, true);
    auto* box = dynamic_cast<ArmBoxBehaviour*>(released);
    if (!box) return released;
    engine::Log::Info("character " + InfoComponent.GUID + ": spell " +
                      std::to_string(spellInfo->MetaID) + " released on hand " +
                      std::to_string(box->hand));
    const std::string caster = InfoComponent.GUID;
    const bool side = SkinComponent && SkinComponent->Ally();
    box->OnCollisedWrapper.push_back([caster, side, spellInfo](EntityWrapper& body) {
        if (!Manager().GetCharacterEntity(caster)) return;
        engine::Log::Info("character " + caster + ": spell " + std::to_string(spellInfo->MetaID) +
                          " impact on " + body.OwnerGUID);
        Manager().ApplyDefinitionSpell(caster, side, body, spellInfo);
    });
    if (SendsWhenOwned()) StreamComponent->ArmRealiseSpell(box->ID);
    return box;
}

// --- healing ---

void ControllableCharacter::ExecuteHealing() {
    protectBalance = false;
    InfoComponent.CurrentlyEventsLocked = true;
    StopRoutineHandle(healCoroutine);
    CharacterEntity::ExecuteHealing();
    healCoroutine = Manager().StartRoutine(HealingRoutine());
    if (SendsWhenOwned()) StreamComponent->ExecuteHealing();
}

engine::Routine ControllableCharacter::HealingRoutine() {
    const std::weak_ptr<const bool> alive = lifeToken();
    // An action started after the herb (a stagger, a death) owns the body from then on.
    const std::uint64_t actionAtHerb = InfoComponent.RoutineCurrentEvent.id();
    auto overtaken = [this, actionAtHerb] {
        return dead || InfoComponent.RoutineCurrentEvent.id() != actionAtHerb;
    };
    regenTime = 0;
    float waited = 0;
    while (!(AnimatorComponent && AnimatorComponent->AttackReady())) {
        if (overtaken() || waited >= kHealReadyBoundSeconds || !AnimatorComponent) {
            engine::Log::Info("character " + InfoComponent.GUID + ": the herb was cut short");
            co_return;
        }
        co_await engine::NextFrame();
        if (alive.expired()) co_return;
        waited += engine::Time::deltaTime();
    }
    co_await engine::Seconds(kHealSoundDelay);
    if (alive.expired() || dead) co_return;
    if (SkinComponent)
        if (engine::AudioSource* body = SkinComponent->GetWrapperSource())
            Singleton<AudioManager>::Current().PlaySound(*body, kEatingSound);
    if (!Authoritative()) co_return;
    protectBalance = true;
    StatComponent.ChangeHpRegenValue(kHealRegenValue);
    StatComponent.Hp().SetTickRate(kHealRegenTick);
    engine::Log::Info("character " + InfoComponent.GUID + ": heal");
    // A death mid-herb ends the regeneration with it.
    auto endRegen = [this] {
        StatComponent.ChangeHpRegenValue(0);
        StatComponent.Hp().SetTickRate(0);
    };
    co_await engine::Seconds(kHealProtectSeconds);
    if (alive.expired()) co_return;
    if (dead) {
        endRegen();
        co_return;
    }
    if (!overtaken()) {
        protectBalance = false;
        InfoComponent.CurrentlyEventsLocked = false;
    }
    while (regenTime < kHealWholeSeconds) {
        co_await engine::Seconds(1);
        if (alive.expired()) co_return;
        if (dead) {
            endRegen();
            co_return;
        }
        regenTime += 1;
        if (SendsWhenOwned())
            StreamComponent->ChangedCurrentPercentHp(StatComponent.Hp().Percent());
    }
    endRegen();
    engine::Log::Info("character " + InfoComponent.GUID + ": heal ended");
}

}  // namespace tharnvale
