/*
 * Turns another player's streamed state into a visible body. ExecutePhysic places the body and
 * ExecuteUpdate handles culling and move axes; both do nothing useful until Net_SetStreamComponent
 * has supplied a stream and so set Sync. Attacks and staggers run as routines on the entity
 * manager, not on this object, so they can outlast it: each holds a life token and checks it after
 * every wait, and Destroy stops both. CallSetSide has to run before SetSide, which compares the
 * owner's answer with the `inverse` stored there.
 */
#include "game/characters/net/net_character_entity.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/character_controller.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/net/remote_player_hud.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/online/room_service_manager.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

using engine::Log;

NetCharacterEntity::NetCharacterEntity() {
    // The last call is made only to fill the cached body early; a null result does no harm, since
    // each distance check looks again.
    InfoComponent.Local = false;
    BaseTickElement& hp = StatComponent.Hp();
    hp.ChangeMaxValue(kReplicaHp);
    hp.AddCurrent(kReplicaHp);
    MainPlayerTransform();
}

std::string NetCharacterEntity::ArrivalText(const std::string& name, bool localAlly,
                                            bool weAreJoined) {
    // The local side is tested first, so weAreJoined changes the text only for an ally.
    if (!localAlly) return name + " invaded your world";
    return weAreJoined ? "You have joined " + name : name + " has joined you";
}

engine::Component& NetCharacterEntity::RoutineHost() {
    return Singleton<EntityManager>::Current();
}

engine::Transform* NetCharacterEntity::MainPlayerTransform() {
    if (engine::SceneObject* body = mainPlayerTransform_.get()) return &body->transform();
    // The player's character may come after this one (a scene load): looked up until found.
    const CharacterEntity* main =
        Singleton<EntityManager>::Current().GetCharacterEntity(PlayerEntity::MainCharacterGUID());
    // The `main != this` test keeps the character from measuring the distance to itself, which
    // would be 0 and never cull it.
    engine::Transform* root = main && main != this ? main->BodyRoot() : nullptr;
    mainPlayerTransform_ = root ? &root->gameObject() : nullptr;
    return root;
}

float NetCharacterEntity::SqrDistanceToMainPlayer() {
    const engine::Transform* main = MainPlayerTransform();
    const engine::Transform* self = BodyRoot();
    // Nothing to measure from: neither bound is crossed, the state stays.
    if (!main || !self) return std::numeric_limits<float>::quiet_NaN();
    return (self->position() - main->position()).sqrMagnitude();
}

// --- stream and set-up ---

void NetCharacterEntity::Net_SetStreamComponent(tharnvale::StreamComponent* stream) {
    // The first stream wins for good: once one is held, even a null argument is ignored. A null
    // passed earlier leaves Sync false, which keeps the per-step work off.
    if (StreamComponent) {
        Log::Info(LogName() + ": already has a stream; another one is ignored");
        return;
    }
    StreamComponent = stream;
    InfoComponent.Sync = stream != nullptr;
}

void NetCharacterEntity::PrepareNet(const std::string& id) {
    if (SkinComponent) SkinComponent->SetOnCharWrapperOwnerGUID(id);
}

void NetCharacterEntity::CallSetSide() {
    inverse = !RoomServiceManager::Ally;
    if (tharnvale::StreamComponent* stream = StreamComponent.get()) {
        stream->CallSetSide();
        stream->GetDefence();
    }
    const std::string text = ArrivalText(InfoComponent.NickNameCharacter, RoomServiceManager::Ally,
                                         RoomServiceManager::WeAreJoined);
    Log::Info(LogName() + ": " + text);
    RemotePlayerHud::Current().ShowStatus(text, 2.0f);
}

void NetCharacterEntity::SetSide(bool ally) {
    if (tharnvale::StreamComponent* stream = StreamComponent.get()) stream->GetDefence();
    PrepareNet(InfoComponent.GUID);
    ownerAlly = ally;
    sideKnown = true;
    // A second answer (a peer that asked twice) moves the label, it does not add one.
    if (announced_) RemotePlayerHud::Current().OnCharacterDisconnected(InfoComponent.GUID);
    RemotePlayerHud::Current().OnCharacterJoined(BodyRoot(), InfoComponent.NickNameCharacter,
                                                 InfoComponent.GUID, &StatComponent.Hp(), false,
                                                 ally);
    announced_ = true;
    // With the local Ally true, `inverse` is false, so an owner's true gives false != true, an
    // ally. With the local Ally false, `inverse` is true, and the same answer gives true != true,
    // an enemy.
    const bool friendOfLocal = inverse != ally;
    Log::Info(LogName() + ": side " + (friendOfLocal ? "ally" : "enemy"));
    CharacterEntity::SetSide(friendOfLocal);
}

