// The NPC's attacks, the damage it deals and takes, its death with the local player's
// rewards, its rising and its end.

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/log_parts.h"
#include "engine/core/scenes.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "game/ai/ai_entity.h"
#include "game/ai/hate_list.h"
#include "game/ai/models/ai_models.h"
#include "game/ai/npc_rewards.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/animation/animator_component.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/effects/effect_object.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/calculator/damage_formula.h"
#include "game/online/room_service_manager.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale {

using engine::Log;

namespace {

// The NPC's body moves and collides through its controller again.
void EnableController(CharacterEntity& c, bool on) {
    if (!c.MovementComponent) return;
    c.MovementComponent->SetCCEnabled(on);
    if (engine::CharacterController* controller = c.MovementComponent->characterController())
        controller->SetEnabled(on);
}

std::string Id(const AIEntity& npc) {
    return "npc " + npc.InfoComponent.GUID;
}

// A striker by its player's name where it has one (the ids of players are not known ahead).
std::string StrikerName(const std::string& sender) {
    const CharacterEntity* striker =
        engine::Engine::CurrentOrNull()
            ? Singleton<EntityManager>::Current().GetCharacterEntity(sender)
            : nullptr;
    if (striker && !striker->InfoComponent.NickNameCharacter.empty())
        return striker->InfoComponent.NickNameCharacter;
    if (sender == PlayerEntity::MainCharacterGUID() && !PlayerEntity::CurrentCharacter.Name.empty())
        return PlayerEntity::CurrentCharacter.Name;
    return sender.empty() ? std::string("nobody") : sender;
}

}  // namespace

void AIEntity::SwitchController(bool on) {
    EnableController(*this, on);
}

float AIEntity::CurrentOnlineScale() {
    if (!PlayerEntityOperator::IsNet || !engine::Engine::CurrentOrNull()) return 1;
    return OnlineScale(true, Singleton<RoomServiceManager>::Current().countPlayers);
}

// --- attacks ---

void AIEntity::ExecuteAttack() {
    if (!budget_.Spend(random())) return;
    SyncBudget();
    // Every swing and hit logs: in parts, so a line no sink takes is never built.
    engine::LogParts(engine::LogLevel::Info, "npc ", InfoComponent.GUID, ": attack, ", hitCounter,
                     " left");
    ControllableCharacter::ExecuteAttack();
    EnableController(*this, true);
}

void AIEntity::ExecuteAttackNumber(int number) {
    const size_t steps = InfoComponent.AttackInfo.ComboHits.size();
    if (number < 0 || static_cast<size_t>(number) >= steps) {
        Log::Warning(Id(*this) + ": no attack " + std::to_string(number) + " in a combo of " +
                     std::to_string(steps));
        return;
    }
    InfoComponent.ShieldBlock = false;
    InfoComponent.CurrentlyEventsLocked = true;
    engine::LogParts(engine::LogLevel::Info, "npc ", InfoComponent.GUID, ": attack ", number);
    SimpleAttack(number);
    EnableController(*this, true);
}

void AIEntity::CallSpecialSealed(int number) {
    if (number < 0 || static_cast<size_t>(number) >= _sealedSpells.ComboHits.size()) {
        Log::Warning(Id(*this) + ": no special attack " + std::to_string(number));
        return;
    }
    InfoComponent.CurrentlyEventsLocked = true;
    // Marked as executing, so that a strike requested in the same frame waits for the special
    // to end instead of starting on the next step and cutting it.
    executionEventPQ = kAttackEvent;
    InfoComponent.ShieldBlock = false;
    const HitInfo hit = _sealedSpells.ComboHits[static_cast<size_t>(number)];
    if (AnimatorComponent) AnimatorComponent->ExecuteSealedSpell(number);
    EnableController(*this, true);
    Log::Info(Id(*this) + ": special " + std::to_string(number));
    StartCurrentRoutine(AttackRoutine(hit));
}

void AIEntity::TakeWeapon(std::uint32_t id, int state) {
    Log::Info(Id(*this) + ": weapon " + std::to_string(id));
    SetWeapon(id, state, true);
    if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get()) {
        WireWeapon(*weapon);
        if (WeaponObject* second = weapon->SecondWeapon()) WireWeapon(*second);
    }
}

