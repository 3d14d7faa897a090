// The NPC's set-up, brain, frame and physics steps, and what its brain asks of it.

#include "game/ai/ai_entity.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/nav/navigation.h"
#include "game/ai/hate_list.h"
#include "game/ai/models/ai_models.h"
#include "game/ai/states/peaceful_states.h"
#include "game/characters/animation/animator_component.h"
#include "game/characters/body/render_mesh_caller.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale {

using engine::Log;

AIEntity::AIEntity() {
    InfoComponent.Local = true;
    SetSide(false);
}

AIEntity::~AIEntity() {
    // The model unsubscribes from this NPC's events while they still exist.
    if (AI_Behaviour) AI_Behaviour->Destroy();
}

CharacterEntity* AIEntity::Character(const std::string& guid) {
    if (!engine::Engine::CurrentOrNull()) return nullptr;
    return Singleton<EntityManager>::Current().GetCharacterEntity(guid);
}

// --- set-up ---

void AIEntity::WireWeapon(WeaponObject& weapon) {
    if (SkinComponent) weapon.SetIgnore(SkinComponent->GetWrapperHitCollisions());
    weapon.CollisedWrapper = engine::Action<const std::string&, const engine::Vector3&, bool>(
        [this](const std::string& guid, const engine::Vector3& point, bool ignoreShield) {
            ExecutePhysDamage(guid, point, ignoreShield);
        });
    weapon.OnWallBreaked = engine::Action<>([this] { WallBreak(); });
}

