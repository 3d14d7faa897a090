/*
 * Resets the character record before the loader runs, then loads entities, camera and UI in a
 * second pass. When that completes, input is switched over and the camera enabled.
 */
#include "game/app/states/character_creation_state.h"

#include "game/app/states/state_services.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/characters/world_entry/world_entry_ports.h"

namespace tharnvale {

void CharacterCreationState::OnDataLoad() {
    WorldEntryLinks::Progress().ResetCharInfo();
    StartLoadPass(states::List("CharacterCreationState", {&states::Loader()}), DataLoaded);
}

void CharacterCreationState::OnLogicLoad() {
    // The hook goes in before the pass that raises LogicLoaded, or a pass completing at once would
    // leave the input and camera untouched.
    LogicLoaded.Subscribe(engine::Bind(this, &CharacterCreationState::HideScreenSplash));
    StartLoadPass(states::List("CharacterCreationState",
                               {&states::Entities(), &states::Camera(), states::UI()}),
                  LogicLoaded);
}

void CharacterCreationState::HideScreenSplash() {
    InputWrapper& input = Singleton<InputWrapper>::Current();
    input.EnableMouseTouch = true;
    input.SetInputSystemEnabled(false);
    Singleton<CameraProccesor>::Current().Enable();
}

void CharacterCreationState::Dispose() {
    StartDisposePass(states::StandardDisposeList());
}

}  // namespace tharnvale
