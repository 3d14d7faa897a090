/*
 * Carries one character's actions and requests between the peers of a room. Each outgoing method
 * packs its arguments by kind into StreamCallArgs; Broadcast then sends an owner's action to the
 * others, and Request sends another peer's wish to the owner. When there is nobody to send to,
 * both fall back on ApplyHere, which hands the call to this peer's own receiver. Incoming calls
 * enter at Received, which settles the identity and progress calls itself and passes the others to
 * the current IStreamReceiver. Pose, animator axes and collider travel apart from the calls, as a
 * StreamRecord.
 */
#include "game/online/stream_component.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "game/online/room_service_manager.h"
#include "game/online/stream_receiver.h"
#include "game/online/stream_room.h"
#include "game/online/stream_wire.h"

namespace tharnvale {

namespace {

// The order in the braces is the order on the other side: Ints({id, state}) arrives as ints[0] =
// id and ints[1] = state.
StreamCallArgs Ints(std::initializer_list<int> ints) {
    StreamCallArgs a;
    a.ints = ints;
    return a;
}

StreamCallArgs Flag(bool value) {
    StreamCallArgs a;
    a.flag = value;
    return a;
}

StreamCallArgs Text(std::string text) {
    StreamCallArgs a;
    a.strings = {std::move(text)};
    return a;
}

}  // namespace

// Owner 0 means that nobody owns the stream, so it is ruled out before the comparison. A true
// result also proves that room_ is set, and Broadcast, AnswerTo and GrantTakeover rely on that
// when they use room_ without a test of their own. Outside a room it is false, even for the local
// player's character.
bool StreamComponent::IsMine() const {
    return room_ && owner_ != 0 && owner_ == room_->localActor();
}

std::string StreamComponent::ownerNickname() const {
    return room_ ? room_->NicknameOf(owner_) : std::string();
}

void StreamComponent::VisitFields(engine::FieldVisitor& v) {
    v("wantMessage", wantMessage);
}

void StreamComponent::OnDestroy() {
    if (room_) room_->Forget(*this);
}

// Runs before the call is sent or applied, because the log lines further on print lastCall_. The
// asking and answering forms of "SetGUID" and "SetSide" leave the same text there.
void StreamComponent::Count(StreamCall call) {
    ++callCount_;
    lastCall_ = std::string(StreamCallName(call));
}

void StreamComponent::ApplyHere(StreamCall call, const StreamCallArgs& args) {
    // Outside a room the character that called has done the action itself already.
    if (!room_) {
        engine::Log::Debug("stream " + guid_ + ": " + lastCall_ + " (offline)");
        return;
    }
    IStreamReceiver* receiver = IStreamReceiver::Current();
    if (!receiver) {
        engine::Log::Debug("stream " + guid_ + ": " + lastCall_ + " with no receiver");
        return;
    }
    StreamSender self = room_ ? room_->LocalSender() : StreamSender{};
    // Two ways lead here inside a room. A Request made by the owner itself gives true; a Broadcast
    // from a peer that does not own the stream gives false, and the receiver can tell them apart
    // by this.
    self.ownsStream = IsMine();
    receiver->Apply(*this, call, args, self);
}

// The owner's branch only sends and does not call the local receiver, so the owner's character
// must carry out the action by itself. On a peer that is not the owner nothing is sent: the call
// reaches that peer's receiver alone and the others never hear of it.
void StreamComponent::Broadcast(StreamCall call, StreamCallArgs args) {
    Count(call);
    if (IsMine())
        room_->Send(*this, call, args, StreamRoom::To::Others);
    else
        ApplyHere(call, args);
}

// The mirror of Broadcast: here it is the peer without ownership that sends. The owner, a stream
// without an owner and a stream outside a room go to ApplyHere, so a caller need not ask who owns
// the character.
void StreamComponent::Request(StreamCall call, StreamCallArgs args) {
    Count(call);
    if (room_ && owner_ != 0 && !IsMine())
        room_->Send(*this, call, args, StreamRoom::To::Owner);
    else
        ApplyHere(call, args);
}

// The calls answered in the switch return before the receiver is looked up, so they work when
// there is none. An incoming SetGUIDAsk raises callCount_ by two, once here and once in AnswerTo.
void StreamComponent::Received(StreamCall call, const StreamCallArgs& args,
                               const StreamSender& sender) {
    Count(call);
    switch (call) {
        case StreamCall::SetGUIDAsk:
            // The answer goes to the actor stamped by the room, as the question carries no
            // arguments. AnswerTo drops it if this peer does not own the stream.
            return AnswerTo(sender.actor, StreamCall::SetGUID, Text(guid_));
        case StreamCall::SetGUID:
            return BindGUID(args.strings.at(0));
        case StreamCall::SetGlobalProgress:
            RoomServiceManager::HostProgress = args.ints.at(0);
            engine::Log::Info("stream: the host's progress is " + std::to_string(args.ints[0]));
            return;
        default:
            break;
    }
    if (IStreamReceiver* receiver = IStreamReceiver::Current())
        receiver->Apply(*this, call, args, sender);
    else
        engine::Log::Debug("stream " + guid_ + ": " + lastCall_ + " arrived with no receiver");
    // Done after the receiver has run, so the previous owner's name can still be read while the
    // grant is applied. A refusal, or an answer without the flag, keeps the name.
    if (call == StreamCall::AnswerTransfer && args.flag.value_or(false)) cashedOwnerID.clear();
}

// The owner, and a stream outside a room, only store the id. Another peer also notes the owner's
// nickname, even for an empty id, but an empty id is not announced to the receiver. Both fields
// are set before NpcStreamBound, which may read them from the stream.
void StreamComponent::BindGUID(const std::string& guid) {
    guid_ = guid;
    if (!room_ || IsMine()) return;
    cashedOwnerID = ownerNickname();
    if (guid.empty()) return;
    if (IStreamReceiver* receiver = IStreamReceiver::Current())
        receiver->NpcStreamBound(*this, guid);
}

// The values are matched to the record by position, so their order here has to follow the
// declaration of StreamRecord.
StreamRecord StreamComponent::WriteRecord() const {
    return {position_, rotation_, axes_, colliderHeight_};
}

// Replaces the whole pose at once. streamed_ is set here and in SetTransformValues, but not by the
// setters for axes and collider, which leave it as it was.
void StreamComponent::ReadRecord(const StreamRecord& record) {
    position_ = record.position;
    rotation_ = record.rotation;
    axes_ = record.axes;
    colliderHeight_ = record.collider;
    streamed_ = true;
}

void StreamComponent::SetTransformValues(const engine::Vector3& position,
                                         const engine::Quaternion& rotation) {
    position_ = position;
    rotation_ = rotation;
    streamed_ = true;
}

void StreamComponent::SetAnimatorAxis(float vert, float hor) {
    axes_ = {vert, hor};
}

void StreamComponent::SetColliderHeight(const engine::Vector2& centreAndHeight) {
    colliderHeight_ = centreAndHeight;
}

// --- handshakes and ownership ---

void StreamComponent::SetGUID(const std::string& guid) {
    Count(StreamCall::SetGUID);
    BindGUID(guid);
}

void StreamComponent::SecondPassAfterGUID() {
    GetStatsAI();
}

// Counted even when nothing is sent. Unlike Request, this and the three questions below have no
// local fallback: asked by the owner or outside a room, they do nothing more. The arguments stay
// empty because the owner learns the asker from the sender's stamp.
void StreamComponent::GetStatsAI() {
    Count(StreamCall::GetStatsAI);
    if (room_ && owner_ != 0 && !IsMine())
        room_->Send(*this, StreamCall::GetStatsAI, {}, StreamRoom::To::Owner);
}

void StreamComponent::CallSetSide() {
    Count(StreamCall::SetSideAsk);
    if (room_ && owner_ != 0 && !IsMine())
        room_->Send(*this, StreamCall::SetSideAsk, {}, StreamRoom::To::Owner);
}

void StreamComponent::GetDefence() {
    Count(StreamCall::GetDefence);
    if (room_ && owner_ != 0 && !IsMine())
        room_->Send(*this, StreamCall::GetDefence, {}, StreamRoom::To::Owner);
}

// An action left over from an earlier attempt is dropped first. TransferOwnerForMine must
// therefore be called after this method, as an action stored before it would be lost.
void StreamComponent::CanBeUsedAsMine() {
    transfered_ = {};
    Count(StreamCall::CanBeUsedFromOther);
    if (room_ && owner_ != 0 && !IsMine())
        room_->Send(*this, StreamCall::CanBeUsedFromOther, {}, StreamRoom::To::Owner);
}

// The owner has nothing to wait for and runs the action at once, if it is not empty. Outside a
// room the action is dropped. Otherwise it is kept in transfered_, where a second call replaces
// the first.
void StreamComponent::TransferOwnerForMine(engine::Action<> action) {
    if (IsMine()) {
        if (action) action();
        return;
    }
    if (!room_) return;
    transfered_ = std::move(action);
    engine::Log::Info("stream: " + std::to_string(objectId_) + " (" + guid_ +
                      ") waits to be handed here");
}

// Only the owner may answer, and the ownership test also guarantees the room used below. A refused
// answer is still counted, which gives the log line its name.
void StreamComponent::AnswerTo(std::uint64_t actor, StreamCall call, const StreamCallArgs& args) {
    Count(call);
    if (!IsMine()) {
        engine::Log::Info("stream " + guid_ + ": no answer " + lastCall_ + " from a non-owner");
        return;
    }
    room_->Send(*this, call, args, StreamRoom::To::Actor, actor);
}

// Ownership is tested before Grant, since this peer gives it away there. A request from the
// present owner changes nothing and is not counted.
void StreamComponent::GrantTakeover(std::uint64_t actor, const std::string& nickname) {
    if (!IsMine() || actor == owner_) return;
    Count(StreamCall::AnswerTransfer);
    cashedOwnerID = nickname;
    room_->Grant(*this, actor);
    // The room has made the requester the owner, so the answer goes to the owner: it is
    // accepted there as the word of the stream's previous owner.
    room_->Send(*this, StreamCall::AnswerTransfer, Flag(true), StreamRoom::To::Owner);
}

// Nothing changes hands, so the answer can go through AnswerTo to the asking actor, while the
// grant above has to address the new owner.
void StreamComponent::RefuseTakeover(std::uint64_t actor) {
    AnswerTo(actor, StreamCall::AnswerTransfer, Flag(false));
}

// A guest's value is sent to the stream's owner, whose Received writes it to HostProgress; the
// guest's own HostProgress stays as it was. On the owner, or outside a room, it is written
// directly. HostProgress is one value for the whole class, so the last write through any stream
// wins.
void StreamComponent::SetGlobalProgress(int progress) {
    Count(StreamCall::SetGlobalProgress);
    if (room_ && owner_ != 0 && !IsMine()) {
        room_->Send(*this, StreamCall::SetGlobalProgress, Ints({progress}), StreamRoom::To::Owner);
        return;
    }
    RoomServiceManager::HostProgress = progress;
}

// --- broadcasts ---

void StreamComponent::ExecuteAttack(int attackNum) {
    Broadcast(StreamCall::ExecuteAttack, Ints({attackNum}));
}

void StreamComponent::ExecuteSprintAttack() {
    Broadcast(StreamCall::ExecuteSprintAttack, {});
}

void StreamComponent::ExecuteDodgeAttack() {
    Broadcast(StreamCall::ExecuteDodgeAttack, {});
}

void StreamComponent::ExecuteSealedSpell(int number) {
    Broadcast(StreamCall::ExecuteSealedSpell, Ints({number}));
}

void StreamComponent::PrepareNuke() {
    Broadcast(StreamCall::PrepareNuke, {});
}

void StreamComponent::ShotNuke(const engine::Vector3& start, const engine::Vector3& forward) {
    StreamCallArgs a;
    a.vectors = {start, forward};
    Broadcast(StreamCall::ShotNuke, std::move(a));
}

void StreamComponent::ExecuteParry() {
    Broadcast(StreamCall::ExecuteParry, {});
}

void StreamComponent::SendBlock(bool enabled) {
    Broadcast(StreamCall::SendBlock, Flag(enabled));
}

void StreamComponent::ExecuteRoll(float forward, float side) {
    StreamCallArgs a;
    a.floats = {forward, side};
    Broadcast(StreamCall::ExecuteRoll, std::move(a));
}

// The strength goes to floats[0] and the direction to the flag, which has no index: a call can
// carry one bool at most.
void StreamComponent::DisBalanced(float strength, bool forward) {
    StreamCallArgs a;
    a.floats = {strength};
    a.flag = forward;
    Broadcast(StreamCall::DisBalanced, std::move(a));
}

void StreamComponent::WallBreak() {
    Broadcast(StreamCall::WallBreak, {});
}

void StreamComponent::SendFalling() {
    Broadcast(StreamCall::SendFalling, {});
}

void StreamComponent::SendLanding() {
    Broadcast(StreamCall::SendLanding, {});
}

void StreamComponent::HardLanding() {
    Broadcast(StreamCall::HardLanding, {});
}

void StreamComponent::RotateWhenMoving(float angleComparison) {
    StreamCallArgs a;
    a.floats = {angleComparison};
    Broadcast(StreamCall::RotateWhenMoving, std::move(a));
}

void StreamComponent::CastSpell(int id) {
    Broadcast(StreamCall::CastSpell, Ints({id}));
}

void StreamComponent::RealiseSpell(int id, const engine::Vector3& localPosition,
                                   const engine::Quaternion& localRotation) {
    StreamCallArgs a = Ints({id});
    a.vectors = {localPosition};
    a.rotation = localRotation;
    Broadcast(StreamCall::RealiseSpell, std::move(a));
}

void StreamComponent::ArmRealiseSpell(int id) {
    Broadcast(StreamCall::ArmRealiseSpell, Ints({id}));
}

void StreamComponent::ExecuteHealing() {
    Broadcast(StreamCall::ExecuteHealing, {});
}

void StreamComponent::ChangedCurrentPercentHp(float percent) {
    StreamCallArgs a;
    a.floats = {percent};
    Broadcast(StreamCall::ChangedCurrentPercentHp, std::move(a));
}

void StreamComponent::Death() {
    Broadcast(StreamCall::Death, {});
}

void StreamComponent::Ressurection() {
    Broadcast(StreamCall::Ressurection, {});
}

void StreamComponent::Resed() {
    Broadcast(StreamCall::Resed, {});
}

void StreamComponent::SetWear(int id, int state) {
    Broadcast(StreamCall::SetWear, Ints({id, state}));
}

void StreamComponent::SetWeapon(int id, int state) {
    Broadcast(StreamCall::SetWeapon, Ints({id, state}));
}

void StreamComponent::UnEquipWear(int slotIndex) {
    Broadcast(StreamCall::UnEquipWear, Ints({slotIndex}));
}

void StreamComponent::UnEquipWeapon() {
    Broadcast(StreamCall::UnEquipWeapon, {});
}

// The arguments are sorted by kind and not by the order of the parameters: target is strings[0],
// damage and disbalance are ints[0] and ints[1], point is vectors[0].
void StreamComponent::SimpleDamage(const std::string& target, int damage, int disbalance,
                                   const engine::Vector3& point) {
    StreamCallArgs a = Ints({damage, disbalance});
    a.strings = {target};
    a.vectors = {point};
    Broadcast(StreamCall::SimpleDamage, std::move(a));
}

// Keeps the places used by SimpleDamage and adds impactEffect behind them, as ints[2].
void StreamComponent::Damage(const std::string& target, int damage, int disbalance,
                             int impactEffect, const engine::Vector3& point) {
    StreamCallArgs a = Ints({damage, disbalance, impactEffect});
    a.strings = {target};
    a.vectors = {point};
    Broadcast(StreamCall::Damage, std::move(a));
}

void StreamComponent::SetCollisionEffect(const std::string& guid, int collisedPrefabId) {
    StreamCallArgs a = Ints({collisedPrefabId});
    a.strings = {guid};
    Broadcast(StreamCall::SetCollisionEffect, std::move(a));
}

// A peer that does not own the stream applies every call and leaves the memory of the last target
// alone. For the owner, the targets "a", "a", "b" make two broadcasts, and the repeated one is not
// even counted.
void StreamComponent::SendLockTarget(const std::string& guid) {
    if (!IsMine()) return Broadcast(StreamCall::SendLockTarget, Text(guid));
    // Unchanged lock-ons are not sent again: the first "noTm" after creation included.
    if (guid != latestLockGUID_) Broadcast(StreamCall::SendLockTarget, Text(guid));
    // Written on the owner's path only, so a peer that takes the stream over compares with what it
    // last sent itself, not with the former owner's last target.
    latestLockGUID_ = guid;
}

// Leaves before Broadcast when the stream is not owned here, so the values are neither counted nor
// handed to the local receiver, as Broadcast alone would do.
void StreamComponent::SendDefence(const std::vector<int>& newdef) {
    if (!IsMine()) return;
    StreamCallArgs a;
    a.intArray = newdef;
    Broadcast(StreamCall::SetDefence, std::move(a));
}

void StreamComponent::WillBeDestroyed() {
    Broadcast(StreamCall::WillBeDestroyed, {});
}

void StreamComponent::SyncEvent(int globalIndex, const std::string& v) {
    StreamCallArgs a = Ints({globalIndex});
    a.strings = {v};
    Broadcast(StreamCall::SyncEvent, std::move(a));
}

void StreamComponent::SendReadyBF(int index) {
    Broadcast(StreamCall::SendReadyBF, Ints({index}));
}

// The owner's broadcast names the target and the effect. SendRestore below carries just the array,
// because it goes to the owner of the stream it is called on.
void StreamComponent::Restore(const std::string& target, const std::vector<int>& restore,
                              int effect) {
    StreamCallArgs a = Ints({effect});
    a.strings = {target};
    a.intArray = restore;
    Broadcast(StreamCall::Restore, std::move(a));
}

// --- requests for the owner ---

void StreamComponent::AddStackStatus(int metaID, int indexDefine) {
    Request(StreamCall::AddStackStatus, Ints({metaID, indexDefine}));
}

void StreamComponent::DropTarget() {
    Request(StreamCall::DropTarget, {});
}

void StreamComponent::ManaBurn(int val) {
    Request(StreamCall::ManaBurn, Ints({val}));
}

void StreamComponent::SendRestore(const std::vector<int>& restore) {
    StreamCallArgs a;
    a.intArray = restore;
    Request(StreamCall::SendRestore, std::move(a));
}

// Has the same layout as SimpleDamage, but strings[0] names the sender and not the target, and the
// call travels to the owner instead of from it.
void StreamComponent::SimpleDamageAsOther(const std::string& sender, int damage, int disbalance,
                                          const engine::Vector3& point) {
    StreamCallArgs a = Ints({damage, disbalance});
    a.strings = {sender};
    a.vectors = {point};
    Request(StreamCall::SimpleDamageAsOther, std::move(a));
}

void StreamComponent::AddHate(const std::string& sender, int val) {
    StreamCallArgs a = Ints({val});
    a.strings = {sender};
    Request(StreamCall::AddHate, std::move(a));
}

ENGINE_COMPONENT(StreamComponent);

}  // namespace tharnvale
