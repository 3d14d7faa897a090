#pragma once
// The sixteen behaviour models, by fight model. Standard models (ordinary enemies) build a
// combat state and a patrol or return-home state, start in the latter and fight when told;
// boss models build combat states only and show the boss bar.

#include <memory>

#include "game/ai/models/ai_behaviour.h"
#include "game/ai/npc_health_labels.h"
#include "game/ai/states/boss_states.h"
#include "game/ai/states/combat_states.h"
#include "game/data/enums.h"

namespace tharnvale {

// Combat state 0, then patrol or return home; optionally the shield armed.
template <class Combat, bool kShield = false>
class AIStandardModel : public AIBehaviour {
public:
    void Init(AIBrainHost& entity) override {
        AIBehaviour::Init(entity);
        SubcribeDefault();
        AddState<Combat>();
        AddPeacefulState();
        ChangeState(1);
        wantRestoreState = 1;
        if (kShield) entity.ArmShield(true);
    }
    void WannaFight(std::string guid, bool force) override {
        AIBehaviour::WannaFight(guid, force);
        Retarget(guid, force);
    }
    void Cancel() override {
        AIBehaviour::Cancel();
        DropTarget();
    }

protected:
    // A fighting NPC switches to another target only when forced.
    void Retarget(const std::string& guid, bool force) {
        if ((CurrentNumericState != 0 || force) && entity_ && entity_->LockColliderOf(guid)) {
            ChangeState(0);
            TrackLockCollider(guid);
        }
    }
    void DropTarget() {
        if (AIstate* combat = State(0)) combat->TrackTransform(nullptr);
        ChangeState(1);
    }
};

class AI_Swordsman final : public AIStandardModel<AIState_MeleeSimpleCombator> {};
class AI_Berserk final : public AIStandardModel<AIState_CombaterBerserk> {};
class AI_Defender final : public AIStandardModel<AIState_Defender, true> {};
class AI_Elite_Knight final : public AIStandardModel<AIState_Elite_Knight> {};
class AI_Ranger final : public AIStandardModel<AIState_Ranger> {};
class AI_Rogue final : public AIStandardModel<AIState_RogueEvader> {};
class AI_MageSorc final : public AIStandardModel<AIState_MageSorc> {};

// A standard model whose fight and cancel also switch the display's lock hint.
class AI_Chiller final : public AIStandardModel<AIState_Elite_Knight> {
public:
    void WannaFight(std::string guid, bool force) override;
    void Cancel() override;
};

// A boss in its arena: one combat state, entered at once; acting once the brain is on.
template <class Combat>
class AIArenaModel : public AIBehaviour {
public:
    void Init(AIBrainHost& entity) override {
        AIBehaviour::Init(entity);
        SubcribeDefault();
        AddState<Combat>();
        ChangeState(0);
    }
    void WannaFight(std::string guid, bool force) override {
        AIBehaviour::WannaFight(guid, force);
        if ((CurrentNumericState != 0 || force) && entity_ && entity_->LockColliderOf(guid)) {
            ChangeState(0);
            TrackLockCollider(guid);
        }
    }
    void BeginDrawUIBAR() override {
        if (drawedOnUI) return;
        ShowBossLabel();
        drawedOnUI = NpcHealthLabels::Current() != nullptr;
    }
    void BrainOn() override {
        drawedOnUI = true;
        ShowBossLabel();
        TrackPlayer();
        ChangeState(0);
        Executable = true;
    }
    void BrainOff() override {
        RemoveLabel(true);
        Executable = false;
    }
};

class AI_Blind final : public AIArenaModel<AIState_Blind> {};
class AI_HandyGlover final : public AIArenaModel<AIState_Elite_Knight> {};
class AI_Shepok final : public AIArenaModel<AIState_Elite_Knight> {};
class AI_Leor final : public AIArenaModel<AIState_Leric> {};

// The lord of the arena, who calls two companions when it is set up.
class AI_LC final : public AIArenaModel<AIState_LC> {
public:
    static constexpr const char* kCompanionKeys[2] = {"_ComXX", "_ComX"};
    static constexpr engine::Vector3 kCompanionPositions[2] = {{-741, -167.03f, -911.439f},
                                                               {-738, -167.03f, -911.439f}};
    void Init(AIBrainHost& entity) override;
};

// Three stages by HP: the middle one between 35 % and 70 %, the last below 35 %.
class AI_Boss_First final : public AIBehaviour {
public:
    int prevBossState = 0;
    float percentHP = 1;
    void Init(AIBrainHost& entity) override;
    void Execute() override;
    // The stage for an HP fraction; -1 where the stage does not change.
    static int WantedStage(float fraction);
};

class AI_BlackKnight final : public AIBehaviour {
public:
    void Init(AIBrainHost& entity) override;
    void WannaFight(std::string guid, bool force) override;
    void BeginDrawUIBAR() override;
    void BrainOn() override;
    void BrainOff() override;
};

class AI_Faith final : public AIArenaModel<AIState_BossFaith> {
public:
    void Init(AIBrainHost& entity) override;
    void WannaFight(std::string guid, bool force) override;
};

// The model of a fight model; null for a value outside the table (0 among them).
std::unique_ptr<AIBehaviour> MakeAIModel(AI_Models model);

}  // namespace tharnvale
