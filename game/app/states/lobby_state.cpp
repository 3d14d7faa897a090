#include "game/app/states/lobby_state.h"

#include "game/app/states/state_services.h"
#include "game/base/application.h"
#include "game/base/timer_systems.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/pool/entity_objects_system.h"

namespace tharnvale {

void LobbyState::OnDataLoad() {
    Singleton<CameraProccesor>::Current().Disable();
    states::StopPlayA();
    IPlayerProgress& progress = WorldEntryLinks::Progress();
    progress.NewEmptyCharacter();
    Singleton<EntityObjectsSystem>::Current().ClearPool();
    // Asked from the queue: the state that was left may still clear the list it had (the
    // previous lobby's Clear runs after this pass starts), and this state must read its own.
    IApplication::Current().DeferredInvoke(WhileLoading("the character list refresh", [this] {
        WorldEntryLinks::Progress().UploadCharList(WhileLoading("the character list", [this] {
            IApplication::Current().DeferredInvoke(
                WhileLoading("DataLoaded", [snapshot = DataLoaded] { snapshot.Raise(); }));
        }));
    }));
}

void LobbyState::OnLogicLoad() {
    LogicLoaded.Subscribe(engine::Bind(this, &LobbyState::Loaded));
    StartLoadPass(states::List("LobbyState", {&states::Loader(), &states::Entities(), states::UI(),
                                              &states::Camera()}),
                  LogicLoaded);
}

void LobbyState::Loaded() {
    Singleton<TimerSystems>::Current();
    WorldEntryLinks::Progress().SelectCharacterByIndex(0);
    Singleton<InputWrapper>::Current().EnableMouseTouch = false;
    Singleton<CameraProccesor>::Current().Enable();
}

void LobbyState::Dispose() {
    DisposeAction.Subscribe([] { WorldEntryLinks::Progress().Clear(); });
    StartDisposePass(states::StandardDisposeList());
}

}  // namespace tharnvale
