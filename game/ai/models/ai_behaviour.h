#pragma once
// The behaviour model: the NPC's brain frame. It owns the NPC's path-finding agent and its
// behaviour states, switches between them, reacts when the NPC is told to fight a target or
// to give up, shows and hides the NPC's health label, and is switched on and off with the
// brain. The models differ only in the states they build, the state they start in and a
// few reactions (ai_models.h).
//
// Destroy runs once: it unsubscribes the model from its NPC's events, removes the label,
// destroys the agent's object and drops the states; the destructor calls it, so a model
// that is replaced leaves nothing behind.

#include <memory>
#include <string>
#include <vector>

#include "game/ai/ai_brain_host.h"
#include "game/ai/ai_navigator.h"
#include "game/ai/states/ai_state.h"

namespace tharnvale {

class AIBehaviour {
public:
    AIBehaviour() = default;
    virtual ~AIBehaviour();
    AIBehaviour(const AIBehaviour&) = delete;
    AIBehaviour& operator=(const AIBehaviour&) = delete;

    bool Executable = false;
    int CurrentNumericState = -1;
    bool wantPatrol = false;
    int wantRestoreState = -1;
    bool drawedOnUI = false;
    std::string CurrentTargetGUID;

    // --- virtual operations, in slot order ---
    virtual void Init(AIBrainHost& entity);
    virtual void WannaFight(std::string guid, bool force);
    virtual void BeginDrawUIBAR();
    virtual void Cancel();
    virtual void BrainOn();
    virtual void BrainOff();
    virtual void Execute();

    // --- other operations ---
    void SubcribeDefault();
    // An index outside the states changes nothing.
    void ChangeState(int index);
    void Destroy();
    void FixNavigator();
    void ForceMove();
    void SetNavigatorOnPos(const engine::Vector3& spawnPoint);

    AIstate* CurrentState() const { return currentState_; }
    AIstate* State(int index) const;
    size_t StateCount() const { return states_.size(); }
    AINavigator* navigationAgent() const { return navigationAgent_.get(); }
    AIBrainHost* entity() const { return entity_; }
    bool destroyed() const { return destroyed_; }

protected:
    // The combat state tracks that character's lock collider; false when it is unknown.
    bool TrackLockCollider(const std::string& guid);
    void TrackPlayer();
    void ShowSmallLabel();
    void ShowBossLabel();
    void RemoveLabel(bool boss);
    engine::Transform* Anchor() const;

    template <class State>
    void AddState() {
        states_.push_back(std::make_unique<State>(*navigationAgent_, *entity_));
    }
    // State 1 of the standard models: patrol with points, else return home.
    void AddPeacefulState();

    AIBrainHost* entity_ = nullptr;
    std::vector<std::unique_ptr<AIstate>> states_;
    std::unique_ptr<AINavigator> navigationAgent_;

private:
    void Unsubscribe();
    AIstate* currentState_ = nullptr;
    bool subscribed_ = false;
    bool destroyed_ = false;
};

}  // namespace tharnvale
