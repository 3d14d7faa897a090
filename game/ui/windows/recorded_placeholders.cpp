/*
 * Keeps the goods or spell ids handed to a vendor window and writes one log line about them; a new
 * call replaces the previous list.
 */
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

void BuyItemWindow::SetItemContainers(std::vector<ItemContainer> list, const std::string& t,
                                      bool price, bool arch) {
    items = std::move(list);
    title = t;
    priceSort = price;
    canAcrhSort = arch;
    // The text is built from the members because the parameter has been moved from by now. Item 12
    // with count 3 and item 7 with count 1 are logged as 12x3 7x1.
    Log::Info("ItemVendorWindow.SetItemContainers(" + Quoted(title) + ": " + ItemIds(items) +
              (priceSort ? ", by price" : "") + ")");
}

void SpellVendorWindow::SetSpells(std::vector<int> ids) {
    spells = std::move(ids);
    std::string list;
    for (int id : spells) list += (list.empty() ? "" : " ") + std::to_string(id);
    Log::Info("SpellVendorWindow.SetSpells(" + list + ")");
}

}  // namespace tharnvale
