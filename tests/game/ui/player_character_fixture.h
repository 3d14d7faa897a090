#pragma once
// The player's character as the bars and status icons see it: real stats and timed statuses
// on a plain object, linked for the test's life.

#include <memory>
#include <vector>

#include "game/characters/stats/stat_component.h"
#include "game/characters/stats/status_component.h"
#include "game/ui/hud/player_stats_link.h"

namespace tharnvale::testing {

class PlainPlayer final : public IPlayerCharacterStats {
public:
    PlainPlayer() { PlayerStatsLink::Set(this); }
    ~PlainPlayer() override {
        if (PlayerStatsLink::Current() == this) PlayerStatsLink::Set(nullptr);
    }
    BaseTickElement* TickElement(int index) override {
        return index >= 0 && index < kTickElementCount ? &stats.BaseTickElements[index] : nullptr;
    }
    StatusComponent* Statuses() override { return &statuses; }

    StatComponent stats;
    StatusComponent statuses;
};

inline std::shared_ptr<MetaSpell> StatusSpell(int id, bool positive, float seconds = 10.0f) {
    auto spell = std::make_shared<MetaSpell>(id);
    spell->IconAtlas = "Spells";
    spell->IconName = "Spell" + std::to_string(id);
    SpellDefine d;
    d.S_Definition = positive ? SpellDefinition::Buff : SpellDefinition::DeBuff;
    d.pasitive = positive;
    d.fNumeric = seconds;
    d.tNumeric = {3};
    d.iNumeric = {1};
    spell->SpellDefine.push_back(d);
    return spell;
}

}  // namespace tharnvale::testing
