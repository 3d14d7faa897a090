#include "game/ui/windows/recorded_placeholders.h"

#include "engine/core/log.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/movement_component.h"
#include "game/progression/player_entity.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/ui_singleton.h"
#include "game/world/world_screens.h"

namespace tharnvale {

namespace {

using engine::Log;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string ItemIds(const std::vector<ItemContainer>& items) {
    std::string out;
    for (const ItemContainer& item : items)
        out += (out.empty() ? "" : " ") + std::to_string(item.MetaID()) + "x" +
               std::to_string(item.Count);
    return out;
}

}  // namespace

void ShowBySelectedWindow::SetButtons(const std::string& t, std::vector<std::string> n,
                                      std::vector<engine::Action<>> a) {
    title = t;
    names = std::move(n);
    actions = std::move(a);
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + Quoted(name);
    Log::Info("ShowBySelectedWindow.SetButtons(" + Quoted(title) + ": " + list + ")");
}

bool ShowBySelectedWindow::Choose(const std::string& name) {
    for (size_t i = 0; i < names.size() && i < actions.size(); ++i) {
        if (names[i] != name) continue;
        Log::Info("ShowBySelectedWindow: " + Quoted(name) + " pressed");
        engine::Action<> action = actions[i];
        action();
        return true;
    }
    return false;
}

void ShowBySelectedWindow::SClose() {
    Log::Info("ShowBySelectedWindow: closed");
    if (UISingleton* ui = UISingleton::Current()) ui->ShowWindow<GamePlayWindow>();
    Close();
}

void BuyItemWindow::SetItemContainers(std::vector<ItemContainer> list, const std::string& t,
                                      bool price, bool arch) {
    items = std::move(list);
    title = t;
    priceSort = price;
    canAcrhSort = arch;
    Log::Info("ItemVendorWindow.SetItemContainers(" + Quoted(title) + ": " + ItemIds(items) +
              (priceSort ? ", by price" : "") + ")");
}

void SpellVendorWindow::SetSpells(std::vector<int> ids) {
    spells = std::move(ids);
    std::string list;
    for (int id : spells) list += (list.empty() ? "" : " ") + std::to_string(id);
    Log::Info("SpellVendorWindow.SetSpells(" + list + ")");
}

void PopUpLootPreview::SetItems(std::vector<ItemContainer> items, const std::string& t,
                                const std::string& b) {
    loot = std::move(items);
    title = t;
    button = b;
    Log::Info("PopUpLootPreview.SetItems(" + ItemIds(loot) + ", " + Quoted(title) + ", " +
              Quoted(button) + ")");
}

void PopUpLootPreview::PickUp(engine::Action<> action) {
    picked = std::move(action);
}

bool PopUpLootPreview::PressPickUp() {
    if (!picked) return false;
    engine::Action<> action = std::move(picked);
    picked = {};
    Log::Info("PopUpLootPreview: " + Quoted(button) + " pressed");
    action();
    return true;
}

void ArenaRegistrationWindow::SetCurrentKey(int key) {
    currentKEY = key;
    Log::Info("ArenaRegistrationWindow.currentKEY = " + std::to_string(key));
}

bool ArenaRegistrationWindow::Rest(int) {
    CharacterEntity* player =
        Singleton<EntityManager>::Current().GetCharacterEntity(PlayerEntity::MainCharacterGUID());
    if (!player || player->dead ||
        (player->MovementComponent && player->MovementComponent->CheckExtremalVelocity())) {
        Log::Info("ArenaRegistrationWindow.Rest: refused");
        return false;
    }
    Log::Info("ArenaRegistrationWindow.Rest at " + std::to_string(currentKEY));
    return WorldTravel::CurrentTeleport(currentKEY);
}

void ShowGlobalTravel::SetButtons(std::vector<std::optional<TeleportPointData>> list,
                                  engine::Action<int> callback) {
    points = std::move(list);
    travel = std::move(callback);
    std::string keys;
    for (const auto& p : points)
        if (p) keys += (keys.empty() ? "" : " ") + std::to_string(p->key);
    Log::Info("ShowGlobalTravel.SetButtons(" + keys + ")");
}

void ShowGlobalTravel::TravelTo(int key) {
    Log::Info("ShowGlobalTravel: travel to " + std::to_string(key));
    travel(key);
}

}  // namespace tharnvale
