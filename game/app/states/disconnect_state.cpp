#include "game/app/states/disconnect_state.h"

#include "game/app/states/state_services.h"
#include "game/base/application.h"

namespace tharnvale {

void DisconnectState::OnDataLoad() {
    // The launch picture covers the way back to the login screen, whose state hides it.
    states::ShowSplash();
    DataLoaded.Raise();
}

void DisconnectState::OnLogicLoad() {
    IApplication::Current().AddNextState(GameStates::LoginState, false);
    LogicLoaded.Raise();
}

void DisconnectState::Dispose() {
    DisposeAction.Raise();
}

}  // namespace tharnvale
