// The player's character: life, input wiring, stats, uploads, room calls, aim and the area
// search.

#include "game/characters/player/main_character_entity.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/movement/movement_component.h"
#include "game/online/room_service_manager.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity_operator.h"

namespace tharnvale {

using engine::Log;
using Op = PlayerEntityOperator;

// Subscribing happens at construction, before ReSetWrapperData has supplied a body, so handlers
// can be called early; this is why SetMovementDeltas and Sprint test MovementComponent.
MainCharacterEntity::MainCharacterEntity() {
    SubscribeInput();
    Op::CharacterCalcr().StatsUpdated += engine::Bind(this, &MainCharacterEntity::SetStats);
    statsSubscribed_ = true;
}

MainCharacterEntity::~MainCharacterEntity() {
    // A character deleted without Destroy (a registry torn down whole) leaves no listener
    // behind on the hub, the camera or the calculator, which outlive it.
    UnsubscribeInput();
    // After Destroy the flag is already false, so nothing is removed twice.
    if (statsSubscribed_)
        Op::CharacterCalcr().StatsUpdated -= engine::Bind(this, &MainCharacterEntity::SetStats);
}

// --- input ---

void MainCharacterEntity::SubscribeInput() {
    // A second subscription would make each press act twice.
    if (subscribed_) return;
    InputWrapper& input = Singleton<InputWrapper>::Current();
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    input_ = &input;
    camera_ = &camera;
    input.DeltaPosition += engine::Bind(this, &MainCharacterEntity::SetMovementDeltas);
    camera.OnLockTarget += engine::Bind(this, &MainCharacterEntity::OnLockTarget);
    input.Dodge += engine::Bind(this, &MainCharacterEntity::OnDodge);
    input.SpamAttack += engine::Bind(this, &MainCharacterEntity::OnAttack);
    input.BlockShieldChanged += engine::Bind(this, &MainCharacterEntity::OnBlock);
    input.WantSwapWeapon += engine::Bind(this, &MainCharacterEntity::OnSwap);
    input.Sprint += engine::Bind(this, &MainCharacterEntity::Sprint);
    subscribed_ = true;
}

void MainCharacterEntity::UnsubscribeInput() {
    if (!subscribed_) return;
    // The hub and the camera are tested separately: if one is gone, the other still loses its
    // listeners. Each removal must name the same object and method as its addition in
    // SubscribeInput, so a new subscription there needs its twin here.
    if (InputWrapper* input = input_.get()) {
        input->DeltaPosition -= engine::Bind(this, &MainCharacterEntity::SetMovementDeltas);
        input->Dodge -= engine::Bind(this, &MainCharacterEntity::OnDodge);
        input->SpamAttack -= engine::Bind(this, &MainCharacterEntity::OnAttack);
        input->BlockShieldChanged -= engine::Bind(this, &MainCharacterEntity::OnBlock);
        input->WantSwapWeapon -= engine::Bind(this, &MainCharacterEntity::OnSwap);
        input->Sprint -= engine::Bind(this, &MainCharacterEntity::Sprint);
    }
    if (CameraProccesor* camera = camera_.get())
        camera->OnLockTarget -= engine::Bind(this, &MainCharacterEntity::OnLockTarget);
    input_ = nullptr;
    camera_ = nullptr;
    subscribed_ = false;
}

// A null target is passed on as null, which drops the lock.
void MainCharacterEntity::OnLockTarget(engine::SceneObject* target) {
    LockTarget(target ? &target->transform() : nullptr);
}

void MainCharacterEntity::Sprint(bool sprint) {
    if (MovementComponent) MovementComponent->Sprint(sprint);
}

// --- life ---

void MainCharacterEntity::ReSetWrapperData(std::shared_ptr<CharacterWrapperData> record) {
    // The record is moved into the base here and must not be read afterwards.
    ControllableCharacter::ReSetWrapperData(std::move(record));
    if (MovementComponent)
        MovementComponent->SetNavigator(Singleton<CameraProccesor>::Current().NavigatorTransform());
    // Without a skin there is no owner id, side or death trigger to set, but the navigator above
    // is still given.
    if (!SkinComponent) return;
    SkinComponent->SetOnCharWrapperOwnerGUID(Op::MainCharacterGUID());
    SetSide(true);
    // The skin keeps this trigger and may fire it late, hence the token. Repeated firing does no
    // harm, because ForceDead ignores a character already dying.
    SkinComponent->DeadTrigger = [token = lifeToken(), this] {
        if (!token.expired()) ForceDead();
    };
    SkinComponent->SetDeathCollision();
}

void MainCharacterEntity::Destroy() {
    // Set first, so a physics step from here on no longer uploads. The listeners and the death
    // routine go before the base tears the character down, so none of them can reach it half
    // destroyed. The destructor repeats the removals, and the flags turn them into nothing.
    destroyed = true;
    if (statsSubscribed_) {
        Op::CharacterCalcr().StatsUpdated -= engine::Bind(this, &MainCharacterEntity::SetStats);
        statsSubscribed_ = false;
    }
    UnsubscribeInput();
    StopDeathRoutine();
    ControllableCharacter::Destroy();
}

// --- stats ---

void MainCharacterEntity::SetStats() {
    InfoComponent.GUID = Op::MainCharacterGUID();
    const CharacterCalculator& calc = Op::CharacterCalcr();
    StatComponent.Hp().ChangeMaxValue(calc.GetHPValue());
    StatComponent.Mp().ChangeMaxValue(calc.GetMPValue());
    // The cast drops any fraction: 2.9 becomes 2.
    StatComponent.ChangeManaRegenValue(static_cast<int>(calc.GetMPRegenValue()));
    StatComponent.Stamina().ChangeMaxValue(calc.GetStaminaValue());
    StatComponent.Balance().ChangeMaxValue(calc.GetBalanceValue());
    const int defence[] = {calc.GetPD(), calc.GetMD()};
    StatComponent.SetDefence(defence);
    // Sent after the maximum has changed, because the percentage depends on it.
    if (Synchronised()) StreamComponent->ChangedCurrentPercentHp(StatComponent.Hp().Percent());
}

// Each call starts from the calculator's values, not from the defence now in StatComponent, so
// status effects do not pile up over repeated calls. The order, PD then MD, is the same as in
// SetStats.
void MainCharacterEntity::DefenceChanged() {
    const CharacterCalculator& calc = Op::CharacterCalcr();
    const int defence[] = {StatusComponent.CollectPD(calc.GetPD()),
                           StatusComponent.CollectMD(calc.GetMD())};
    StatComponent.SetDefence(defence);
    ControllableCharacter::DefenceChanged();
}

// --- the physics step and the upload ---

void MainCharacterEntity::ExecutePhysic() {
    // The timer pauses under these conditions and is not reset: 30 s gathered before a boss fight
    // leave 8 s to go after it. The base step below runs in either case.
    if (!dead && !InBossFight && !destroyed) {
        sendTime += engine::Time::fixedDeltaTime();
        if (sendTime > sendTimePenetration) {
            sendTime = 0;
            Upload();
        }
    }
    ControllableCharacter::ExecutePhysic();
}

void MainCharacterEntity::Upload() {
    // Without a body the position is skipped, but health is still sent.
    if (const engine::Transform* root = BodyRoot()) Op::SendPosition(root->position());
    // Percent is a fraction and the cast cuts it down, so 0.756 is sent as 75.
    Op::SendHealth(static_cast<int>(StatComponent.Hp().Percent() * 100.0f));
}

// --- room calls ---

void MainCharacterEntity::Net_SetStreamComponent(tharnvale::StreamComponent* stream) {
    // Outside a room game the base decides. During one, the first stream is kept until get() gives
    // null, so a repeated avatar cannot take over the uploads of the first. A null stream leaves
    // the character unsynchronised.
    if (!RoomServiceManager::WeAreInGame) {
        ControllableCharacter::Net_SetStreamComponent(stream);
        return;
    }
    if (StreamComponent.get()) {
        Log::Info("MainCharacterEntity: a second avatar stream during a room game is ignored");
        return;
    }
    StreamComponent = stream;
    InfoComponent.Sync = stream != nullptr;
}

void MainCharacterEntity::Net_ClearCustomStr(const std::string& cashedGUID) {
    if (!InfoComponent.TargetLocked) return;
    engine::SceneObject* target = lastTarget.get();
    // A target that is gone or inactive counts as departed, whoever it was that left.
    bool departed = !target || !target->activeInHierarchy();
    if (!departed) {
        // The registry has already let the character go: its body still names its owner.
        const EntityWrapper* body = target->GetComponentInParent<EntityWrapper>();
        // A target with no wrapper above it cannot be matched to an owner, so its lock is kept.
        departed = body && body->OwnerGUID == cashedGUID;
    }
    if (!departed) return;
    Log::Error("MainCharacterEntity: the lock target left with " + cashedGUID +
               "; the lock is dropped");
    LockTarget(nullptr);
}

void MainCharacterEntity::SyncEvent(int globalIndex, const std::string& v) {
    // Only the master sends, so an event that happens on each client of the room is broadcast
    // once. On the others the call does nothing.
    if (!Synchronised() || !Singleton<RoomServiceManager>::Current().IsMasterClient()) return;
    StreamComponent->SyncEvent(globalIndex, v);
}

// --- aim and attributes ---

float MainCharacterEntity::CorrectXcor() {
    // A locked target leaves the pitch to the movement component. In free aim a camera pitch of 10
    // gives 5, and a pitch of 2 gives -3.
    if (InfoComponent.TargetLocked && MovementComponent) return MovementComponent->GetXcorBase();
    return Singleton<CameraProccesor>::Current().CameraTransform().eulerAngles().x - kFreeAimLift;
}

void MainCharacterEntity::SetCustomAttributes(std::span<const float> values) {
    // Values may be given in part: one alone changes the duration and keeps the strength, and an
    // empty span changes neither.
    if (values.size() > 0) lastShakeDuration = values[0];
    if (values.size() > 1) lastShakeStrenght = values[1];
}

// --- area search ---

std::vector<EntityWrapper*> MainCharacterEntity::SphereCastWrappers(const engine::Vector3& point,
                                                                    float radius) {
    std::vector<EntityWrapper*> found;
    const std::vector<engine::RaycastHit> hits = engine::Physics::SphereCastAll(
        point + engine::Vector3::up() * kAreaSearchLift, radius, engine::Vector3::up(),
        radius * radius, WithAggroVolumes(InfoComponent.TargetLayerWrappers));
    // The cast only gathers candidates; this is the limit that decides. With a radius of 2, a body
    // is kept when its wrapper stands within 3.7 of the point itself, not of the lifted start of
    // the cast.
    const float reach = radius + kAreaSearchReach;
    for (const engine::RaycastHit& hit : hits) {
        engine::Collider* collider = hit.collider.get();
        // The collider may sit on a child object, so the wrapper is searched for upwards. Hits
        // that belong to no character body are passed over.
        EntityWrapper* wrapper =
            collider ? collider->attachedObject().GetComponentInParent<EntityWrapper>() : nullptr;
        if (!wrapper) continue;
        if (engine::Vector3::Distance(wrapper->transform().position(), point) > reach) continue;
        // A body with several colliders yields several hits, but it is listed once, so a caller
        // that acts on each entry acts once per body. The order is that of the first hits.
        if (std::find(found.begin(), found.end(), wrapper) == found.end()) found.push_back(wrapper);
    }
    return found;
}

}  // namespace tharnvale
