#pragma once
// The character of every hostile NPC, ordinary enemies and bosses alike: a controllable
// character whose decisions come from its behaviour model (models/). It adds its set-up from
// an NPC template, the choice of its model, its combo budget, its own damage dealing, the
// damage it takes with the online scale, its death with the local player's rewards, and its
// special attacks.
//
// In a room every peer holds the NPC and one of them owns it (ai_entity_net.cpp): the owner
// runs the brain and keeps the hate list that picks the target; a replica follows the
// owner's stream with its brain off and sends the hits it deals to the owner. A local NPC
// (no room) runs its brain here and picks its targets from the hits it takes.
//
// Death grants rewards only when the local player's character is alive and its body, looked
// up at the moment of death, lies within squared 250. Defeated is raised at every death on
// this peer, before those gates, so a boss killed from range, or after the player died,
// still ends its fight. Destroy runs once.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "game/ai/ai_brain_host.h"
#include "game/ai/models/ai_behaviour.h"
#include "game/ai/npc_rules.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/data/enums.h"
#include "game/data/model/npc_data.h"

namespace tharnvale {

class AIEntity : public ControllableCharacter, public AIBrainHost {
public:
    // Squared distance below which a replica glides to its streamed position.
    static constexpr float kTpDist = 5;
    static constexpr int kMaxMp = 500;
    static constexpr int kMpRegen = 55;
    static constexpr float kAlive = 9999;

    AIEntity();
    ~AIEntity() override;

    // --- fields, in declaration order ---
    engine::Event<> Defeated;
    int _attackRate = 0;
    AttackInfo _sealedSpells;
    int _disbalanceAttack = 0;
    std::vector<float> dropChances;
    std::vector<std::uint32_t> dropIds;
    std::vector<int> dropCounts;
    std::vector<int> goldDrop;
    std::vector<int> defence = {0, 0};
    std::unique_ptr<AIBehaviour> AI_Behaviour;
    AI_Models fightModels = static_cast<AI_Models>(0);
    std::uint32_t expReward = 0;
    std::string particleDeathPrefab;
    bool penalty = false;
    std::vector<std::pair<std::string, int>> net_hateDictionary;
    float net_latestTimeResp = kAlive;
    bool Net_InProgress = false;
    float tpDist = kTpDist;
    bool woLoot = false;

    // --- set-up ---
    void SetDataAI(const NPCData& npcData, bool ignoreAnimator, bool initFirst);
    void SetDrop(std::vector<int> goldReward, std::vector<std::uint32_t> lootIds,
                 std::vector<int> counts, std::vector<float> lootCH);
    void DetermineAIModel(AI_Models model, bool initFirst);
    // The combo budget as set up (the states read hitCounter).
    const ComboBudget& budget() const { return budget_; }

    // --- the brain ---
    void Brain(bool on);
    void BeginDrawUIBAR();
    void Cancer();
    // The aggro box saw a character's body enter.
    void AgrBoxCallback(const std::string& guid, bool force);
    // Re-evaluates the target after the hate of `sender` changed.
    void RecalcMobAgr(const std::string& sender);
    // The brain's view of nearby characters starts over: the agent at the body, the aggro
    // box re-armed so bodies inside report again, and, with nobody hated in a fight, the
    // fight given up.
    void FindNearestTargets();

    // --- the room (ai_entity_net.cpp) ---
    // Who runs this NPC as this peer sees it.
    enum class NetRole { Local, Owner, Replica, Negotiating };
    NetRole Role() const;
    // "self" (replicated, the stream is this peer's), "other" (replicated, owned elsewhere)
    // or "none" (not replicated).
    std::string NetOwnerName() const;
    void AddHateVal(const std::string& sender, int val) override;
    void Net_ClearCustomStr(const std::string& cashedGUID) override;
    void CheckLocallyAndSetStream() override;
    void Net_SetStreamComponent(tharnvale::StreamComponent* stream) override;
    NetState Net_GetState() const override;
    bool Net_CanHandOver() const override;
    void Net_HandedOver(tharnvale::StreamComponent* stream) override;
    void NET_SetAndApplyHP(int hp, float curRespTime, const std::vector<std::string>& agrList,
                           const std::vector<int>& damageList) override;
    void TransferResult(bool res, tharnvale::StreamComponent* stream) override;
    void Net_CreateNewStream(const std::string& whoBeingDown) override;
    void Net_InheritStream();
    void Offline_Prepare() override;
    void Offline_Ready() override;
    // A stream for this NPC's id that arrived before the NPC was made here is taken now.
    void TakeWaitingStream();
    int GetCurrentState() const { return AI_Behaviour ? AI_Behaviour->CurrentNumericState : -1; }

    // --- actions ---
    void ExecuteAttackNumber(int number) override;
    void ExecuteAttack() override;
    using ControllableCharacter::ExecuteAttack;
    // Special attack `number`; one outside the NPC's specials is refused (peers call this).
    void CallSpecialSealed(int number) override;
    using ControllableCharacter::CallSpecialSealed;
    // A spell that does not exist is refused (peers call this).
    void ExecuteCastSpell(int metaSpellID, std::shared_ptr<const MetaSpell> metaSpell) override;
    void AfterAttack() override;
    float CorrectXcor() override;
    void ChangeRenderState(bool wantRender);
    std::string LogName() const override { return "npc " + InfoComponent.GUID; }
    // Its brain is in a combat state (the controller stays on out of sight).
    bool Fighting() const;

