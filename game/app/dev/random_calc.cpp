/*
 * Simulates runs of enchant attempts with a seeded generator and logs the tally per level, so the
 * editor command repeats its result while seed, count and chance stay the same.
 */
#include "game/app/dev/random_calc.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace tharnvale {

namespace {
// Its own stream of the run's seed, so that other draws do not change the simulation.
constexpr std::uint64_t kSalt = 0xe4c4a47;
}  // namespace

void RandomCalc::dd() {
    engine::Random random(gameObject().engine().options().seed ^ kSalt);
    dd(random);
}

void RandomCalc::dd(engine::Random& random) {
    counter.clear();
    // Entry 0 starts at 1 for the run that is open before the first draw.
    counter.push_back({0, 0, 1});
    size_t level = 0;
    for (int i = 0; i < count; ++i) {
        // With enchantch 0.35, draws of 0.5, 0.9, 0.2 and 0.6 move level to 1, 2, 0 and 1, leaving
        // counts 2, 2 and 1 for levels 0, 1 and 2.
        if (random.Value() > enchantch) {
            ++level;
            if (level < counter.size()) {
                ++counter[level].count;
                counter[level].enchant = static_cast<int>(level);
            } else {
                counter.push_back({static_cast<int>(counter.size()), static_cast<int>(level), 1});
            }
        } else {
            ++counter[0].count;
            level = 0;
        }
    }
    std::string summary;
    for (const EnchantInfo& e : counter)
        summary += " +" + std::to_string(e.enchant) + ":" + std::to_string(e.count);
    engine::Log::Info("RandomCalc:" + summary);
}

std::vector<engine::EditorCommandSource::Command> RandomCalc::EditorCommands() {
    return {{"dd", [this] { dd(); }}};
}

void RandomCalc::VisitFields(engine::FieldVisitor& v) {
    v("count", count);
    v("enchantch", enchantch);
}

ENGINE_COMPONENT(RandomCalc);

}  // namespace tharnvale
