#pragma once
// Vendor texts: the words and sums the buy, sell, enchant and spell windows show, apart from
// the windows so that each can be checked as a table.
//
// Sums are computed wide: a count times a price never wraps. A sale pays half the price per
// piece, the half taken before the multiplication (a price of 5 pays 2 a piece). Spell
// numbers are written in one pinned form whatever the device's culture: "." as the point,
// the shortest general form (2.5 -> "2.5", 2 -> "2"); a radius or a cost of 0 reads "-".

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/data/model/char_info.h"
#include "game/data/model/item_container.h"
#include "game/data/model/meta_spell.h"

namespace tharnvale {

inline constexpr std::uint32_t kMetalPieceId = 23121;
inline constexpr const char* kNotEnoughGold = "Not enough gold";

// The weapon bonus grades: S for 600 down to E for 100, any other value as its number.
std::string GradeName(int bonusValue);

int SalePrice(int price);
long long SaleGold(int count, int price);
long long PurchaseCost(int count, int price);
// The most pieces the gold pays for at that price; 0 for a price of 0.
int BuyLimit(int gold, int price);

std::string BuyButtonText(int price);
std::string SellButtonText(int price);
std::string BuyQuestion(const std::string& name, int price);
std::string SellQuestion(const std::string& name, int price);
// "You do not have Metal Piece" for no pieces, else "Try to Enchant +<next>(<m> Metal Pieces)".
std::string EnchantButtonText(int state, int metalPieces);

// What the preview shows of an item: the heading of the bonus labels, the bonus labels by
// characteristic index, and the stat column's seven texts (three names, three numbers, the
// description). With the enchant view each number reads "current => next level".
struct ItemPreviewTexts {
    std::string statName;
    std::vector<std::pair<int, std::string>> bonuses;
    std::vector<std::string> column;
};
ItemPreviewTexts PreviewTexts(const ItemContainer& item, bool enchantView);

// The list sorted by price, cheapest first, equal prices in the given order; the given list
// is left as it was.
std::vector<ItemContainer> PriceSorted(const std::vector<ItemContainer>& items);
// What the blacksmith can enchant: the inventory, then the equipment in slot order, without
// consumables, materials and empty places.
std::vector<ItemContainer> EnchantableItems(const CharInfo& character);

// A radius or a cost: 0 as "-", else the pinned short form.
std::string SpellNumber(float value);
std::string SpellNumber(int value);
// The two stat columns of a spell: kind, radius, cast time with its delay; and the three
// costs (health, mana, stamina).
std::vector<std::string> SpellKindColumn(const MetaSpell& spell);
std::vector<std::string> SpellCostColumn(const MetaSpell& spell);

}  // namespace tharnvale
