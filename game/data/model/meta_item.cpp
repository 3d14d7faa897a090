/*
 * Works out item stats with enchant bonuses and turns definitions into JSON and back. The
 * enchanted GetStats starts from the plain one and changes only that copy, so shared definitions
 * stay untouched. ReadMetaItem picks a factory by class name and lets the virtual Read fill the
 * object; WriteMetaItem stores the class name that the reader needs to pick the same kind again.
 */
#include "game/data/model/meta_item.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <utility>

namespace tharnvale {
namespace {

// Points added per level to the first and second entry of the base pair.
struct EnchantStep {
    int first;
    int second;
};

// Gain per enchant level of the base pair, by EnchantType.
constexpr std::array<EnchantStep, 8> kEnchantSteps = {{
    {8, 4},   // PhysicalWeapon
    {4, 8},   // MagicWeapon
    {16, 2},  // Bow
    {10, 4},  // HeavyArmor
    {8, 7},   // LightArmor
    {7, 10},  // MageArmor
    {3, 3},   // Shield
    {2, 10},  // Jewerly
}};
constexpr int kShieldBalancePerLevel = 5;

// The table is indexed by the enum's numeric value, so its rows must keep the enum's order. A type
// beyond the table gains nothing.
EnchantStep StepFor(EnchantType type) {
    const auto index = static_cast<size_t>(type);
    return index < kEnchantSteps.size() ? kEnchantSteps[index] : EnchantStep{0, 0};
}

// Enchant levels come from stored and received item strings and have no upper bound, so the
// bonus saturates instead of overflowing.
int AddScaled(int base, int perLevel, int levels) {
    const long long sum = static_cast<long long>(base) + static_cast<long long>(perLevel) * levels;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int At(const std::vector<int>& values, size_t index) {
    return index < values.size() ? values[index] : 0;
}

using Factory = std::function<std::shared_ptr<MetaItemObject>(std::uint32_t)>;

// The lambda's shared_ptr<T> converts to the base pointer, so one table can hold factories for
// every kind.
template <class T>
std::pair<std::string_view, Factory> Kind(std::string_view name) {
    return {name, [](std::uint32_t id) { return std::make_shared<T>(id); }};
}

}  // namespace

ItemStats MetaItemObject::GetStats() const {
    // The order must match the index constants of ItemStats: the additive fields fill [1] and [2],
    // the bonus effect fields [3] and [4].
    return ItemStats{{CustomBaseStats, CustomAdditiveStats, CustomAdditiveStatsValue,
                      CustomBonusEffects, CustomBonusEffectValue}};
}

ItemStats MetaItemObject::GetStats(int enchanted) const {
    ItemStats stats = GetStats();
    const EnchantStep step = StepFor(EnchantType);
    // HeavyArmor with base {50, 20} at level 3 becomes {80, 32}. The result has exactly two
    // entries, a missing one counting as 0.
    stats[ItemStats::BasePair] = {AddScaled(At(CustomBaseStats, 0), step.first, enchanted),
                                  AddScaled(At(CustomBaseStats, 1), step.second, enchanted)};
    if (EnchantType == EnchantType::Shield) {
        std::vector<int>& additive = stats[ItemStats::AdditiveValues];
        // Balance is entry 0 and must exist before it is raised; a level 4 shield gains 20.
        if (additive.empty()) additive.push_back(0);
        additive[0] = AddScaled(additive[0], kShieldBalancePerLevel, enchanted);
    }
    return stats;
}

std::shared_ptr<MetaItemObject> ReadMetaItem(const Json& j) {
    static const std::array<std::pair<std::string_view, Factory>, 7> kinds = {
        Kind<MetaItemObject>("MetaItemObject"),
        Kind<MetaWearObject>("MetaWearObject"),
        Kind<MetaJewerlyObject>("MetaJewerlyObject"),
        Kind<MetaConsumablesObject>("MetaConsumablesObject"),
        Kind<MetaQuestObject>("MetaQuestObject"),
        Kind<MetaResourcesObject>("MetaResourcesObject"),
        Kind<MetaRecepiesObject>("MetaRecepiesObject"),
    };
    FieldReader reader(j);
    std::string className = "MetaItemObject";
    reader("Class", className);
    const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                   [&](const auto& k) { return k.first == className; });
    // The default name is in the table, so a miss means "Class" was present and j.at finds it.
    if (kind == kinds.end()) FailAt(j.at("Class"), "unknown item class '" + className + "'");
    // Without this check the item would keep the placeholder id 0 given to the factory below.
    if (!j.contains("MetaID")) FailAt(j, "an item needs its MetaID");
    std::shared_ptr<MetaItemObject> item = kind->second(0);
    // Virtual, so the chosen class reads its own fields after the shared ones.
    item->Read(reader);
    reader.Finish();
    return item;
}

void WriteMetaItem(Json& j, const MetaItemObject& item) {
    j = Json::object();
    j["Class"] = std::string(item.ClassName());
    FieldWriter writer(j);
    item.Write(writer);
}

}  // namespace tharnvale