void AIEntity::ExecuteCastSpell(int metaSpellID, std::shared_ptr<const MetaSpell>) {
    if (InfoComponent.CurrentlyEventsLocked) return;
    std::shared_ptr<const MetaSpell> spell = FetchSpell(metaSpellID);
    if (!spell) {
        Log::Warning(Id(*this) + ": no spell " + std::to_string(metaSpellID));
        return;
    }
    Log::Info(Id(*this) + ": cast " + std::to_string(metaSpellID));
    ControllableCharacter::ExecuteCastSpell(metaSpellID, std::move(spell));
}

bool AIEntity::Fighting() const {
    const AIBehaviour* model = AI_Behaviour.get();
    if (!model) return false;
    // Every stage of the first boss fights; other models fight in state 0.
    if (dynamic_cast<const AI_Boss_First*>(model)) return model->CurrentNumericState >= 0;
    return model->CurrentNumericState == 0;
}

void AIEntity::AfterAttack() {
    // A fighter out of sight keeps its controller, as when its render state changes.
    const bool rendered = SkinComponent && SkinComponent->Renderable;
    EnableController(*this, rendered || Fighting());
    ControllableCharacter::AfterAttack();
}

float AIEntity::CorrectXcor() {
    engine::Transform* body = BodyRoot();
    if (!body) return 0;
    if (InfoComponent.TargetLocked && lastTarget.get()) {
        // Measured from where the shot leaves, the drawn arrow or else the body's own lock
        // point at chest height: from the feet, a near target's lock point looks so high
        // that the shot passes over its head.
        engine::Vector3 from = body->position();
        if (const EffectObject* arrow = InfoComponent.CashedNuke.get(); arrow && HoldsArrow(*arrow))
            from = arrow->transform().position();
        else if (const engine::Collider* lock =
                     SkinComponent ? SkinComponent->LockCollider() : nullptr)
            from = lock->transform().position();
        const engine::Vector3 to = lastTarget->transform().position() - from;
        const float flat = std::sqrt(to.x * to.x + to.z * to.z);
        return -std::atan2(to.y, flat) * 57.29578f;
    }
    return body->localEulerAngles().x;
}

void AIEntity::ChangeRenderState(bool wantRender) {
    if (!SkinComponent) return;
    SkinComponent->Renderable = wantRender;
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(wantRender);
    if (dead) {
        SkinComponent->ActiveIK(false);
        EnableController(*this, false);
        return;
    }
    SkinComponent->ActiveIK(wantRender);
    EnableController(*this, wantRender || Fighting());
}

// --- as attacker ---

void AIEntity::ExecutePhysDamage(const std::string& ownerGuid, const engine::Vector3& point,
                                 bool ignoreShield) {
    CharacterEntity* target = Character(ownerGuid);
    if (!target || target->InfoComponent.Dodge) return;
    if (!ignoreShield && target->InfoComponent.CanParry) {
        if (engine::Engine::CurrentOrNull())
            Singleton<CameraProccesor>::Current().ShakeCamera(0.1f, 0.2f);
        ExecuteDisbalanced(100, true, false);
        return;
    }
    const std::vector<int>& d = Singleton<EntityManager>::Current().GetDefence(ownerGuid);
    const int attack = static_cast<int>(
        InfoComponent.MultDamage * static_cast<float>(StatusComponent.CollectPAR(_attackRate)));
    const int damage = CalculateDamage(d.empty() ? 0 : d[0], attack);
    const int disbalance =
        static_cast<int>(InfoComponent.MultDisbalance * static_cast<float>(_disbalanceAttack));
    engine::LogParts(engine::LogLevel::Info, "npc ", InfoComponent.GUID, ": hit ", ownerGuid,
                     " for ", damage);
    Singleton<EntityManager>::Current().SetDamage(ownerGuid, InfoComponent.GUID, damage, disbalance,
                                                  point);
    // A player of another peer takes the hit on that peer's own device; here it is only seen.
    if (tharnvale::StreamComponent* stream = OwnStream())
        stream->SimpleDamage(ownerGuid, damage, disbalance, point);
}

void AIEntity::ExecutePhysicSpellDamage(const std::string& ownerGuid, int spellDamage,
                                        int disbalance, int collEffect) {
    SpellDamage(true, ownerGuid, spellDamage, disbalance, collEffect);
}

void AIEntity::ExecuteMagicSpellDamage(const std::string& ownerGuid, int spellDamage,
                                       int disbalance, int collEffect) {
    SpellDamage(false, ownerGuid, spellDamage, disbalance, collEffect);
}

