#include "game/app/states/login_state.h"

#include "game/app/location_controller.h"
#include "game/app/states/state_services.h"

namespace tharnvale {

void LoginState::OnDataLoad() {
    StartLoadPass(states::List("LoginState", {states::UI()}), DataLoaded);
}

void LoginState::OnLogicLoad() {
    LogicLoaded.Raise();
    states::HideSplash();
    // Only the disconnect state leads here, from any scene and under the dispose fade: the
    // login screen comes up as at start-up, where the loader's record is the empty scene
    // while the login scene is shown, so the next states load their scenes as they would.
    Singleton<LocationController>::Current().ForgetSceneBehindLogin();
    states::EnableUICamera();
    states::ShowLoginScreen();
}

void LoginState::Dispose() {
    DisposeAction.Raise();
}

}  // namespace tharnvale
