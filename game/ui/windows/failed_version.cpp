/*
 * Plays the pop-up sound on opening and, when its button is pressed, takes the login services
 * offline before forcing the first game state.
 */
#include "game/ui/windows/failed_version.h"

#include "engine/core/log.h"
#include "game/base/application.h"
#include "game/ui/windows/login_services.h"

namespace tharnvale {

std::span<const TemplateCallback<FailedVersion>> FailedVersion::TemplateCallbacks() {
    static constexpr TemplateCallback<FailedVersion> rows[] = {
        {"ApplyRestrart", &FailedVersion::ApplyRestrart}};
    return rows;
}

UIWindow* FailedVersion::Open() {
    PlaySound("popup");
    return UIWindow::Open();
}

void FailedVersion::ApplyRestrart() {
    // A missing connection is logged and does not stop the restart.
    if (ILoginServices* services = ILoginServices::Current())
        services->Offline();
    else
        engine::Log::Warning("FailedVersion: no database connection to take offline");
    IApplication::Current().AddNextState(GameStates::EnterGameState, true);
}

}  // namespace tharnvale
