#pragma once
// The application object: lives for the whole run, runs the start-up sequence once, owns
// the main-thread queue of deferred actions, carries the requested and the current game
// state and hands changes to the state machine, and applies the graphics settings.
//
// Each frame, before the other managers, it drains its queue and then carries out a state
// request. When it has done work it goes idle, so an idle application object costs one
// flag test a frame; a post or a request wakes it.

#include <atomic>
#include <optional>

#include "engine/core/action.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/app/ads/ads_tp_manager.h"
#include "game/app/screen_presets.h"
#include "game/base/application.h"
#include "game/base/game_states.h"
#include "game/base/singleton.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

class AppHelper final : public Singleton<AppHelper>, public IApplication {
public:
    // Closes its queue to workers' posts, whether or not OnDestroy ran.
    ~AppHelper() override;

    // The data versions of the realtime database this build accepts.
    static constexpr int Version = 900;
    static constexpr int SupVersion = 901;

    // Any thread. Runs the action on the main thread at the next drain, once, in posting
    // order; an equal action already waiting (the same operation on the same object) keeps
    // its place and this post adds nothing. A null action is accepted and runs nothing.
    void DeferredInvoke(engine::Action<> action) override;

    // Main thread. The change happens at the next per-frame step; a later request before
    // then replaces this one, force flag included. `nwm` reloads the current state when it
    // is the one requested.
    void AddNextState(GameStates nextState, bool nwm) override;
    void RestartCurrentState() override;

    // Answers later, on the main thread, whether the database's stored data version is
    // Version or SupVersion.
    void CheckVersion(engine::Action<bool> checked);

    // Both only make the object idle and keep the screen awake; nothing calls them, they
    // exist for controls.
    void GoOffline();
    void GOOnline();

    // Applies the settings record: frame rate, bone weights, level-of-detail bias, texture
    // size and, through a routine on this object, the screen preset; then the camera and
    // the input reload their configuration. Runs only after the start-up sequence.
    static void ApplyApplicationSettings();
    // Sets the screen to the settings record's preset; the argument is not used.
    static void ChangeScreenResolution(int sz);
    // Empty until the start-up sequence has run.
    static const std::optional<ScreenPresets>& ScreenSizes() { return screenPresets_; }

    // The data assets, read when the application object is made; a storage that could not
    // be read is null (and was reported in the log).
    static std::shared_ptr<const CharacterViewDataStorage> CharacterViewData() {
        return Data().CharacterViewData;
    }
    static std::shared_ptr<const CharacterBalanceStorage> CharacterBalance() {
        return Data().CharacterBalance;
    }
    static std::shared_ptr<const CharacterAttackInfoStorage> CharacterInfoAttack() {
        return Data().CharacterInfoAttack;
    }
    static std::shared_ptr<const tharnvale::HairStorage> HairStorage() {
        return Data().HairStorage;
    }
    static std::shared_ptr<const tharnvale::MetaItemStorage> MetaItemStorage() {
        return Data().MetaItemStorage;
    }
    static std::shared_ptr<const tharnvale::SpecialStorage> SpecialStorage() {
        return Data().SpecialStorage;
    }
    static std::shared_ptr<const tharnvale::SpellsStorage> SpellsStorage() {
        return Data().SpellsStorage;
    }
    static std::shared_ptr<const tharnvale::SubjectEntityStorage> SubjectEntityStorage() {
        return Data().SubjectEntityStorage;
    }
    static std::shared_ptr<const tharnvale::AudioContainer> AudioContainer() {
        return Data().AudioContainer;
    }
    static std::shared_ptr<const tharnvale::NPCB> NPCB() { return Data().NPCB; }
    static std::shared_ptr<const tharnvale::NPCConstructor> NPCConstructor() {
        return Data().NPCConstructor;
    }
    static std::shared_ptr<const tharnvale::SceneLocationData> SceneLocationData() {
        return Data().SceneLocationData;
    }

    // The adverts manager: the one on this object (made on first use); where no application
    // object runs (tests), the first in the scene, or one on an object of its own.
    static AdsTPManager& AdsManager();

    // A scene field: false in a developer start scene, where the first state is never
    // requested and the scene's own start stays (the DevStart scene).
    bool requestEnterGameState = true;
    void VisitFields(engine::FieldVisitor& v) override;

    GameStates nextGameState() const { return nextGameState_; }
    GameStates currentGameState() const { return currentGameState_; }
    bool idle() const { return disabled_.load(); }
    bool inited() const { return inited_; }
    size_t waitingActions() const { return queue_.Size(); }

    // Before every other manager: the state changes it carries out set up their frame.
    int ExecutionOrder() const override { return -1000; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    static const GameData& Data() { return Singleton<AppHelper>::Current().gameData_; }
    void StartUp();
    void InitStateMachine();
    void OnStateMachineReady();
    bool DrainDeferred();
    // Idle only while nothing waits: the flag is set under the queue's lock, so a post from
    // another thread either lands before (and keeps the object awake) or clears it after.
    void GoIdleIfNothingWaits();
    void Wake();
    static engine::Routine SettingsRoutine(int preset);

    bool nwm_ = false;
    GameStates nextGameState_ = GameStates::EnterGameState;
    GameStates currentGameState_ = GameStates::DisconnectState;
    engine::DeferredQueue queue_;
    std::atomic<bool> disabled_{true};
    bool inited_ = false;
    engine::Ref<AdsTPManager> ads_;
    GameData gameData_;

    static std::optional<ScreenPresets> screenPresets_;
    static engine::RoutineHandle settingsRoutine_;
};

}  // namespace tharnvale
