#pragma once
// The base of every character in the world: the player's own, scene allies, NPCs, other
// players' characters and the preview model of the creation screen. A plain object the
// entity manager creates, indexes, runs and destroys; it owns its state record, stats,
// timed statuses, body, animation driver and movement, and references its replication
// component.
//
// Life: constructed (a placeholder body from the pool, stats tuned, statuses) -> given a body
// (ReSetWrapperData, or SkinComponent->SetWrapper plus InitComponents) -> equipped, placed and
// sided by its creator -> run every frame and physics step -> Destroy when it leaves the
// registry. Until it has a body and InitComponents, it has no animation driver nor movement,
// and every action that needs them does only the part that does not.
//
// The base implementation of each action is its local, visible part: animation, sound,
// pooled effects, colliders and the few flags the action owns (character_actions.cpp).
// Subclasses add authority and replication around them: an override first calls the base,
// then, when the character is synchronised and its stream is this device's, sends the same
// action. Virtual operations are declared in slot order; an empty base is a hook for them.
//
// Routines. The parry window and roll invulnerability run on the entity manager's object,
// the bow and cast layers on the pool's; each handle in InfoComponent names the latest of its
// kind and is stopped on the object that runs it. Every routine holds a weak token of its
// character and ends without touching it once the character is gone, since a roll that
// replaced an earlier one leaves the earlier one running by design.
//
// Bad input: a body whose animator controller lacks a state, tag, layer or parameter the
// actions wait for is reported by InitComponents (and by every controller change), naming
// the controller and each missing name.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/base/inline_list.h"
#include "game/characters/animation/animator_component.h"
#include "game/characters/body/skin_component.h"
#include "game/characters/entity/info_component.h"
#include "game/characters/movement/movement_component.h"
#include "game/characters/stats/stat_component.h"
#include "game/characters/stats/status_component.h"
#include "game/data/model/meta_spell.h"

namespace tharnvale {

class EffectObject;
class EntityWrapper;
class StreamComponent;
class WeaponObject;

class CharacterEntity : public IStatusOwner {
public:
    // The animation driver of every character body.
    static constexpr float kRotateTimeWhenRun = 0.65f;
    static constexpr float kDampTime = 0.35f;
    // The hand's emitter fades out this fast when an action is cut off.
    static constexpr float kHandFadeSeconds = 0.2f;
    // The parry window closes this many seconds after the parry's attack state begins.
    static constexpr float kParryWindowSeconds = 1.0f;
    // A roll input below this on an axis counts as the other way.
    static constexpr float kDodgeAxisThreshold = 0.05f;
    static constexpr int kBowWeaponType = 81;

    CharacterEntity();
    ~CharacterEntity() override;
    CharacterEntity(const CharacterEntity&) = delete;
    CharacterEntity& operator=(const CharacterEntity&) = delete;

    // --- components ---
    tharnvale::InfoComponent InfoComponent;
    tharnvale::StatComponent StatComponent;
    tharnvale::StatusComponent StatusComponent;
    std::unique_ptr<tharnvale::SkinComponent> SkinComponent;
    std::unique_ptr<tharnvale::AnimatorComponent> AnimatorComponent;
    std::unique_ptr<tharnvale::MovementComponent> MovementComponent;
    engine::Ref<tharnvale::StreamComponent> StreamComponent;
    // The weapon and its second (or the fist): read at every physics step, so kept inline.
    InlineList<engine::Ref<WeaponObject>, 2> currentWeaponUpdate;
    bool destroyed = false;
    bool dead = false;
    engine::Ref<engine::SceneObject> lastTarget;

