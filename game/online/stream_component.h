#pragma once
// A character's replication component: the network half of a character in a room, on a
// networked instance of "syncCube" (a player's avatar stream) or "syncCubeMOB" (an NPC's).
//
// One operation is both the local entry and the receiver of its call, and IsMine chooses:
// a broadcast called on the owner goes to every other peer, called on a peer that does not
// own the stream it applies to the local character through the installed IStreamReceiver
// and sends nothing; a request called on a non-owner goes to the owner, called on the owner
// it applies. Outside a room a stream is nobody's own (IsMine false): its calls are only
// counted, since the character that made them has already acted.
//
// The owner writes the stream values every frame; the room sends them as a record at the
// stream rate (StreamRoom) and the other peers overwrite theirs with what arrives.
// Before the first record a replica reads (0, -999, 0), a zero rotation, zero axes and a
// zero collider.
//
// Characters only reference the component (it belongs to its networked object). Main thread
// only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/online/stream_calls.h"

namespace tharnvale {

// The lock-on sentinel "no target".
inline constexpr std::string_view kNoLockTarget = "noTm";

struct StreamRecord;
class StreamRoom;

class StreamComponent : public engine::Component {
public:
    // Owned by this peer: made here, or handed or inherited here.
    bool IsMine() const;
    // The character id the stream carries (cashedGUID); empty until known.
    const std::string& guid() const { return guid_; }
    // The room's id of the instance (0 until the room answered its creation), its owner's
    // actor number and nickname (0 and empty outside a room).
    std::uint64_t objectId() const { return objectId_; }
    std::uint64_t ownerActor() const { return owner_; }
    std::string ownerNickname() const;

    // Stream values the owner writes and replicas read back.
    void SetTransformValues(const engine::Vector3& position, const engine::Quaternion& rotation);
    void SetAnimatorAxis(float vert, float hor);
    void SetColliderHeight(const engine::Vector2& centreAndHeight);
    engine::Vector3 streamedPosition() const { return position_; }
    engine::Quaternion streamedRotation() const { return rotation_; }
    engine::Vector2 streamedAxes() const { return axes_; }
    engine::Vector2 streamedColliderHeight() const { return colliderHeight_; }
    // Values were written or received: before that the stream reads the defaults above.
    bool streamed() const { return streamed_; }

    // Attacks and missiles.
    void ExecuteAttack(int attackNum);
    void ExecuteSprintAttack();
    void ExecuteDodgeAttack();
    void ExecuteSealedSpell(int number);
    void PrepareNuke();
    void ShotNuke(const engine::Vector3& start, const engine::Vector3& forward);
    // Defence, evasion and movement.
    void ExecuteParry();
    void SendBlock(bool enabled);
    void ExecuteRoll(float forward, float side);
    void DisBalanced(float strength, bool forward);
    void WallBreak();
    void SendFalling();
    void SendLanding();
    void HardLanding();
    void RotateWhenMoving(float angleComparison);
    // Spells and healing.
    void CastSpell(int id);
    void RealiseSpell(int id, const engine::Vector3& localPosition,
                      const engine::Quaternion& localRotation);
    void ArmRealiseSpell(int id);
    void ExecuteHealing();
    // Health and life.
    void ChangedCurrentPercentHp(float percent);
    void Death();
    void Ressurection();
    void Resed();
    // Equipment.
    void SetWear(int id, int state);
    void SetWeapon(int id, int state);
    void UnEquipWear(int slotIndex);
    void UnEquipWeapon();
    // Hits, effects, lock-on, defence.
    void SimpleDamage(const std::string& target, int damage, int disbalance,
                      const engine::Vector3& point);
    void Damage(const std::string& target, int damage, int disbalance, int impactEffect,
                const engine::Vector3& point);
    void SetCollisionEffect(const std::string& guid, int collisedPrefabId);
    void SendLockTarget(const std::string& guid);
    void SendDefence(const std::vector<int>& newdef);
    // Requests for the owner.
    void AddStackStatus(int metaID, int indexDefine);
    void ManaBurn(int val);
    void SendRestore(const std::vector<int>& restore);
    void SimpleDamageAsOther(const std::string& sender, int damage, int disbalance,
                             const engine::Vector3& point);
    void AddHate(const std::string& sender, int val);
    // World events and NPC ownership.
    void SyncEvent(int globalIndex, const std::string& v);
    void WillBeDestroyed();
    void SetGUID(const std::string& guid);
    void SecondPassAfterGUID();
    void CanBeUsedAsMine();
    // Runs `action` once, when the room has made this stream this peer's own (at once when it
    // already is). The room hands an instance over only by its owner's grant, so this waits
    // for the grant that a granted takeover has already made; only this instance's own
    // ownership change completes it. Outside a room it never runs.
    void TransferOwnerForMine(engine::Action<> action);
    bool takeoverPending() const { return static_cast<bool>(transfered_); }
    engine::Event<const std::string&> OnDestroyed;

