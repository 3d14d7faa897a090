/*
 * Holds the model reactions that differ from the shared templates, and the table that makes a
 * model from its enum value. Most Init methods run a base Init, add their states and may enter
 * one; the brain or a fight event then drives them. Standard models keep combat at 0 and peace at
 * 1, while the first boss uses its indices as HP stages. A model that enters no state in Init
 * stays idle until BrainOn or WannaFight picks one.
 */
#include "game/ai/models/ai_models.h"

#include "engine/core/log.h"
#include "game/ai/npc_health_labels.h"

namespace tharnvale {

// --- the chiller ---

void AI_Chiller::WannaFight(std::string guid, bool force) {
    if (!entity_) return;
    CurrentTargetGUID = guid;
    entity_->WantFightMessage = false;
    if (NpcHealthLabels* hud = NpcHealthLabels::Current()) {
        ShowSmallLabel();
        hud->PingMark(true);
    }
    Retarget(guid, force);
}

void AI_Chiller::Cancel() {
    if (!entity_) return;
    entity_->WantFightMessage = true;
    if (NpcHealthLabels* hud = NpcHealthLabels::Current(); hud && drawedOnUI) {
        RemoveLabel(false);
        hud->PingMark(true);
    }
    // Cleared even when no display exists, so the next fight can draw the label again. DropTarget
    // then returns to state 1.
    drawedOnUI = false;
    DropTarget();
}

// --- the lord of the arena ---

void AI_LC::Init(AIBrainHost& entity) {
    // The base Init comes first, so the lord is bound and in its combat state before the
    // companions are made. They take its rotation, or zero without a body.
    AIArenaModel<AIState_LC>::Init(entity);
    engine::Transform* body = entity.BrainBody();
    const engine::Vector3 euler = body ? body->eulerAngles() : engine::Vector3::zero();
    const std::string player = entity.PlayerGUID();
    for (int i = 0; i < 2; ++i) {
        AIBrainHost* companion =
            entity.CreateCompanion(kCompanionKeys[i], kCompanionPositions[i], euler);
        if (!companion) {
            engine::Log::Warning(std::string("AI_LC: companion ") + kCompanionKeys[i] +
                                 " could not be made");
            // One failed companion does not stop the other from being made.
            continue;
        }
        // Raised with force, because a model already in its combat state would otherwise ignore
        // the new target.
        companion->WantFightCallback.Raise(player, true);
    }
}

// --- the first boss ---

int AI_Boss_First::WantedStage(float f) {
    // Both bounds are strict: 0.5 gives 1 and 0.2 gives 2, while 0.35 exactly, 0.7 and 0.9 give -1
    // and keep the current stage. Healing from 0.3 to 0.5 therefore goes back to stage 1.
    if (0.35f < f && f < 0.7f) return 1;
    if (f < 0.35f) return 2;
    return -1;
}

// Does not subscribe to the host's fight and cancel events. Every stage tracks the player's body
// from the start, so a stage change needs no new target.
void AI_Boss_First::Init(AIBrainHost& entity) {
    AIBehaviour::Init(entity);
    AddState<AIState_BossF_FirstStage>();
    AddState<AIState_BossF_SecondStage>();
    AddState<AIState_BossF_ThirdStage>();
    engine::Transform* player = entity.BodyOf(entity.PlayerGUID());
    for (const auto& stage : states_) stage->TrackTransform(player);
    ChangeState(0);
    prevBossState = 0;
}

void AI_Boss_First::Execute() {
    AIBehaviour::Execute();
    // Also keeps the division below from dividing by zero.
    if (!entity_ || entity_->MaxHP() <= 0) return;
    percentHP = static_cast<float>(entity_->CurrentHP()) / static_cast<float>(entity_->MaxHP());
    const int wanted = WantedStage(percentHP);
    // The stage is activated once on entry, not every frame: 60 of 100 HP enters stage 1, and 50
    // of 100 then changes nothing. The state has already run this frame, so the new one first
    // executes on the next.
    if (wanted >= 0 && wanted != prevBossState) {
        prevBossState = wanted;
        ChangeState(wanted);
    }
}

// --- the black knight ---

void AI_BlackKnight::Init(AIBrainHost& entity) {
    AIBehaviour::Init(entity);
    SubcribeDefault();
    // No state is entered here, so Execute does nothing until BrainOn.
    AddState<AIState_BossBlackKnight>();
    entity.ArmShield(true);
}

// Follows each new target whose lock collider is known, even in mid-fight and without force, and
// never changes the state.
void AI_BlackKnight::WannaFight(std::string guid, bool force) {
    AIBehaviour::WannaFight(guid, force);
    TrackLockCollider(guid);
}

void AI_BlackKnight::BeginDrawUIBAR() {
    if (drawedOnUI) return;
    ShowBossLabel();
    drawedOnUI = NpcHealthLabels::Current() != nullptr;
}

void AI_BlackKnight::BrainOn() {
    // The target is set before the state is activated, so Activate already finds it.
    TrackPlayer();
    ChangeState(0);
    Executable = true;
}

void AI_BlackKnight::BrainOff() {
    if (entity_) entity_->LockTarget(nullptr);
    RemoveLabel(true);
    Executable = false;
}

// --- the last archer ---

void AI_Faith::Init(AIBrainHost& entity) {
    // Calls the root Init and not the arena one, which would enter the combat state at once.
    AIBehaviour::Init(entity);
    SubcribeDefault();
    AddState<AIState_BossFaith>();
}

void AI_Faith::WannaFight(std::string guid, bool force) {
    AIBehaviour::WannaFight(guid, force);
    // The collider is looked up only when a switch is allowed, and an unknown one leaves both
    // state and target as they were.
    if ((CurrentNumericState != 0 || force) && TrackLockCollider(guid)) ChangeState(0);
}

// --- the table ---

std::unique_ptr<AIBehaviour> MakeAIModel(AI_Models model) {
    switch (model) {
        case AI_Models::Chiller:
            return std::make_unique<AI_Chiller>();
        case AI_Models::FirstBoss:
            return std::make_unique<AI_Boss_First>();
        case AI_Models::BlackKnight:
            return std::make_unique<AI_BlackKnight>();
        case AI_Models::Faith:
            return std::make_unique<AI_Faith>();
        case AI_Models::Ranger:
            return std::make_unique<AI_Ranger>();
        case AI_Models::Berserk:
            return std::make_unique<AI_Berserk>();
        case AI_Models::Defender:
            return std::make_unique<AI_Defender>();
        case AI_Models::Rogue:
            return std::make_unique<AI_Rogue>();
        case AI_Models::Swordsman:
            return std::make_unique<AI_Swordsman>();
        case AI_Models::MageSorc:
            return std::make_unique<AI_MageSorc>();
        case AI_Models::Elite_Knight:
            return std::make_unique<AI_Elite_Knight>();
        case AI_Models::Blind:
            return std::make_unique<AI_Blind>();
        case AI_Models::HandyGlover:
            return std::make_unique<AI_HandyGlover>();
        case AI_Models::Shepok:
            return std::make_unique<AI_Shepok>();
        case AI_Models::Ler:
            return std::make_unique<AI_Leor>();
        case AI_Models::LC:
            return std::make_unique<AI_LC>();
    }
    // Reached by a value that matches no case, so the caller has to check for null.
    return nullptr;
}

}  // namespace tharnvale
