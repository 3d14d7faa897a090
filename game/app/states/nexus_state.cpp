/*
 * Takes the hub from scene load to play. The data pass empties the entity pool and runs the scene
 * loader's list, after a room disconnect if the player is in a room. The logic pass asks for the
 * full character load; its answer starts a second list, whose completion event leads to Invade and
 * EnableInput. Invade rebuilds the character and settles its death status and health.
 */
#include "game/app/states/nexus_state.h"

#include "game/app/states/state_services.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/popups/loading_fade.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

namespace {
constexpr const char* kHubName = "Refuge Cursed Humans";
}  // namespace

void NexusState::OnDataLoad() {
    Singleton<EntityObjectsSystem>::Current().ClearPool();
    UISingleton* ui = UISingleton::Current();
    if (GamePlayWindow* hud = ui ? ui->GetWindow<GamePlayWindow>() : nullptr) hud->ClearLabels();
    // Built before the branch so both paths run the same list; the lambda's shared_ptr copy keeps
    // it alive until the disconnect answers.
    std::shared_ptr<TaskListExecutor> list = states::List("NexusState", {&states::Loader()});
    if (WorldEntryLinks::Progress().IsNet()) {
        states::RoomDisconnect(WhileLoading("the data pass after the room disconnect",
                                            [this, list] { StartLoadPass(list, DataLoaded); }));
    } else {
        StartLoadPass(list, DataLoaded);
    }
}

void NexusState::OnLogicLoad() {
    // The hub's full load answers on the main thread; Uploaded runs from it directly.
    WorldEntryLinks::Progress().UploadFull(WhileLoading("Uploaded", [this] { Uploaded(); }));
}

void NexusState::Uploaded() {
    // Subscribed before the pass starts, because executors that report at once can finish the list
    // inside StartLoadPass.
    LogicLoaded.Subscribe(engine::Bind(this, &NexusState::Invade));
    LogicLoaded.Subscribe(engine::Bind(this, &NexusState::EnableInput));
    StartLoadPass(
        states::List("NexusState", {&states::Entities(), &states::Camera(), states::UI()}),
        LogicLoaded);
}

void NexusState::Invade() {
    WorldEntryLinks::Progress().REBUILDCharacter();
    WorldEntryLinks::Characters().ExecuteRessurection(true);
    UISingleton* ui = UISingleton::Current();
    if (ui) {
        if (PreviewLocationPopUp* banner = ui->ShowPopUp<PreviewLocationPopUp>())
            banner->Show(kHubName);
    }
    Singleton<CameraProccesor>::Current().Enable();
    if (ui) ui->HideWindow<LoadingFade>();
    states::ReviveOrApplyDeath();
    // Written after the revival or death step, so the saved percentage is the last health value
    // set here.
    states::SetSavedHealth();
    states::ShowWorldAdverts(true, false);
}

void NexusState::EnableInput() {
    Singleton<InputWrapper>::Current().SetInputSystemEnabled(true);
}

void NexusState::Dispose() {
    StartDisposePass(states::StandardDisposeList());
}

}  // namespace tharnvale
