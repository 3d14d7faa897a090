/*
 * Runs one NPC's brain frame. Init binds the host and makes the navigator, and has to come before
 * any state is added, since states are built on references to both. ChangeState picks the state
 * that Execute then runs and keeps the navigator at the body. Fight and cancel events from the
 * host arrive through SubcribeDefault and end in the virtual WannaFight and Cancel. The drawedOnUI
 * flag ties the label methods together, and Destroy undoes it all once.
 */
#include "game/ai/models/ai_behaviour.h"

#include "engine/core/action.h"
#include "engine/core/log.h"
#include "game/ai/npc_health_labels.h"
#include "game/ai/states/peaceful_states.h"

namespace tharnvale {

// The derived part is already gone when this runs, so Destroy may call only non-virtual members of
// the model.
AIBehaviour::~AIBehaviour() {
    Destroy();
}

// Null for any index outside the list, the initial -1 included, so callers test the pointer
// instead of the range.
AIstate* AIBehaviour::State(int index) const {
    return index >= 0 && static_cast<size_t>(index) < states_.size()
               ? states_[static_cast<size_t>(index)].get()
               : nullptr;
}

engine::Transform* AIBehaviour::Anchor() const {
    return entity_ ? entity_->BrainBody() : nullptr;
}

void AIBehaviour::Init(AIBrainHost& entity) {
    entity_ = &entity;
    wantPatrol = !entity.patrolPoints.empty();
    AINavigatorSettings s;
    s.name = "navigator<=" + entity.BrainGUID();
    if (engine::Transform* body = entity.BrainBody()) {
        s.position = body->position();
        s.rotation = body->rotation();
    }
    s.avoidancePriority = entity.random().Range(AINavigatorSettings::kMinPriority,
                                                AINavigatorSettings::kMaxPriority + 1);
    navigationAgent_ = entity.MakeNavigator(s);
    // The host gets the navigator's transform, or null when no navigator was made; Destroy sets it
    // back to null.
    entity.SetNavigator(navigationAgent_ ? navigationAgent_->Object() : nullptr);
}

// Reads wantPatrol, which Init sets from the host's patrol points. The state takes the next free
// index, which is 1 when one combat state was added before it.
void AIBehaviour::AddPeacefulState() {
    if (wantPatrol)
        AddState<AIState_Patrol>();
    else
        AddState<AIState_GetBack>();
}

// The bound pointers name virtual methods, so an event reaches the derived model's own WannaFight
// or Cancel.
void AIBehaviour::SubcribeDefault() {
    if (!entity_) return;
    entity_->WantFightMessage = true;
    entity_->WantFightCallback +=
        engine::Action<std::string, bool>::Bind(this, &AIBehaviour::WannaFight);
    entity_->TargetCanceled += engine::Action<>::Bind(this, &AIBehaviour::Cancel);
    subscribed_ = true;
}

// Removal builds the same object and method pairs again, so it must name the methods that
// SubcribeDefault added. The flag makes this a no-op for a model that never subscribed, such as
// AI_Boss_First.
void AIBehaviour::Unsubscribe() {
    if (!subscribed_ || !entity_) return;
    entity_->WantFightCallback -=
        engine::Action<std::string, bool>::Bind(this, &AIBehaviour::WannaFight);
    entity_->TargetCanceled -= engine::Action<>::Bind(this, &AIBehaviour::Cancel);
    subscribed_ = false;
}

// Asking for the current index is not ignored: the state is activated again and just the log line
// is left out. A forced WannaFight in state 0 relies on this. The navigator is enabled, put at the
// body and released before Activate, because it drops destinations while inactive.
void AIBehaviour::ChangeState(int index) {
    AIstate* next = State(index);
    if (!next || !entity_) return;
    if (navigationAgent_) {
        if (!navigationAgent_->ActiveAndEnabled()) navigationAgent_->Activate();
        if (engine::Transform* body = entity_->BrainBody())
            navigationAgent_->SetNextPosition(body->position());
        navigationAgent_->SetIsStopped(false);
    }
    if (CurrentNumericState != index)
        engine::Log::Info("npc " + entity_->BrainGUID() + ": state " + std::to_string(index) + " " +
                          next->Label());
    CurrentNumericState = index;
    currentState_ = next;
    currentState_->Activate();
}

// Index 0 must be the combat state. An unknown guid leaves the target tracked so far in place.
bool AIBehaviour::TrackLockCollider(const std::string& guid) {
    engine::Transform* lock = entity_ ? entity_->LockColliderOf(guid) : nullptr;
    if (!lock || states_.empty()) return false;
    states_[0]->TrackTransform(lock);
    return true;
}

void AIBehaviour::TrackPlayer() {
    if (entity_) TrackLockCollider(entity_->PlayerGUID());
}

// The guid is moved away here, so overrides pass a copy and go on using their own. The bar is
// drawn through a virtual call, which lets boss models show the boss bar instead.
void AIBehaviour::WannaFight(std::string guid, bool /*force*/) {
    if (!entity_) return;
    CurrentTargetGUID = std::move(guid);
    entity_->WantFightMessage = false;
    BeginDrawUIBAR();
}

void AIBehaviour::ShowSmallLabel() {
    NpcHealthLabels* hud = NpcHealthLabels::Current();
    if (drawedOnUI || !hud || !entity_) return;
    hud->OnCharacterJoined(Anchor(), "", entity_->BrainGUID(), false, false);
    // Set only once a display took the label, so a call made without a display can be repeated
    // later.
    drawedOnUI = true;
}

// Leaves drawedOnUI alone: the caller has to set it, or RemoveLabel will not take the bar down.
void AIBehaviour::ShowBossLabel() {
    NpcHealthLabels* hud = NpcHealthLabels::Current();
    if (!hud || !entity_) return;
    hud->OnCharacterJoined(Anchor(), entity_->_mobName, entity_->BrainGUID(), true, false);
}

void AIBehaviour::RemoveLabel(bool /*boss*/) {
    NpcHealthLabels* hud = NpcHealthLabels::Current();
    if (drawedOnUI && hud && entity_) hud->OnCharacterDisconnected(entity_->BrainGUID());
    drawedOnUI = false;
}

void AIBehaviour::BeginDrawUIBAR() {
    ShowSmallLabel();
}

void AIBehaviour::Cancel() {
    if (!entity_) return;
    entity_->WantFightMessage = true;
    RemoveLabel(false);
}

void AIBehaviour::BrainOn() {
    if (!entity_) return;
    // The object is placed before it is activated, so the agent starts from where the body is now.
    if (navigationAgent_) {
        if (engine::Transform* body = entity_->BrainBody())
            navigationAgent_->PlaceObject(body->position());
        navigationAgent_->Activate();
    }
    // -1 means there is nothing to restore. Standard models store 1, so they wake up in the
    // peaceful state and not in the fight they left.
    if (wantRestoreState != -1) ChangeState(wantRestoreState);
    entity_->SetActiveAgrCollider(true);
    Executable = true;
}

void AIBehaviour::BrainOff() {
    if (!entity_) return;
    if (navigationAgent_) navigationAgent_->Deactivate();
    entity_->SetActiveAgrCollider(false);
    entity_->WantFightMessage = false;
    Executable = false;
    RemoveLabel(false);
}

// Does nothing until ChangeState has picked a state. Executable is not read here.
void AIBehaviour::Execute() {
    if (!currentState_ || !entity_) return;
    currentState_->Execute();
    // The agent plans from where the body really is.
    if (navigationAgent_ && entity_->CCEnabled())
        if (engine::Transform* body = entity_->BrainBody())
            navigationAgent_->SetNextPosition(body->position());
}

void AIBehaviour::Destroy() {
    if (destroyed_) return;
    // Set first, so that the later call from the destructor returns at once.
    destroyed_ = true;
    Unsubscribe();
    RemoveLabel(false);
    if (navigationAgent_) {
        navigationAgent_->DisableAgent();
        navigationAgent_->Destroy();
    }
    if (entity_) entity_->SetNavigator(nullptr);
    // This pointer does not own its state, so it is cleared before the list frees the states. The
    // navigator wrapper itself stays until the model's members are destroyed, so it outlives the
    // states that refer to it.
    currentState_ = nullptr;
    states_.clear();
    Executable = false;
}

void AIBehaviour::FixNavigator() {
    if (!navigationAgent_ || !entity_) return;
    navigationAgent_->Activate();
    if (engine::Transform* body = entity_->BrainBody()) {
        navigationAgent_->PlaceObject(body->position());
        navigationAgent_->SetNextPosition(body->position());
    }
}

// An active agent is told its next position; for an inactive one the object itself is moved.
void AIBehaviour::ForceMove() {
    if (!navigationAgent_ || !entity_) return;
    engine::Transform* body = entity_->BrainBody();
    if (!body) return;
    if (navigationAgent_->ActiveAndEnabled())
        navigationAgent_->SetNextPosition(body->position());
    else
        navigationAgent_->PlaceObject(body->position());
}

void AIBehaviour::SetNavigatorOnPos(const engine::Vector3& spawnPoint) {
    if (!navigationAgent_) return;
    if (!navigationAgent_->ActiveAndEnabled()) {
        navigationAgent_->PlaceObject(spawnPoint);
        return;
    }
    // The agent is held while the object and its own position are both moved. It is released
    // afterwards even if it was stopped before the call.
    navigationAgent_->SetIsStopped(true);
    navigationAgent_->PlaceObject(spawnPoint);
    navigationAgent_->SetNextPosition(spawnPoint);
    navigationAgent_->SetIsStopped(false);
}

}  // namespace tharnvale
