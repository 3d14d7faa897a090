#include "game/ui/windows/recorded_placeholders.h"

#include "engine/core/log.h"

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

}  // namespace tharnvale
