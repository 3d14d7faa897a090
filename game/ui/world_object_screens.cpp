/*
 * Passes the requests of world objects on to the windows of the user interface. A method either
 * looks up the play window or asks the window manager for a window or pop-up, then hands its
 * arguments to whatever comes back. Either step can yield null, and then the request is dropped;
 * the two fades instead run their callback themselves, since the caller's sequence goes on inside
 * it. The class keeps no state of its own, so nothing is queued for a window that appears later.
 */
#include "game/ui/world_object_screens.h"

#include "engine/core/log.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/popups/loading_fade.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/action_list_windows.h"
#include "game/ui/windows/enchant_item_window.h"
#include "game/ui/windows/item_vendor_window.h"
#include "game/ui/windows/placeholder_windows.h"
#include "game/ui/windows/shrine_window.h"
#include "game/ui/windows/spell_windows.h"

namespace tharnvale {

namespace {

// Looked up anew for each call, so no window pointer is held between calls.
GamePlayWindow* Hud() {
    UISingleton* ui = UISingleton::Current();
    return ui ? ui->GetWindow<GamePlayWindow>() : nullptr;
}

// Null stands for both a missing window manager and a pop-up that was not shown, so callers need a
// single test.
template <class T>
T* PopUp() {
    UISingleton* ui = UISingleton::Current();
    return ui ? ui->ShowPopUp<T>() : nullptr;
}

}  // namespace

void WorldObjectScreens::PromptUp(const engine::Vector3& position, const std::string& guid,
                                  const std::string& atlas, const std::string& sprite,
                                  const std::string& text, engine::Action<> pressed) {
    // Without a display, `pressed` is discarded together with the prompt and does not run.
    if (GamePlayWindow* hud = Hud())
        hud->OnPopUsePreview(position, guid, atlas, sprite, text, std::move(pressed));
}

void WorldObjectScreens::PromptDown(const std::string& guid) {
    if (GamePlayWindow* hud = Hud()) hud->OnPopHide(guid);
}

void WorldObjectScreens::InventoryChanged() {
    if (GamePlayWindow* hud = Hud()) hud->InvetoryChanged();
}

void WorldObjectScreens::HideHud() {
    if (UISingleton* ui = UISingleton::Current()) ui->HideWindow<GamePlayWindow>();
}

void WorldObjectScreens::ShowHudExclusive() {
    if (UISingleton* ui = UISingleton::Current()) ui->ShowWindow<GamePlayWindow>();
}

void WorldObjectScreens::ShowActionList(const std::string& title, std::vector<MenuEntry> entries) {
    UISingleton* ui = UISingleton::Current();
    ShowBySelectedWindow* window = ui ? ui->ShowWindow<ShowBySelectedWindow>() : nullptr;
    // Left before the entries are taken apart; none of their actions runs in that case.
    if (!window) return;
    std::vector<std::string> names;
    std::vector<engine::Action<>> actions;
    // The two lists grow in step, so names[i] belongs to actions[i]: entries "Talk" and "Leave"
    // give "Leave" index 1 in both. `entries` is this call's own copy, so its strings and actions
    // can be moved out.
    for (MenuEntry& entry : entries) {
        names.push_back(std::move(entry.name));
        actions.push_back(std::move(entry.action));
    }
    window->SetButtons(title, std::move(names), std::move(actions));
}

void WorldObjectScreens::ShowBuyList(std::vector<ItemContainer> items, const std::string& title,
                                     bool priceSort, bool canAcrhSort) {
    if (BuyItemWindow* window = PopUp<BuyItemWindow>())
        window->SetItemContainers(std::move(items), title, priceSort, canAcrhSort);
}

void WorldObjectScreens::ShowSellList() {
    PopUp<SellItemsWindow>();
}

void WorldObjectScreens::ShowSpellVendor(const std::vector<int>& spellIds) {
    if (SpellVendorWindow* window = PopUp<SpellVendorWindow>()) window->SetSpells(spellIds);
}

void WorldObjectScreens::ShowAttuneSpells() {
    PopUp<AttuneSpellsWindow>();
}

void WorldObjectScreens::ShowEnchant() {
    PopUp<EnchantItemWindow>();
}

void WorldObjectScreens::ShowShrine(int key) {
    if (ArenaRegistrationWindow* window = PopUp<ArenaRegistrationWindow>())
        window->SetCurrentKey(key);
}

void WorldObjectScreens::ShowTravel(std::vector<std::optional<TeleportPointData>> points,
                                    engine::Action<int> travel) {
    if (ShowGlobalTravel* window = PopUp<ShowGlobalTravel>())
        window->SetButtons(std::move(points), std::move(travel));
}

bool WorldObjectScreens::ShowWindowByEnum(int windowEnum) {
    UISingleton* ui = UISingleton::Current();
    // The range is checked before the cast, so the manager is not handed a number outside the
    // enum's count: -1 and kWindowCount are refused, 0 and kWindowCount - 1 pass. False also
    // covers a missing manager and a window that did not open.
    if (!ui || windowEnum < 0 || windowEnum >= kWindowCount) return false;
    return ui->ShowWindow(static_cast<UIWindowEnum>(windowEnum)) != nullptr;
}

void WorldObjectScreens::ShowLootPreview(const std::vector<ItemContainer>& loot,
                                         const std::string& title, const std::string& button,
                                         engine::Action<> picked) {
    PopUpLootPreview* window = PopUp<PopUpLootPreview>();
    // Here `picked` is dropped unrun: no preview means nothing was picked.
    if (!window) return;
    window->SetItems(loot, title, button);
    window->PickUp(std::move(picked));
}

void WorldObjectScreens::MiniWarning(const std::string& text) {
    // Logged before the pop-up is asked for, so the text can be found in the log even when nothing
    // is shown.
    engine::Log::Info("MiniWarningPopUp.Show(\"" + text + "\")");
    if (MiniWarningPopUp* popup = PopUp<MiniWarningPopUp>()) popup->Show(text);
}

void WorldObjectScreens::FadeIn(engine::Action<> done) {
    // `done` goes either to the fade or to the call below. The early return keeps the moved-from
    // action from being tested and run a second time.
    if (LoadingFade* fade = PopUp<LoadingFade>()) {
        fade->OnLoadIn(std::move(done));
        return;
    }
    if (done) done();
}

void WorldObjectScreens::FadeOut(engine::Action<> done, bool canSkip) {
    if (LoadingFade* fade = PopUp<LoadingFade>()) {
        fade->OnLoadOut(std::move(done), canSkip);
        return;
    }
    // An empty action is allowed, hence the test: InteractiveBossFight::Abandon passes one when
    // nothing is to follow the fade.
    if (done) done();
}

void WorldObjectScreens::SubscribeSkip(engine::Action<> skip) {
    // No fallback as in the fades: with nothing on screen to skip, the action is dropped.
    if (LoadingFade* fade = PopUp<LoadingFade>()) fade->SubscribeSkip(std::move(skip));
}

}  // namespace tharnvale