void AIEntity::SetDataAI(const NPCData& npc, bool ignoreAnimator, bool initFirst) {
    dead = false;
    // Each NPC draws its own sequence, the same for the same run seed and id.
    std::uint64_t seed =
        engine::Engine::CurrentOrNull() ? engine::Engine::CurrentOrNull()->options().seed : 1;
    for (const char ch : InfoComponent.GUID)
        seed = (seed ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
    random().Seed(seed);
    if (npc.EquipedWeapon) {
        SetWeapon(npc.WeaponID, 0, ignoreAnimator);
    } else if (SkinComponent) {
        WeaponObject* own = SkinComponent->GetCashedWeaponFromWrapper();
        InfoComponent.CashedWeaponObject = own;
        if (own) {
            WireWeapon(*own);
            if (WeaponObject* second = own->SecondWeapon()) WireWeapon(*second);
        }
        PrepareFirstSwing();
    }

    StatComponent.Hp().ChangeMaxValue(npc.Hp);
    StatComponent.Mp().ChangeMaxValue(kMaxMp);
    StatComponent.Mp().SetRegenValue(kMpRegen);
    StatComponent.Stamina().ChangeMaxValue(npc.Stamina);
    StatComponent.Balance().ChangeMaxValue(npc.DefenceAt(2));
    // A fresh NPC starts full; its rising refills it again.
    for (BaseTickElement* e : {&StatComponent.Hp(), &StatComponent.Mp(), &StatComponent.Stamina(),
                               &StatComponent.Balance()})
        e->SetCurrent(e->Max());
    defence = {npc.DefenceAt(0), npc.DefenceAt(1)};
    StatComponent.Defence = defence;

    _rangeAgr = npc.AgrRange;
    _distanceAttack = npc.AttackDistance;
    _attackRate = npc.AttackRate;
    _disbalanceAttack = npc.DisbalanceAttack;
    _mobName = npc.NpcName;

    budget_.SetUp(npc.CountAttackCombo, npc.RestoreHitCount);
    SyncBudget();

    if (npc.CustomAttackInfo && npc.customAttackInfo)
        InfoComponent.AttackInfo = *npc.customAttackInfo;
    _sealedSpells = npc.specialInfo.value_or(AttackInfo{});
    Move_Speed = npc.Base_Move_Speed;
    expReward = npc.ExpReward;
    if (CotrollableMovementComponent* movement = ControllableMovement()) {
        movement->SetBaseMoveSpeed({.walk = WalkSpeed(), .run = RunSpeed()});
    }

    fightModels = npc.FightModel;
    DetermineAIModel(npc.FightModel, initFirst);

    if (SkinComponent) {
        SkinComponent->ActiveIK(true);
        if (WeaponObject* weapon = InfoComponent.CashedWeaponObject.get()) {
            weapon->FF = true;
            if (WeaponObject* second = weapon->SecondWeapon()) second->FF = true;
        }
        if (npc.AgrRange > 0) {
            SkinComponent->SetRadiusAgr(npc.AgrRange);
            SkinComponent->SubscribePawn(engine::Action<const std::string&, bool>(
                [this](const std::string& guid, bool force) { AgrBoxCallback(guid, force); }));
            SkinComponent->SetActiveAgrColliderPawn(true);
        }
        if (RenderMeshCaller* hook = SkinComponent->GetRenderCaller()) {
            hook->triggerView =
                engine::Action<bool>([this](bool seen) { ChangeRenderState(seen); });
            ChangeRenderState(hook->CurrenVisible());
        }
    }
    particleDeathPrefab = npc.ParticleAfterDeath;
    if (SkinComponent) {
        SkinComponent->SetDeathCollision();
        SkinComponent->DeadTrigger = engine::Action<>([this] { ForceDead(); });
    }
}

void AIEntity::SetDrop(std::vector<int> goldReward, std::vector<std::uint32_t> lootIds,
                       std::vector<int> counts, std::vector<float> lootCH) {
    goldDrop = std::move(goldReward);
    dropIds = std::move(lootIds);
    dropCounts = std::move(counts);
    dropChances = std::move(lootCH);
}

void AIEntity::DetermineAIModel(AI_Models model, bool initFirst) {
    if (std::unique_ptr<AIBehaviour> made = MakeAIModel(model)) {
        // The model it replaces takes its agent object and subscriptions with it.
        if (AI_Behaviour) AI_Behaviour->Destroy();
        AI_Behaviour = std::move(made);
    } else {
        Log::Warning("npc " + InfoComponent.GUID + ": fight model " +
                     std::to_string(static_cast<int>(model)) +
                     " has no behaviour model; it keeps the one it has");
        if (AI_Behaviour && initFirst) AI_Behaviour->Destroy();
        if (AI_Behaviour && initFirst) AI_Behaviour = MakeAIModel(fightModels);
    }
    if (initFirst && AI_Behaviour) AI_Behaviour->Init(*this);
}

// --- the brain ---

void AIEntity::Brain(bool on) {
    if (!AI_Behaviour) return;
    // A replica's brain belongs to its owner.
    if (InfoComponent.Sync && !OwnedHere()) return;
    if (on)
        AI_Behaviour->BrainOn();
    else
        AI_Behaviour->BrainOff();
    // The controller was last set for the state before: a boss out of sight whose brain goes
    // on would otherwise stand with its controller off until it is next seen.
    if (SkinComponent) ChangeRenderState(SkinComponent->Renderable);
}

void AIEntity::BeginDrawUIBAR() {
    if (AI_Behaviour) AI_Behaviour->BeginDrawUIBAR();
}

void AIEntity::Cancer() {
    if (AI_Behaviour) AI_Behaviour->Cancel();
}

void AIEntity::AgrBoxCallback(const std::string& guid, bool force) {
    if (dead || destroyed) return;
    // Arrivals rank only on the owner, whose list picks the target for every peer.
    if (InfoComponent.Sync && OwnedHere() && HateArrive(net_hateDictionary, guid))
        SwitchController(true);
    WantFightCallback.Raise(guid, PlayerEntityOperator::IsNet ? force : true);
}

void AIEntity::RecalcMobAgr(const std::string& sender) {
    if (net_hateDictionary.size() >= 2) {
        const std::optional<std::string> before = HateTop(net_hateDictionary);
        HateSort(net_hateDictionary);
        const std::string top = net_hateDictionary.front().first;
        const std::string target = AI_Behaviour ? AI_Behaviour->CurrentTargetGUID : std::string();
        if (top != before || top != target) WantFightCallback.Raise(top, true);
        return;
    }
    // After the first engagement the model clears the message, so a lone attacker does not
    // engage it again until the model gives up.
    if (WantFightMessage && !WantFightCallback.Empty()) WantFightCallback.Raise(sender, true);
}

void AIEntity::ReArmAggro() {
    SetActiveAgrCollider(false);
    SetActiveAgrCollider(true);
}

void AIEntity::FindNearestTargets() {
    if (AI_Behaviour) AI_Behaviour->FixNavigator();
    ReArmAggro();
    // The bodies inside report in a later physics step: the fight is given up first and
    // taken up again as they do.
    if (net_hateDictionary.empty() && AI_Behaviour && AI_Behaviour->CurrentNumericState == 0)
        AI_Behaviour->Cancel();
}

// --- steps ---

void AIEntity::ExecuteUpdate(float tickrate) {
    if (destroyed) return;
    // The room moves a stream's ownership on its own time.
    SayOwner();
    if (InfoComponent.Sync && !OwnedHere()) {
        // A replica only shows how its owner's copy walks; the brain and the budget are the
        // owner's.
        const tharnvale::StreamComponent* stream = StreamComponent.get();
        if (stream && stream->streamed() && AnimatorComponent) {
            const engine::Vector2 axes = stream->streamedAxes();
            AnimatorComponent->SetMoveValues(axes.x, axes.y);
        }
        return;
    }
    if (AI_Behaviour && AI_Behaviour->Executable) AI_Behaviour->Execute();
    ControllableCharacter::ExecuteUpdate(tickrate);
    budget_.Tick(tickrate);
    SyncBudget();
}

void AIEntity::ExecutePhysic() {
    if (destroyed) return;
    if (InfoComponent.Sync && !OwnedHere()) {
        if (const tharnvale::StreamComponent* stream = StreamComponent.get())
            FollowStreamedBody(*stream);
        // The weapon's trail still plays the owner's swings.
        CharacterEntity::ExecutePhysic();
        return;
    }
    ControllableCharacter::ExecutePhysic();
}

void AIEntity::FollowStreamedBody(const tharnvale::StreamComponent& stream) {
    // Before the owner's first record the replica stays where it was made.
    if (!stream.streamed() || !MovementComponent) return;
    const engine::Vector3 streamed = stream.streamedPosition();
    const engine::Transform* body = BodyRoot();
    if (body && (streamed - body->position()).sqrMagnitude() < tpDist)
        MovementComponent->LerpingForceSetPosition(streamed);
    else
        MovementComponent->ForceSetPosition(streamed);
    MovementComponent->RotateTransform(stream.streamedRotation(), 1.0f);
    // The owner streams its collider only while its body is drawn; a zero height is none.
    const engine::Vector2 collider = stream.streamedColliderHeight();
    if (collider.y > 0) MovementComponent->SetColliderHeight(collider);
    if (AI_Behaviour) AI_Behaviour->ForceMove();
}

// --- what the brain asks ---

void AIEntity::LockTarget(engine::Transform* target) {
    ControllableCharacter::LockTarget(target);
}

void AIEntity::SetMovementDeltas(float forward, float side) {
    ControllableCharacter::SetMovementDeltas(forward, side);
}

void AIEntity::SetAxesDirect(float forward, float side) {
    if (MovementComponent) MovementComponent->SetMovementDeltas(forward, side);
}

float AIEntity::RotationSpeed() const {
    return CharacterStaticInfo::Base_Rotate_Speed;
}

bool AIEntity::CCEnabled() const {
    return MovementComponent && MovementComponent->CCEnabled();
}

bool AIEntity::DontSeeObject(const engine::Vector3& point) const {
    if (!MovementComponent) return true;
    return MovementComponent->DontSeeObject(point - MovementComponent->CurrentPosition());
}

void AIEntity::SetNavigator(engine::Transform* navigator) {
    if (MovementComponent) MovementComponent->SetNavigator(navigator);
}

void AIEntity::CastSpellById(int metaSpellID) {
    ExecuteCastSpell(metaSpellID, nullptr);
}

void AIEntity::ExecuteRoll(float forward, float side) {
    ControllableCharacter::ExecuteRoll(forward, side);
    engine::Log::Info("npc " + InfoComponent.GUID + ": roll " +
                      (side != 0     ? std::string("aside")
                       : forward < 0 ? "back"
                                     : "forward"));
}

void AIEntity::ArmShield(bool armed) {
    if (SkinComponent) SkinComponent->ArmShield(armed);
}

void AIEntity::SetActiveAgrCollider(bool active) {
    if (SkinComponent) SkinComponent->SetActiveAgrColliderPawn(active);
}

int AIEntity::CurrentHP() const {
    return const_cast<AIEntity*>(this)->StatComponent.Hp().Current();
}

int AIEntity::MaxHP() const {
    return const_cast<AIEntity*>(this)->StatComponent.Hp().Max();
}

engine::Transform* AIEntity::LockColliderOf(const std::string& guid) {
    CharacterEntity* c = Character(guid);
    if (!c || !c->SkinComponent) return nullptr;
    engine::Collider* lock = c->SkinComponent->LockCollider();
    return lock ? &lock->transform() : c->BodyRoot();
}

engine::Transform* AIEntity::BodyOf(const std::string& guid) {
    CharacterEntity* c = Character(guid);
    return c && c->SkinComponent ? c->SkinComponent->GetTransformWrapper() : nullptr;
}

std::string AIEntity::PlayerGUID() const {
    return PlayerEntity::MainCharacterGUID();
}

AIBrainHost* AIEntity::CreateCompanion(const std::string& key, const engine::Vector3& position,
                                       const engine::Vector3& euler) {
    if (!engine::Engine::CurrentOrNull()) return nullptr;
    auto* companion = dynamic_cast<AIEntity*>(
        Singleton<EntityManager>::Current().CreateMob(key, position, euler));
    if (!companion) return nullptr;
    companion->ExecuteRessurection(true);
    return companion;
}

// --- the entity manager's enemies ---

namespace {

// A point the NPC must reach that lies beyond its arrival radius from the walkable mesh is
// never reached: the NPC would circle it for ever. Said once at set-up, naming the NPC.
void CheckReachable(const AIEntity& npc) {
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    engine::Navigation* nav = engine ? engine->FindSystem<engine::Navigation>() : nullptr;
    if (!nav || nav->polygonCount() == 0) return;
    auto check = [&](const engine::Vector3& p, float radius, const std::string& what) {
        engine::NavMeshHit hit;
        if (nav->SamplePosition(p, hit, radius, engine::kAllNavAreas)) return;
        Log::Warning("npc " + npc.InfoComponent.GUID + ": " + what + " (" + std::to_string(p.x) +
                     ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
                     ") lies farther than " + std::to_string(radius) +
                     " from the navigation mesh; it is never reached");
    };
    for (size_t i = 0; i < npc.patrolPoints.size(); ++i)
        check(npc.patrolPoints[i], std::sqrt(AIState_Patrol::kArrival),
              "patrol point " + std::to_string(i));
    if (npc.patrolPoints.empty()) check(npc._spawnPoint, std::sqrt(AIState_GetBack::kHome), "home");
}

}  // namespace

void InstallNpcKinds() {
    CharacterKinds kinds = EntityManager::Kinds();
    kinds.enemy = [](EntityManager& manager, const std::string& id) -> CharacterEntity* {
        return manager.CreateControlledEntities<AIEntity>(id);
    };
    kinds.setUpEnemy = [](CharacterEntity& character, const NPCData& npc, bool hasAnimator,
                          const NpcPlacement* placement) {
        auto* ai = dynamic_cast<AIEntity*>(&character);
        if (!ai) return;
        engine::Transform* body = ai->BodyRoot();
        // One made from a template is at home where it was made.
        ai->_spawnPoint =
            placement ? placement->spawnPoint : (body ? body->position() : engine::Vector3::zero());
        ai->patrolPoints = placement && placement->patrolPoints ? *placement->patrolPoints
                                                                : std::vector<engine::Vector3>{};
        ai->SetDataAI(npc, hasAnimator, true);
        ai->SetDrop(npc.GoldReward, npc.LootIds, npc.LootCount, npc.LootChances);
        CheckReachable(*ai);
        ai->TakeWaitingStream();
    };
    EntityManager::SetCharacterKinds(std::move(kinds));
}

}  // namespace tharnvale
