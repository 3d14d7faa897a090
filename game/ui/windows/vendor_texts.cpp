/*
 * Builds the texts and sums of the trading, enchanting and spell windows purely from the
 * arguments, without any state or change to the items passed in. Whole numbers are formatted
 * through Int and half prices come from SalePrice, so a button, its question and the gold paid
 * agree. PreviewTexts gathers the most: it reads an item's definition and its stats at one or two
 * enchant levels into a column of fixed length.
 */
#include "game/ui/windows/vendor_texts.h"

#include <algorithm>
#include <limits>

#include "engine/core/text/number_text.h"

namespace tharnvale {

namespace {

std::string Int(long long v) {
    return engine::NumberText::FormatInt(v);
}

// A stat list may be shorter than the preview expects; a missing entry reads as 0.
int At(const std::vector<int>& values, size_t i) {
    return i < values.size() ? values[i] : 0;
}

// The three numbers of the preview: base pair and first additive value.
std::array<int, 3> Numbers(const ItemStats& stats) {
    return {At(stats[ItemStats::BasePair], 0), At(stats[ItemStats::BasePair], 1),
            At(stats[ItemStats::AdditiveValues], 0)};
}

}  // namespace

std::string GradeName(int bonusValue) {
    // Only exact values have a letter: 500 gives "A", but 550 gives "550".
    switch (bonusValue) {
        case 600:
            return "S";
        case 500:
            return "A";
        case 400:
            return "B";
        case 300:
            return "C";
        case 200:
            return "D";
        case 100:
            return "E";
        default:
            return Int(bonusValue);
    }
}

int SalePrice(int price) {
    // Integer division drops the odd half, so a piece priced 1 sells for 0.
    return price / 2;
}

long long SaleGold(int count, int price) {
    // The cast comes before the multiplication; on the finished product it would be too late.
    // 100000 pieces priced 50000 pay 100000 * 25000 = 2500000000, more than a 32-bit int holds.
    return static_cast<long long>(count) * SalePrice(price);
}

long long PurchaseCost(int count, int price) {
    return static_cast<long long>(count) * price;
}

int BuyLimit(int gold, int price) {
    // 100 gold at a price of 30 buys 3. The test keeps a price of 0 from dividing by zero.
    return price > 0 ? gold / price : 0;
}

std::string BuyButtonText(int price) {
    return "Buy for " + Int(price);
}

std::string SellButtonText(int price) {
    return "Sell for " + Int(SalePrice(price));
}

std::string BuyQuestion(const std::string& name, int price) {
    return "Buy " + name + " for " + Int(price) + " gold?";
}

std::string SellQuestion(const std::string& name, int price) {
    return "Sell " + name + " for " + Int(SalePrice(price)) + " gold?";
}

std::string EnchantButtonText(int state, int metalPieces) {
    if (metalPieces <= 0) return "You do not have Metal Piece";
    // Names the level aimed at, not the present one: state 4 with 3 pieces gives "Try to Enchant
    // +5(3 Metal Pieces)". The state is widened before 1 is added, so the largest int does not
    // overflow.
    return "Try to Enchant +" + Int(static_cast<long long>(state) + 1) + "(" + Int(metalPieces) +
           " Metal Pieces)";
}

ItemPreviewTexts PreviewTexts(const ItemContainer& item, bool enchantView) {
    ItemPreviewTexts out;
    const MetaItemObject* definition = item.MetaItem.get();
    if (!definition) {
        // Without a definition the column still gets its seven entries, so a reader can rely on
        // the length in every case; the heading and bonuses stay empty.
        out.column.assign(7, "-");
        return out;
    }
    const MetaItemArchType arch = definition->MetaItemArchType;
    std::array<std::string, 3> names;
    std::array<std::string, 3> numbers;
    if (arch == MetaItemArchType::Etc) {
        out.statName = "No bonuses";
        names = {"Count", "-", "-"};
        // The first number is the item's count. No stats are read for this type, so the enchant
        // view changes nothing here.
        numbers = {Int(item.Count), "0", "0"};
    } else {
        const bool weapon = arch == MetaItemArchType::Weapon;
        out.statName = weapon ? "Multiplyer Characteristics" : "Bonus Characteristics";
        if (weapon)
            names = {"Physical Damage ", "Magical Damage ", "Disbalance"};
        else
            names = {"Physical Defence", "Magical Defence", "Balance"};
        const std::vector<int>& effects = definition->CustomBonusEffects;
        const std::vector<int>& values = definition->CustomBonusEffectValue;
        // Effects and values belong together by position, and the loop ends with the shorter list.
        // The same value reads differently by type: 600 is "S" on a weapon and "600" on other
        // equipment.
        for (size_t i = 0; i < effects.size() && i < values.size(); ++i)
            out.bonuses.emplace_back(effects[i], weapon ? GradeName(values[i]) : Int(values[i]));
        const std::array<int, 3> now = Numbers(definition->GetStats(item.State));
        std::array<int, 3> next{};
        // The next level's stats are asked for only in the enchant view. A number that is 12 now
        // and 15 one level up then reads "12 => 15".
        if (enchantView) next = Numbers(definition->GetStats(item.State + 1));
        for (size_t i = 0; i < 3; ++i)
            numbers[i] = enchantView ? Int(now[i]) + " => " + Int(next[i]) : Int(now[i]);
    }
    out.column = {
        names[0], names[1], names[2], numbers[0], numbers[1], numbers[2], definition->Description};
    return out;
}

std::vector<ItemContainer> PriceSorted(const std::vector<ItemContainer>& items) {
    std::vector<ItemContainer> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ItemContainer& a, const ItemContainer& b) {
                         // An item without a definition counts as price 0 and so moves to the
                         // front: prices 30, none, 10 come out as none, 10, 30.
                         const int pa = a.MetaItem ? a.MetaItem->Price : 0;
                         const int pb = b.MetaItem ? b.MetaItem->Price : 0;
                         return pa < pb;
                     });
    return sorted;
}

std::vector<ItemContainer> EnchantableItems(const CharInfo& character) {
    std::vector<ItemContainer> out;
    const auto keep = [&out](const ItemContainer& item) {
        // The definition is tested first because the type is read from it; an item without one is
        // left out. The results are copies of the character's entries.
        if (item.MetaItem && item.MetaItem->MetaItemArchType != MetaItemArchType::Etc)
            out.push_back(item);
    };
    for (const ItemContainer& item : character.Inventory) keep(item);
    for (const std::optional<ItemContainer>& slot : character.Equiped)
        if (slot) keep(*slot);
    return out;
}

std::string SpellNumber(float value) {
    return value == 0.0f ? "-" : engine::NumberText::FormatFloat(value);
}

std::string SpellNumber(int value) {
    return value == 0 ? "-" : Int(value);
}

std::vector<std::string> SpellKindColumn(const MetaSpell& spell) {
    // With a radius of 0, a cast time of 1.5 and a delay of 0.5, a physical spell gives
    // "Physical", "-", "2".
    return {spell.Physical ? "Physical" : "Magical", SpellNumber(spell.Radius),
            // Only the radius and the costs read "-" for nothing; the time is always a number.
            engine::NumberText::FormatFloat(spell.CastTime + spell.AfterCastDelay)};
}

std::vector<std::string> SpellCostColumn(const MetaSpell& spell) {
    // Costs of 0, 20 and 0 read "-", "20", "-"; the column keeps three entries even for a spell
    // that costs nothing.
    return {SpellNumber(spell.CostOf(0)), SpellNumber(spell.CostOf(1)),
            SpellNumber(spell.CostOf(2))};
}

}  // namespace tharnvale
