#pragma once
// The screens behind the world objects' calls (game/world/world_screens.h): the prompts of
// the heads-up display, the menus they open through the window manager, the one-line
// warning and the loading fade. Without a window manager, or where a template cannot be
// built, a fade's callback runs at once so that no cut-scene stays behind a black screen.

#include "game/world/world_screens.h"

namespace tharnvale {

class WorldObjectScreens final : public IWorldScreens {
public:
    void PromptUp(const engine::Vector3& position, const std::string& guid,
                  const std::string& atlas, const std::string& sprite, const std::string& text,
                  engine::Action<> pressed) override;
    void PromptDown(const std::string& guid) override;
    void InventoryChanged() override;
    void HideHud() override;
    void ShowHudExclusive() override;
    void ShowActionList(const std::string& title, std::vector<MenuEntry> entries) override;
    void ShowBuyList(std::vector<ItemContainer> items, const std::string& title, bool priceSort,
                     bool canAcrhSort) override;
    void ShowSellList() override;
    void ShowSpellVendor(const std::vector<int>& spellIds) override;
    void ShowAttuneSpells() override;
    void ShowEnchant() override;
    void ShowShrine(int key) override;
    void ShowTravel(std::vector<std::optional<TeleportPointData>> points,
                    engine::Action<int> travel) override;
    bool ShowWindowByEnum(int windowEnum) override;
    void ShowLootPreview(const std::vector<ItemContainer>& loot, const std::string& title,
                         const std::string& button, engine::Action<> picked) override;
    void MiniWarning(const std::string& text) override;
    void FadeIn(engine::Action<> done) override;
    void FadeOut(engine::Action<> done, bool canSkip) override;
    void SubscribeSkip(engine::Action<> skip) override;
};

}  // namespace tharnvale