// --- per frame and per physics step ---

void NetCharacterEntity::FullActive(bool enable) {
    // Without Sync nothing changes, `disabled` included. Movement and IK come on only if the skin
    // is also renderable, so a character without a skin counts as shown while its controller stays
    // off.
    if (!InfoComponent.Sync) return;
    disabled = !enable;
    if (SkinComponent) SkinComponent->FullActive(enable);
    EnableMovement(enable && SkinComponent && SkinComponent->Renderable);
    if (SkinComponent) SkinComponent->ActiveIK(enable && SkinComponent->Renderable);
}

// The movement's own flag and the controller are switched together so that CCEnabled() tells the
// controller's real state.
void NetCharacterEntity::EnableMovement(bool enable) {
    if (!MovementComponent) return;
    MovementComponent->SetCCEnabled(enable);
    if (engine::CharacterController* controller = MovementComponent->characterController())
        controller->SetEnabled(enable);
}

void NetCharacterEntity::ExecuteUpdate(float) {
    tharnvale::StreamComponent* stream = StreamComponent.get();
    if (!InfoComponent.Sync || !stream) return;
    // The bounds are squares: 10000 is 100 units and 9000 about 95. At d = 9500 a shown character
    // stays shown and a culled one stays culled, which stops flicker at the edge. `disabled`
    // starts true, so a new character first appears through the second branch.
    const float d = SqrDistanceToMainPlayer();
    if (!disabled) {
        if (d > disableDistance) FullActive(false);
        const engine::Vector2 axes = stream->streamedAxes();
        directForward = axes.x;
        directSide = axes.y;
        if (AnimatorComponent) AnimatorComponent->SetMoveValues(directForward, directSide);
    } else if (d < enableDistance) {
        FullActive(true);
    }
}

void NetCharacterEntity::ExecutePhysic() {
    // Stored before the early returns because Net_AttackRoutine adds it to its clock; a stale zero
    // there would keep a segment from ending.
    currentFFrame = engine::Time::fixedDeltaTime();
    tharnvale::StreamComponent* stream = StreamComponent.get();
    if (!InfoComponent.Sync || !stream || !MovementComponent) return;
    const engine::Vector3 streamed = stream->streamedPosition();
    // Culled, only the position is followed; rotation, collider and the base's step wait until it
    // is shown.
    if (disabled) {
        MovementComponent->ForceSetPosition(streamed);
        return;
    }
    const engine::Transform* body = BodyRoot();
    // A gap of 2 units gives g = 4, below the default 5, and is blended; 3 units gives 9 and
    // jumps. Without a body g is 0, which takes the blending path.
    const float g = body ? (body->position() - streamed).sqrMagnitude() : 0.0f;
    if (g < tpDist)
        MovementComponent->LerpingForceSetPosition(streamed);
    else
        MovementComponent->ForceSetPosition(streamed);
    MovementComponent->RotateTransform(stream->streamedRotation(), 1.0f);
    MovementComponent->SetColliderHeight(stream->streamedColliderHeight());
    CharacterEntity::ExecutePhysic();
}

// --- actions ---

void NetCharacterEntity::SetWeapon(std::uint32_t id, int state, bool) {
    CharacterEntity::SetWeapon(id, state, false);
    if (AnimatorComponent) AnimatorComponent->EquipWeapon();
}

void NetCharacterEntity::ExecuteAttack(int attackNum) {
    // The old replay is stopped first so two never run together. A stopped routine doesn't reach
    // its own reset, hence the flag is cleared here. An index outside the combo gives a null hit,
    // and the new routine then ends at once.
    RoutineHost().StopRoutine(InfoComponent.RoutineCurrentEvent);
    attackReplaying_ = false;
    const auto& combo = InfoComponent.AttackInfo.ComboHits;
    const HitInfo* hit = attackNum >= 0 && static_cast<size_t>(attackNum) < combo.size()
                             ? &combo[static_cast<size_t>(attackNum)]
                             : nullptr;
    InfoComponent.RoutineCurrentEvent = RoutineHost().StartRoutine(Net_AttackRoutine(hit));
    CharacterEntity::ExecuteAttack(attackNum);
}