void AIEntity::SpellDamage(bool physical, const std::string& ownerGuid, int spellDamage,
                           int disbalance, int collEffect) {
    CharacterEntity* target = Character(ownerGuid);
    if (!target || target->InfoComponent.Dodge) return;
    int damage = 0;
    if (spellDamage != 0) {
        // Against the physical or the magical defence, with the matching attack rating.
        const size_t kind = physical ? 0 : 1;
        const std::vector<int>& d = Singleton<EntityManager>::Current().GetDefence(ownerGuid);
        const int rating = physical ? StatusComponent.CollectPAR(_attackRate)
                                    : StatusComponent.CollectMAR(_attackRate);
        damage = CalculateDamage(d.size() <= kind ? 0 : d[kind], spellDamage + rating);
    }
    engine::Transform* body = target->BodyRoot();
    const engine::Vector3 point =
        (body ? body->position() : engine::Vector3::zero()) + engine::Vector3(0, 1, 0);
    EntityManager& manager = Singleton<EntityManager>::Current();
    manager.SetDamage(ownerGuid, InfoComponent.GUID, damage, disbalance, point);
    manager.SetCollisionEffect(ownerGuid, collEffect);
    if (tharnvale::StreamComponent* stream = OwnStream())
        stream->Damage(ownerGuid, damage, disbalance, collEffect, point);
}

std::vector<EntityWrapper*> AIEntity::SphereCastWrappers(const engine::Vector3& point,
                                                         float radius) {
    std::vector<EntityWrapper*> found;
    if (!(radius > 0) || !engine::Engine::CurrentOrNull()) return found;
    const std::vector<engine::RaycastHit> hits =
        engine::Physics::SphereCastAll(point, radius, engine::Vector3::up(), radius * radius,
                                       WithAggroVolumes(InfoComponent.TargetLayerWrappers));
    const float reach = radius + 3;
    for (const engine::RaycastHit& hit : hits) {
        engine::Collider* c = hit.collider.get();
        EntityWrapper* w = c ? c->gameObject().GetComponentInParent<EntityWrapper>() : nullptr;
        if (!w || !w->Ally) continue;
        if ((w->transform().position() - point).sqrMagnitude() >= reach * reach) continue;
        if (std::find(found.begin(), found.end(), w) == found.end()) found.push_back(w);
    }
    return found;
}

// --- as target ---

void AIEntity::GettedDamage(const std::string& sender, int damaged, int disBalance,
                            const engine::Vector3& point) {
    if (dead) return;
    HateAdd(net_hateDictionary, sender, damaged);
    // The owner applies the hit; a replica only remembers who hurt it, for when it inherits.
    if (InfoComponent.Sync && !OwnedHere()) return;
    RecalcMobAgr(sender);
    const int applied = ScaledDamage(damaged, CurrentOnlineScale());
    // In a room the owner says whose blow it took, a peer's too: a blow struck elsewhere
    // is seen there only by its health falling.
    if (InfoComponent.Sync)
        Log::Info(Id(*this) + ": hurt by " + StrikerName(sender) + " for " +
                  std::to_string(applied));
    ControllableCharacter::GettedDamage(sender, applied, disBalance, point);
    if (dead || destroyed) return;
    // The HP share is set again from itself, as a peer's would be, without losing a point.
    BaseTickElement& hp = StatComponent.Hp();
    const float fraction =
        hp.Max() > 0 ? static_cast<float>(hp.Current()) / static_cast<float>(hp.Max()) : 0.0f;
    hp.SetCurrent(HPForFraction(hp.Max(), fraction));
    hp.Changed.Raise(hp.Percent());
}

void AIEntity::Net_OneSideDamage(const std::string& sender, int damaged, int disBalance,
                                 const engine::Vector3& point) {
    BeginDrawUIBAR();
    if (!InfoComponent.Sync || OwnedHere()) return;
    // The owner decides what the hit does; here it is only seen, and remembered for when
    // the owner leaves and the list names the heir.
    if (!dead) HateAdd(net_hateDictionary, sender, damaged);
    DamageView(damaged, point);
    if (tharnvale::StreamComponent* stream = StreamComponent.get())
        stream->SimpleDamageAsOther(sender, damaged, disBalance, point);
}

void AIEntity::DefenceChanged() {
    StatComponent.Defence = {StatusComponent.CollectPD(defence.empty() ? 0 : defence[0]),
                             StatusComponent.CollectMD(defence.size() < 2 ? 0 : defence[1])};
    ControllableCharacter::DefenceChanged();
}

