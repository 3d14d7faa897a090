/*
 * Drives the open world and the arena through one shared set of passes, the two differing in their
 * operation name and in the first-interstitial rule. The data pass covers the screen and loads the
 * scene; the logic pass waits for the character load, then runs the entity, camera and window
 * lists. LogicLoaded then leads to Invade, which uncovers the screen, and to EnableInput.
 */
#include "game/app/states/open_world_state.h"

#include "game/app/states/state_services.h"
#include "game/base/application.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/characters/world_entry/world_entry.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/popups/loading_fade.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/loading_tips_window.h"

namespace tharnvale {

void WorldGameState::OnDataLoad() {
    Singleton<CameraProccesor>::Current().Disable();
    Singleton<EntityObjectsSystem>::Current().ClearPool();
    // The arena-result pop-up covers the world load until Invade closes it.
    if (UISingleton* ui = UISingleton::Current()) ui->ShowPopUp<ArenaResultWindow>();
    // The name picks the operation: the loader is asked for "OpenWorldState" or
    // "SingleArenaState", and Enqueue throws if it has none by that name.
    std::shared_ptr<TaskListExecutor> list =
        states::List(std::string(VoidByState()), {&states::Loader()});
    if (WorldEntryLinks::Progress().IsNet()) {
        states::RoomDisconnect(WhileLoading("the data pass after the room disconnect",
                                            [this, list] { StartLoadPass(list, DataLoaded); }));
    } else {
        StartLoadPass(list, DataLoaded);
    }
}

void WorldGameState::OnLogicLoad() {
    // The answer is queued once more, so Uploaded does not run inside the load's own callback.
    // Both hops are wrapped because the state can be left while either is pending.
    WorldEntryLinks::Progress().UploadFull(WhileLoading("Uploaded", [this] {
        IApplication::Current().DeferredInvoke(WhileLoading("Uploaded", [this] { Uploaded(); }));
    }));
}

void WorldGameState::Uploaded() {
    LogicLoaded.Subscribe(engine::Bind(this, &WorldGameState::Invade));
    LogicLoaded.Subscribe(engine::Bind(this, &WorldGameState::EnableInput));
    StartLoadPass(states::List(std::string(VoidByState()),
                               {&states::Entities(), &states::Camera(), states::UI()}),
                  LogicLoaded);
}

void WorldGameState::Invade() {
    states::StopPlayB();
    IPlayerProgress& progress = WorldEntryLinks::Progress();
    progress.REBUILDCharacter();
    UISingleton* ui = UISingleton::Current();
    if (ui) {
        if (PreviewLocationPopUp* banner = ui->ShowPopUp<PreviewLocationPopUp>())
            banner->Show(states::World().showNameLoc);
    }
    Singleton<CameraProccesor>::Current().Enable();
    if (ui) {
        ui->HideWindow<ArenaResultWindow>();
        ui->HideWindow<LoadingFade>();
    }
    states::ReviveOrApplyDeath();
    states::SetSavedHealth();
    // On a first play the open world shows no interstitial and clears the flag, so the next entry
    // shows one. In the arena the test stops at SkipsFirstInterstitial, so an arena visit does not
    // use up the open world's skip.
    bool interstitial = true;
    if (SkipsFirstInterstitial() && progress.FirstPlay()) {
        interstitial = false;
        progress.SetFirstPlay(false);
    }
    states::ShowWorldAdverts(interstitial, true);
}

void WorldGameState::EnableInput() {
    Singleton<InputWrapper>::Current().SetInputSystemEnabled(true);
}

void WorldGameState::Dispose() {
    // Enqueuing already gives the three executors this list's handlers, before any disconnect has
    // answered; the lambda then keeps the list alive.
    std::shared_ptr<TaskListExecutor> list = states::StandardDisposeList();
    if (WorldEntryLinks::Progress().IsNet())
        states::RoomDisconnect(WhileAlive([this, list] { StartDisposePass(list); }));
    else
        StartDisposePass(list);
}

}  // namespace tharnvale
