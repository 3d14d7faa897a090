#include "game/app/states/disconnect_state.h"

#include "game/base/application.h"

namespace tharnvale {

void DisconnectState::OnDataLoad() {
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
