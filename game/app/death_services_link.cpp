/*
 * Routes the player's death to the running interface. Window calls look up the window manager
 * afresh each time and pass the work to the death window or the heads-up display, while the video
 * calls go to the adverts manager. With no window manager, the PlayerDeathServices base takes the
 * window call instead. The button calls and ShowRessWindow also fall back to the base when the
 * manager gives no death window.
 */
#include "game/app/death_services_link.h"

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "game/app/ads/ads_tp_manager.h"
#include "game/app/app_helper.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/death_window.h"

namespace tharnvale {

namespace {

DeathWindow* Window() {
    UISingleton* ui = UISingleton::Current();
    return ui ? ui->GetWindow<DeathWindow>() : nullptr;
}

}  // namespace

// The link is a function static, so the pointer handed to Set stays valid after this returns, and
// a repeated Install passes the same object.
void DeathServicesLink::Install() {
    static DeathServicesLink link;
    PlayerDeathServices::Set(&link);
}

void DeathServicesLink::ShowDeathWindow() {
    UISingleton* ui = UISingleton::Current();
    if (!ui) return PlayerDeathServices::ShowDeathWindow();
    if (!ui->ShowWindow<DeathWindow>())
        engine::Log::Error("DeathWindow: its template cannot be built");
}

bool DeathServicesLink::DeathWindowOpen() const {
    // A missing manager and a missing window differ here: the first lets the base answer, the
    // second counts as closed.
    if (!UISingleton::Current()) return PlayerDeathServices::DeathWindowOpen();
    const DeathWindow* window = Window();
    return window && window->isOpen();
}

void DeathServicesLink::CloseDeathWindow() {
    UISingleton* ui = UISingleton::Current();
    if (!ui) return PlayerDeathServices::CloseDeathWindow();
    ui->HideWindow<DeathWindow>();
}

void DeathServicesLink::ShowButtonReturn(engine::Action<> action) {
    // The action is moved in one branch only, so either the window or the base receives it, never
    // both.
    if (DeathWindow* window = Window())
        window->ShowButtonReturn(std::move(action));
    else
        PlayerDeathServices::ShowButtonReturn(std::move(action));
}

void DeathServicesLink::ShowButtonRessurect(engine::Action<> action) {
    if (DeathWindow* window = Window())
        window->ShowButtonRessurect(std::move(action));
    else
        PlayerDeathServices::ShowButtonRessurect(std::move(action));
}

void DeathServicesLink::ShowButtonRessurectFree(engine::Action<> action) {
    if (DeathWindow* window = Window())
        window->ShowButtonRessurectFree(std::move(action));
    else
        PlayerDeathServices::ShowButtonRessurectFree(std::move(action));
}

void DeathServicesLink::ShowRessWindow(bool withFree) {
    if (DeathWindow* window = Window())
        window->ShowRessWindow(withFree);
    else
        PlayerDeathServices::ShowRessWindow(withFree);
}

void DeathServicesLink::ShowGamePlay() {
    UISingleton* ui = UISingleton::Current();
    if (!ui) return PlayerDeathServices::ShowGamePlay();
    // The location banner of a world entry, shown just before the character rises, stays
    // over the display the rising brings up.
    const PreviewLocationPopUp* banner = ui->GetWindow<PreviewLocationPopUp>();
    // Taken as a copy before the display is shown, so the text no longer depends on the banner. An
    // open banner with an empty text still counts and comes back; nullopt means none was open.
    const std::optional<std::string> bannerText =
        banner && banner->isOpen() ? std::optional(banner->text()) : std::nullopt;
    // A failed display is logged without returning, so the banner is still restored below.
    if (!ui->ShowWindow<GamePlayWindow>())
        engine::Log::Error("GamePlayWindow: its template cannot be built");
    if (bannerText)
        if (PreviewLocationPopUp* again = ui->ShowPopUp<PreviewLocationPopUp>())
            again->Show(*bannerText);
}

// Despite the const, asking can create the adverts manager, since AdsManager() makes one on first
// use.
bool DeathServicesLink::VideoAdsBuilded() const {
    return AppHelper::AdsManager().VideoAdsBuilded();
}

void DeathServicesLink::ShowADSVideo(engine::Action<bool> paid) {
    AppHelper::AdsManager().ShowADSVideo(std::move(paid));
}

}  // namespace tharnvale