    // --- virtual operations, in slot order ---
    virtual void CheckLocallyAndSetStream() {}
    virtual void Net_SetStreamComponent(tharnvale::StreamComponent* stream);
    virtual void Net_ClearCustomStr(const std::string& /*cashedGUID*/) {}
    virtual void Net_OneSideDamage(const std::string& /*sender*/, int /*damaged*/,
                                   int /*disBalance*/, const engine::Vector3& /*closedPoint*/) {}
    virtual void Offline_Prepare() { InfoComponent.Sync = false; }
    virtual void Offline_Ready() {}
    virtual void AddStackStatus(const std::shared_ptr<const MetaSpell>& metaSpell, int indexDefine);
    virtual void CallSpecialSealed(int /*number*/) {}
    virtual void LockTarget(engine::Transform* target);
    virtual void Parry();
    virtual void ReSetWrapperData(std::shared_ptr<CharacterWrapperData> record);
    virtual void LookTarget(engine::Transform* target);
    virtual SkinWearObject* EquipWear(std::uint32_t id, int state);
    virtual void SetStats() {}
    virtual void ExecutePhysic();
    virtual void ExecuteUpdate(float /*tickRate*/) {}
    virtual void SetSide(bool ally);
    virtual void SetWeapon(std::uint32_t id, int state, bool ignoreAnimator);
    virtual void UnEquipWeapon();
    virtual void UnEquip(int slotIndex);
    virtual void WallBreak();
    virtual void RotateWhenMoving(float angleComparison);
    virtual void OpenDoor(const engine::Vector3& pos, const engine::Vector3& look,
                          engine::Action<bool> opened);
    virtual void ExecuteDeath();
    virtual void ExecuteRessurection(bool immediatly);
    virtual void ExecuteDisbalanced(float val, bool forward, bool ignore);
    virtual void ExecuteRoll(float forward, float side);
    virtual void ExecuteHealing();
    virtual void ExecuteAttack(int attackNum);
    virtual void ExecuteCastSpell(int id, std::shared_ptr<const MetaSpell> metaSpell);
    virtual void Restore(std::span<const int> restored) { StatComponent.Restore(restored); }
    virtual void Resed();
    virtual void GettedDamage(const std::string& sender, int damaged, int disBalance,
                              const engine::Vector3& particlePos);
    virtual EffectObject* RealiseSpell(int id, const engine::Vector3& gde,
                                       const engine::Quaternion& kyda);
    // The spell's hit box on the hands; the hand-carried boxes are pooled effects here.
    virtual EffectObject* ArmRealiseSpell(int id, bool sub);
    virtual void Destroy();
    virtual void DefenceChanged() {}
    void AddedTickValue(std::span<const int> /*types*/, std::span<const int> /*values*/) override {}
    void RemovedTickValue(std::span<const int> /*types*/,
                          std::span<const int> /*values*/) override {}
    virtual void DropLockTarget() {}
    virtual void AddHateVal(const std::string& /*sender*/, int /*val*/) {}
    // --- an NPC's side of a room: the NPCs override these; other characters refuse ---
    // What the owner tells a peer that took the NPC as a replica.
    struct NetState {
        int hp = 0;
        float respawnTime = 9999;
        std::vector<std::string> hateIds;
        std::vector<int> hateValues;
    };
    virtual NetState Net_GetState() const { return {}; }
    // The owner's decision on a peer's request to take the NPC over, and what it does once
    // it granted one (the stream already names the requester).
    virtual bool Net_CanHandOver() const { return false; }
    virtual void Net_HandedOver(tharnvale::StreamComponent* /*stream*/) {}
    virtual void NET_SetAndApplyHP(int /*hp*/, float /*curRespTime*/,
                                   const std::vector<std::string>& /*agrList*/,
                                   const std::vector<int>& /*damageList*/) {}
    virtual void TransferResult(bool /*res*/, tharnvale::StreamComponent* /*stream*/) {}
    virtual void Net_CreateNewStream(const std::string& /*whoBeingDown*/) {}
    virtual void AddRessurect() {}
    virtual void ExecutePhysDamage(const std::string& /*ownerGuid*/,
                                   const engine::Vector3& /*closedPoint*/, bool /*ignoreShield*/) {}
    virtual void ExecutePhysicSpellDamage(const std::string& /*ownerGuid*/, int /*spellDamage*/,
                                          int /*disbalance*/, int /*collEffect*/) {}
    virtual void ExecuteMagicSpellDamage(const std::string& /*ownerGuid*/, int /*spellDamage*/,
                                         int /*disbalance*/, int /*collEffect*/) {}
    virtual void ManaBurn(int /*manaburn*/) {}

