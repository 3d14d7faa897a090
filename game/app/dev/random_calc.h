#pragma once
// The enchant-chance simulator (editor command "dd"): `count` trials of successive enchant
// attempts, each failing with the chance `enchantch`; `counter` ends with, for each enchant
// level, how often a run of successes reached it (entry 0 counts the runs that started
// over). Draws come from a generator seeded by the run's seed, or from the one given.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/editor_commands.h"
#include "engine/core/random.h"

namespace tharnvale {

struct EnchantInfo {
    int index = 0;
    int enchant = 0;
    int count = 1;
    bool operator==(const EnchantInfo&) const = default;
};

class RandomCalc final : public engine::Component, public engine::EditorCommandSource {
public:
    int count = 0;
    std::vector<EnchantInfo> counter;
    float enchantch = 0.35f;

    void dd();
    void dd(engine::Random& random);
    std::vector<Command> EditorCommands() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
