#pragma once
// A character's replication component as it behaves outside a room: it is never this
// peer's own (IsMine false), so none of its calls reaches another peer. Each call is logged
// ("StreamComponent <id>: <call> <args>") and counted, and the stored stream values are kept
// and read back as a replica would read them; the rooms issue replaces the sends with remote
// calls and keeps the signatures.
//
// Characters only reference the component (it belongs to its networked object).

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

class StreamComponent : public engine::Component {
public:
    bool IsMine() const { return false; }
    const std::string& guid() const { return guid_; }

    // Stream values the owner writes and replicas read back.
    void SetTransformValues(const engine::Vector3& position, const engine::Quaternion& rotation);
    void SetAnimatorAxis(float vert, float hor);
    void SetColliderHeight(const engine::Vector2& centreAndHeight);
    engine::Vector3 streamedPosition() const { return position_; }
    engine::Quaternion streamedRotation() const { return rotation_; }
    engine::Vector2 streamedAxes() const { return axes_; }
    engine::Vector2 streamedColliderHeight() const { return colliderHeight_; }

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
    // Offline nobody reports an ownership change, so the action never runs.
    void TransferOwnerForMine(engine::Action<> action);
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

    int callCount() const { return callCount_; }
    const std::string& lastCall() const { return lastCall_; }

private:
    void LogCall(std::string_view call, const std::string& args = {});

    std::string guid_;
    std::string latestLockGUID_{kNoLockTarget};
    engine::Vector3 position_;
    engine::Quaternion rotation_;
    engine::Vector2 axes_;
    engine::Vector2 colliderHeight_;
    int callCount_ = 0;
    std::string lastCall_;
};

}  // namespace tharnvale