    // --- other operations ---
    // (Re)builds the animation driver and movement for the current body.
    void InitComponents();
    bool ChangePositionAndEventsLocked() const { return InfoComponent.CurrentlyEventsLocked; }
    void AddStackStatus(int metaId, int indexDefine);
    static std::shared_ptr<const MetaSpell> FetchSpell(int metaSpellID);
    void SetShieldInfo(std::optional<ItemContainer> shield);
    void SetWearState(int i, int state);
    void SetWeaponState(int state);
    void CurrentHpChange(float percent);

    // Actions that are not virtual (character_actions.cpp).
    void ExecuteBlock(bool enabled);
    void ExecuteSprintAttack();
    void ExecuteDodgeAttack();
    void PrepareArrow();
    void ShotNuke(const engine::Vector3& startPos, const engine::Vector3& lookPoint);
    // The drawn arrow is still in this character's hand (not returned to the pool meanwhile).
    bool HoldsArrow(const EffectObject& nuke) const;
    void CollisionEffect(int objId);
    void Falling();
    void HardLanding();
    void Landing();
    // The point lies in front of this character's body.
    bool CheckVisiblePoint(const engine::Vector3& point) const;

    // The body root, or null without a body.
    engine::Transform* BodyRoot() const;
    // Owns the navigator object it was given by its creator (a scene ally's), so the object
    // goes with the character.
    void AdoptNavigator(engine::SceneObject& navigator);
    // Reports what the body's animator controller lacks, naming it and each missing name.
    void CheckAnimatorController() const;
    // How this character's own log lines name it: "character ID" (an NPC says "npc ID").
    virtual std::string LogName() const { return "character " + InfoComponent.GUID; }
    // A token that expires when the character is destroyed or deleted.
    std::weak_ptr<const bool> lifeToken() const { return life_; }

protected:
    virtual void ForceDead() {}
    virtual void SetUniqueComponents();
    virtual void SubscribeMCFull() {}
    virtual void SubscribeWeapon() {}
    virtual std::vector<EntityWrapper*> SphereCastWrappers(const engine::Vector3& /*point*/,
                                                           float /*radius*/) {
        return {};
    }

    // This character's body root lies in front of the given body node.
    bool TargetCanBlocking(const engine::Transform& transformWrapper) const;
    // The stagger length for a poise hit of that size; -1 for none.
    static float GetTimeDisbalance(float percentIncome);
    // Makes ready what the first swing of the weapon in hand (and its second, or the fist)
    // would ask the heap for in the middle of a fight: the hit boxes' places in the physics
    // world (they stay off) and the animator's list of the renderers of the body holding it.
    void PrepareFirstSwing();

private:
    void MountShield();
    void FadeHandAudio();
    void RemoveFromLockCandidates();
    void DisableCastEffect();
    void StopRoutine(engine::RoutineHandle& handle, engine::Component& host);
    engine::Routine ParryWindow();
    engine::Routine RollInvulnerability(float seconds);
    engine::Routine LayerFor(bool bow, float seconds);
    void PlayHandSound(const HitInfo& hit);
    void EnableHitColliders(bool enabled);
    // Logs what the held weapon's move set asks of it that it does not have.
    void ReportAttackData(const WeaponObject& weapon, std::uint32_t id) const;

    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
    engine::Ref<engine::SceneObject> ownedNavigator_;
};

}  // namespace tharnvale