    // --- as attacker and as target ---
    void ExecutePhysDamage(const std::string& ownerGuid, const engine::Vector3& closedPoint,
                           bool ignoreShield) override;
    void ExecutePhysicSpellDamage(const std::string& ownerGuid, int spellDamage, int disbalance,
                                  int collEffect) override;
    void ExecuteMagicSpellDamage(const std::string& ownerGuid, int spellDamage, int disbalance,
                                 int collEffect) override;
    void GettedDamage(const std::string& sender, int damaged, int disBalance,
                      const engine::Vector3& closedPoint) override;
    void Net_OneSideDamage(const std::string& sender, int damaged, int disBalance,
                           const engine::Vector3& closedPoint) override;
    void DefenceChanged() override;
    // The player-side bodies a sphere of `radius` cast up from `point` (over radius squared)
    // meets within radius + 3 of the point, each once, nearest first; other NPCs never.
    std::vector<EntityWrapper*> SphereCastWrappers(const engine::Vector3& point,
                                                   float radius) override;

    // --- life ---
    void ExecuteDeath() override;
    void ForceDead() override;
    void ExecuteRessurection(bool immediatly) override;
    void Resed() override;
    void Destroy() override;
    void ExecuteUpdate(float tickrate) override;
    void ExecutePhysic() override;

    // The rewards of the last death that granted any (for the scripts and tests).
    struct Granted {
        std::vector<DropRow> loot;
        std::optional<int> gold;
        std::uint32_t exp = 0;
    };
    const std::optional<Granted>& lastRewards() const { return lastRewards_; }

    // The online scale of the current room: 1 offline.
    static float CurrentOnlineScale();

    // --- AIBrainHost ---
    engine::Transform* BrainBody() override { return BodyRoot(); }
    std::string BrainGUID() const override { return InfoComponent.GUID; }
    bool EventsLocked() const override { return InfoComponent.CurrentlyEventsLocked; }
    bool TargetLocked() const override { return InfoComponent.TargetLocked; }
    void LockTarget(engine::Transform* target) override;
    void SetMovementDeltas(float forward, float side) override;
    void SetAxesDirect(float forward, float side) override;
    float RotationSpeed() const override;
    bool CCEnabled() const override;
    bool DontSeeObject(const engine::Vector3& point) const override;
    void SetNavigator(engine::Transform* navigator) override;
    void SetNextEvent(int action) override { ControllableCharacter::SetNextEvent(action); }
    void CastSpellById(int metaSpellID) override;
    void CallSpecialSealedById(int number) { CallSpecialSealed(number); }
    void ExecuteBlock(bool enabled) override { CharacterEntity::ExecuteBlock(enabled); }
    bool ShieldRaised() const override { return InfoComponent.ShieldBlock; }
    void TakeWeapon(std::uint32_t id, int state) override;
    void ExecuteRoll(float forward, float side) override;
    void ArmShield(bool armed) override;
    void SetActiveAgrCollider(bool active) override;
    int CurrentHP() const override;
    int MaxHP() const override;
    engine::Transform* LockColliderOf(const std::string& guid) override;
    engine::Transform* BodyOf(const std::string& guid) override;
    std::string PlayerGUID() const override;
    AIBrainHost* CreateCompanion(const std::string& key, const engine::Vector3& position,
                                 const engine::Vector3& euler) override;

private:
    void SyncBudget() {
        hitCounter = budget_.hitCounter;
        _timeRestoreHitCounter = budget_._timeRestoreHitCounter;
    }
    void WireWeapon(WeaponObject& weapon);
    // A spell's damage to `ownerGuid`, physical or magical.
    void SpellDamage(bool physical, const std::string& ownerGuid, int spellDamage, int disbalance,
                     int collEffect);
    void GrantRewards();
    static CharacterEntity* Character(const std::string& guid);
    // The stream is bound (Sync follows it).
    void Bind(tharnvale::StreamComponent* stream);
    bool OwnedHere() const;
    // The stream this NPC is replicated by and owns here, through which its deeds reach the
    // other peers; null for a replica or a local NPC.
    tharnvale::StreamComponent* OwnStream() const;
    // Takes the owner's stream as a replica: asks the owner for the state, follows the
    // stream's end, the brain off, one object of the join settled.
    void BecomeReplica(tharnvale::StreamComponent& stream);
    void FollowStreamEnd(tharnvale::StreamComponent& stream);
    // A replica's body goes where its owner's stream puts it: it glides there when near
    // (within tpDist, squared) and jumps when far, so that its hit boxes are where the
    // owner's are and the blows of the players here meet them.
    void FollowStreamedBody(const tharnvale::StreamComponent& stream);
    // Two streams carry this NPC and the room keeps the offered one: its own is removed (or
    // the one it followed is let go) and it follows the kept one.
    void YieldTo(tharnvale::StreamComponent& kept);
    // Waiting for the heir's stream: after a while without one it takes the NPC on itself.
    void AwaitHeir(const std::string& heir);
    // Logs "NPC <id>: owner self|other|none" when it changed since last said.
    void SayOwner();
    void ReArmAggro();
    // The body moves and collides through its controller, or not.
    void SwitchController(bool on);

    ComboBudget budget_;
    std::optional<Granted> lastRewards_;
    // One listener, so that following a stream twice subscribes once.
    engine::Action<const std::string&> streamGone_;
    std::string saidOwner_ = "none";
    // Counts the heir waits begun, so that only the latest one may end in an inheritance.
    int heirWaits_ = 0;
};

// Makes the entity manager create AIEntity for enemies and give them their brain.
void InstallNpcKinds();

}  // namespace tharnvale