engine::Routine NetCharacterEntity::Net_AttackRoutine(const HitInfo* hitInfo) {
    const std::weak_ptr<const bool> alive = lifeToken();
    WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
    if (!hitInfo || !weapon) co_return;
    // The move set lives as long as the weapon is held; a copy survives a weapon swap.
    const std::vector<HitSegment> segments = hitInfo->HSegments;
    attackReplaying_ = true;
    EnableMovement(true);
    InfoComponent.CanParry = false;
    if (MovementComponent) MovementComponent->Sprint(false);
    for (const HitSegment& segment : segments) {
        // The weapon is fetched again for each segment because it may have been swapped or lost
        // during the waits.
        if (WeaponObject* held = InfoComponent.CashedWeaponObject.get())
            held->ShowXTrail(segment.Duration, segment.WeaponBoxNumber);
        float clock = 0;
        // With a Duration of 0.05 and a step of 0.02 the clock reads 0.02, 0.04, 0.06, so three
        // steps pass. Because of `<=`, a zero Duration still waits one step.
        while (clock <= segment.Duration) {
            co_await engine::FixedStep();
            // Must come before `currentFFrame` is read, as that is a member of an object that may
            // be gone.
            if (alive.expired()) co_return;
            clock += currentFFrame;
        }
    }
    attackReplaying_ = false;
    EnableMovement(SqrDistanceToMainPlayer() < enableDistance);
}

void NetCharacterEntity::GettedDamage(const std::string&, int, int,
                                      const engine::Vector3& particlePos) {
    // The owner reckons the real damage; this shows the hit and a stagger.
    CharacterEntity::GettedDamage(std::string(), 1, 0, particlePos);
    // A new hit restarts the stagger: one at 0.6 s into the first ends it at 1.6 s. Were the old
    // routine left running, it would release the event lock at 1.0 s.
    RoutineHost().StopRoutine(routine);
    routine = RoutineHost().StartRoutine(Net_Disbalanced());
}

void NetCharacterEntity::Net_OneSideDamage(const std::string& sender, int damaged, int disBalance,
                                           const engine::Vector3& closedPoint) {
    GettedDamage(sender, damaged, disBalance, closedPoint);
}

engine::Routine NetCharacterEntity::Net_Disbalanced() {
    const std::weak_ptr<const bool> alive = lifeToken();
    InfoComponent.CurrentlyEventsLocked = true;
    if (MovementComponent) MovementComponent->Sprint(false);
    if (AnimatorComponent) AnimatorComponent->SetAnimationPhysic(false);
    // A raised shield is dropped once, with its arm layer and stamina regeneration, and the change
    // is sent through the stream.
    if (InfoComponent.ShieldBlock) {
        InfoComponent.ShieldBlock = false;
        StatComponent.Stamina().SetRegenValue(kStaminaRegenAfterBlock);
        if (AnimatorComponent) AnimatorComponent->ChangeLeftArmLayerValue(false);
        if (tharnvale::StreamComponent* stream = StreamComponent.get()) stream->SendBlock(false);
    }
    co_await engine::Seconds(kStaggerSeconds);
    if (alive.expired()) co_return;
    if (AnimatorComponent) AnimatorComponent->ExecuteBalanced();
    InfoComponent.CurrentlyEventsLocked = false;
}

void NetCharacterEntity::ExecuteDeath() {
    // Every local character forgets this player: NPC hate lists, the player's lock-on.
    Singleton<EntityManager>::Current().ClearCustomStr(InfoComponent.GUID);
    CharacterEntity::ExecuteDeath();
}

void NetCharacterEntity::ManaBurn(int manaburn) {
    tharnvale::StreamComponent* stream = StreamComponent.get();
    if (InfoComponent.Sync && stream) stream->ManaBurn(manaburn);
}

void NetCharacterEntity::DropLockTarget() {
    if (tharnvale::StreamComponent* stream = StreamComponent.get()) stream->DropTarget();
}

void NetCharacterEntity::Offline_Prepare() {
    // Called whether or not a label was added, so the HUD must accept an id it does not hold.
    // Clearing `announced_` lets a later SetSide add a label without removing one first.
    RemotePlayerHud::Current().OnCharacterDisconnected(InfoComponent.GUID);
    announced_ = false;
    CharacterEntity::Offline_Prepare();
}

void NetCharacterEntity::Destroy() {
    RemotePlayerHud::Current().OnCharacterDisconnected(InfoComponent.GUID);
    announced_ = false;
    // Both routines are stopped before the base tears down the state they use.
    RoutineHost().StopRoutine(routine);
    RoutineHost().StopRoutine(InfoComponent.RoutineCurrentEvent);
    attackReplaying_ = false;
    CharacterEntity::Destroy();
}

}  // namespace tharnvale