    // Handshakes with the owner: the side and defence of a remote player, the state of an
    // NPC, a dropped lock-on, the host's progress and a boss fight made ready.
    void CallSetSide();
    void GetDefence();
    void GetStatsAI();
    void DropTarget();
    void SetGlobalProgress(int progress);
    void SendReadyBF(int index);
    void Restore(const std::string& target, const std::vector<int>& restore, int effect);

    // The player whose main character the stream carries (avatar streams), and for NPC
    // streams the one that owned it before or was handed it; empty when none.
    std::string cashedOwnerID;
    // Set on avatar streams, clear on NPC streams.
    bool wantMessage = false;
    // The owner's answer to the one player who asked (the room's actor number).
    void AnswerTo(std::uint64_t actor, StreamCall call, const StreamCallArgs& args);
    // The owner's answers to a takeover request: a grant hands the instance to the requester
    // in the room first, then answers "AnswerTransfer" true; a refusal answers false.
    void GrantTakeover(std::uint64_t actor, const std::string& nickname);
    void RefuseTakeover(std::uint64_t actor);
    // The last lock-on target sent ("noTm" until one is).
    const std::string& latestLockGUID() const { return latestLockGUID_; }

    // The calls made through this component (sent or applied here), and the last one's name.
    int callCount() const { return callCount_; }
    const std::string& lastCall() const { return lastCall_; }

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnDestroy() override;

private:
    friend class StreamRoom;

    // The two ways a call goes: a broadcast sends from the owner and applies elsewhere; a
    // request sends from a non-owner and applies on the owner.
    void Broadcast(StreamCall call, StreamCallArgs args);
    void Request(StreamCall call, StreamCallArgs args);
    void ApplyHere(StreamCall call, const StreamCallArgs& args);
    void Count(StreamCall call);
    // What arrived from the room, checked by the room's side already.
    void Received(StreamCall call, const StreamCallArgs& args, const StreamSender& sender);
    void ReadRecord(const StreamRecord& record);
    StreamRecord WriteRecord() const;
    void BindGUID(const std::string& guid);

    std::string guid_;
    std::string latestLockGUID_{kNoLockTarget};
    engine::Vector3 position_{0, -999, 0};
    engine::Quaternion rotation_{0, 0, 0, 0};
    engine::Vector2 axes_;
    engine::Vector2 colliderHeight_;
    bool streamed_ = false;
    int callCount_ = 0;
    std::string lastCall_;

    // The room's side, kept by StreamRoom.
    StreamRoom* room_ = nullptr;  // the room's side while it keeps this stream
    std::uint64_t objectId_ = 0;
    std::uint64_t owner_ = 0;
    std::uint64_t previousOwner_ = 0;
    bool started_ = false;
    engine::Action<> transfered_;
};

}  // namespace tharnvale