// --- death ---

void AIEntity::ExecuteDeath() {
    if (dead) return;
    net_hateDictionary.clear();
    dead = true;
    SetMovementDeltas(0, 0);
    ControllableCharacter::ExecuteDeath();
    if (AI_Behaviour) AI_Behaviour->BrainOff();
    Log::Info(Id(*this) + ": died");
    GrantRewards();
}

void AIEntity::GrantRewards() {
    // Raised at every death here, before the reward gates: a boss fight ends when its boss
    // falls, whether or not the kill pays (killed from range, or after the player died).
    Defeated.Raise();
    CharacterEntity* player = Character(PlayerGUID());
    engine::Transform* body = BodyRoot();
    RewardGate gate;
    gate.playerDead = player && player->dead;
    if (player && body)
        if (engine::Transform* at = player->BodyRoot())
            gate.playerDistance = (at->position() - body->position()).sqrMagnitude();
    gate.penalty = penalty;
    if (!gate.Near()) {
        Log::Info(Id(*this) + ": no reward, the player is " +
                  (gate.playerDead        ? "dead"
                   : !gate.playerDistance ? "absent"
                                          : "too far"));
        return;
    }
    const bool hasEffect = !particleDeathPrefab.empty();
    if (hasEffect && body && engine::Engine::CurrentOrNull()) {
        if (engine::SceneObject* effect =
                engine::Engine::Current().scenes().Instantiate(particleDeathPrefab)) {
            effect->transform().SetPosition(body->position());
            effect->SetActive(true);
        }
    }
    if (gate.penalty) return;
    const DropRoll roll =
        RollDrops({dropChances, dropIds, dropCounts, goldDrop}, hasEffect, random());
    NpcRewards& rewards = NpcRewards::Current();
    if (roll.gold && rewards.addGold) rewards.addGold(*roll.gold);
    if (!woLoot && !roll.loot.empty()) {
        const engine::Vector3 at =
            (body ? body->position() : engine::Vector3::zero()) + engine::Vector3(0, 0.5f, 0);
        if (rewards.placeLoot) rewards.placeLoot(InfoComponent.GUID, roll.loot, at);
        for (const DropRow& row : roll.loot)
            Log::Info(Id(*this) + ": drops " + std::to_string(row.id) + " x" +
                      std::to_string(row.count));
    }
    const std::uint32_t exp = ScaledExp(expReward, CurrentOnlineScale());
    if (rewards.addExp) rewards.addExp(exp);
    Log::Info(Id(*this) + ": reward gold " + (roll.gold ? std::to_string(*roll.gold) : "none") +
              ", exp " + std::to_string(exp));
    lastRewards_ = Granted{roll.loot, roll.gold, exp};
    if (!hasEffect) return;
    // The other peers drop their copies with this one.
    if (InfoComponent.Sync && OwnedHere()) StreamComponent->WillBeDestroyed();
    Destroy();
}

void AIEntity::ForceDead() {
    if (dead) return;
    StartCurrentRoutineBeside(DeadFalling([this] {
        // The fall ends here: a death that destroys the NPC must not stop the routine it
        // runs in.
        InfoComponent.RoutineCurrentEvent = {};
        woLoot = true;
        ExecuteDeath();
    }));
}

void AIEntity::ExecuteRessurection(bool immediatly) {
    penalty = false;
    net_latestTimeResp = kAlive;
    ControllableCharacter::ExecuteRessurection(immediatly);
    // The character's resurrection turns the feet and head passes on; an NPC no camera sees
    // keeps them off, as its render state says.
    if (SkinComponent) SkinComponent->ActiveIK(SkinComponent->Renderable);
    // A replica rises as its owner says, with its brain left to the owner.
    if (AI_Behaviour && (!InfoComponent.Sync || OwnedHere())) AI_Behaviour->BrainOn();
}

void AIEntity::Resed() {
    if (SkinComponent && SkinComponent->Renderable) {
        EnableController(*this, true);
        SkinComponent->ActiveIK(true);
    }
    ControllableCharacter::Resed();
}

void AIEntity::Destroy() {
    if (destroyed) return;
    destroyed = true;
    Defeated.Clear();
    if (AI_Behaviour) AI_Behaviour->Destroy();
    ControllableCharacter::Destroy();
}

}  // namespace tharnvale
