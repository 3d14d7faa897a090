/*
 * Gives the world objects a set of screens that only write to the debug log, used while no real
 * screens are installed. Callers go through WorldScreens::Current and need not know which set they
 * got. Actions that wait for a player's choice are dropped here, while the fades run theirs at
 * once so that a sequence built on them goes on. Travel follows the same pattern, with a logged
 * refusal when no teleport function is set.
 */
#include "game/world/world_screens.h"

#include "engine/core/log.h"

namespace tharnvale {

namespace {

using engine::Log;

class LoggedScreens final : public IWorldScreens {
public:
    // The action is dropped, so a prompt shown here can never be used.
    void PromptUp(const engine::Vector3&, const std::string& guid, const std::string&,
                  const std::string&, const std::string& text, engine::Action<>) override {
        Log::Debug("[stand-in] GamePlayWindow.OnPopUsePreview(" + guid + ", \"" + text + "\")");
    }
    void PromptDown(const std::string& guid) override {
        Log::Debug("[stand-in] GamePlayWindow.OnPopHide(" + guid + ")");
    }
    void InventoryChanged() override { Log::Debug("[stand-in] GamePlayWindow.InvetoryChanged"); }
    void HideHud() override { Log::Debug("[stand-in] UISingleton.HideWindow(GamePlayWindow)"); }
    void ShowHudExclusive() override {
        Log::Debug("[stand-in] UISingleton.ShowWindow(GamePlayWindow)");
    }
    void ShowActionList(const std::string& title, std::vector<MenuEntry> entries) override {
        // Joins the names for the log: entries "Buy" and "Sell" give "Buy, Sell".
        std::string names;
        for (const MenuEntry& e : entries) names += (names.empty() ? "" : ", ") + e.name;
        Log::Debug("[stand-in] ShowBySelectedWindow.SetButtons(\"" + title + "\": " + names + ")");
    }
    void ShowBuyList(std::vector<ItemContainer> items, const std::string& title, bool,
                     bool) override {
        Log::Debug("[stand-in] ItemVendorWindow.SetItemContainers(" + std::to_string(items.size()) +
                   " items, \"" + title + "\")");
    }
    void ShowSellList() override { Log::Debug("[stand-in] ShowPopUp(SellItemsWindow)"); }
    void ShowSpellVendor(const std::vector<int>& ids) override {
        Log::Debug("[stand-in] SpellVendorWindow.SetSpells(" + std::to_string(ids.size()) +
                   " spells)");
    }
    void ShowAttuneSpells() override { Log::Debug("[stand-in] ShowPopUp(AttuneSpellsWindow)"); }
    void ShowEnchant() override { Log::Debug("[stand-in] ShowPopUp(EnchantItemWindow)"); }
    void ShowShrine(int key) override {
        Log::Debug("[stand-in] ArenaRegistrationWindow.currentKEY = " + std::to_string(key));
    }
    // The count includes points that are empty optionals. The choice action is never called, so no
    // travel follows.
    void ShowTravel(std::vector<std::optional<TeleportPointData>> points,
                    engine::Action<int>) override {
        Log::Debug("[stand-in] ShowGlobalTravel.SetButtons(" + std::to_string(points.size()) +
                   " points)");
    }
    // Reports success for any number, so the caller goes on as if the window had opened.
    bool ShowWindowByEnum(int windowEnum) override {
        Log::Debug("[stand-in] UISingleton.ShowWindow(" + std::to_string(windowEnum) + ")");
        return true;
    }
    void ShowLootPreview(const std::vector<ItemContainer>& loot, const std::string& title,
                         const std::string& button, engine::Action<>) override {
        Log::Debug("[stand-in] PopUpLootPreview.SetItems(" + std::to_string(loot.size()) +
                   " items, \"" + title + "\", \"" + button + "\")");
    }
    void MiniWarning(const std::string& text) override {
        Log::Debug("[stand-in] MiniWarningPopUp.Show(\"" + text + "\")");
    }
    // Runs done before returning, so a caller must have its state ready before it asks for the
    // fade. An empty action is skipped.
    void FadeIn(engine::Action<> done) override {
        Log::Debug("[stand-in] LoadingFade.OnLoadIn");
        if (done) done();
    }
    void FadeOut(engine::Action<> done, bool) override {
        Log::Debug("[stand-in] LoadingFade.OnLoadOut");
        if (done) done();
    }
    // Nothing can be skipped without a screen, so the action is never called.
    void SubscribeSkip(engine::Action<>) override {}
};

}  // namespace

// The logging set is built on first need; an installed one takes over from the next call, so fetch
// it each time instead of keeping the reference.
IWorldScreens& WorldScreens::Current() {
    static LoggedScreens logged;
    return current_ ? *current_ : logged;
}

// False when no teleport function is set; otherwise that function's own answer is passed on.
bool WorldTravel::CurrentTeleport(int key) {
    if (!teleport_) {
        Log::Debug("[stand-in] EntityManager.CurrentTeleport(" + std::to_string(key) + ")");
        return false;
    }
    return teleport_(key);
}

}  // namespace tharnvale
