/*
 * Brings up the UI and loader first, then camera and entities, and ends at the login screen.
 */
#include "game/app/states/enter_game_state.h"

#include "game/app/ads/ads_tp_manager.h"
#include "game/app/app_helper.h"
#include "game/app/states/state_services.h"

namespace tharnvale {

void EnterGameState::OnDataLoad() {
    StartLoadPass(states::List("EnterGameState", {states::UI(), &states::Loader()}), DataLoaded);
}

void EnterGameState::OnLogicLoad() {
    states::EnableUICamera();
    // Completes into FullBegin, never into LogicLoaded: the login window takes over.
    StartLoadPass(states::List("EnterGameState", {&states::Camera(), &states::Entities()}),
                  engine::Bind(this, &EnterGameState::FullBegin));
}

void EnterGameState::FullBegin() {
    // Runs only after the second pass, so the camera and entities are ready before the login
    // screen and the ads manager start.
    states::ShowLoginScreen();
    AppHelper::AdsManager().InitAdsManager();
}

void EnterGameState::Dispose() {
    DisposeAction.Raise();
}

}  // namespace tharnvale
