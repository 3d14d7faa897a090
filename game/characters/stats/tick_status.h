#pragma once
// One timed status cast on a character: which spell effect it came from, how long it lasts
// and how far it has run, and the effect's value pairs. The pairs are the spell definition's
// own arrays, not copies; the status keeps the spell alive while it lasts.

#include <memory>
#include <span>

#include "game/data/model/meta_spell.h"

namespace tharnvale {

struct TickStatus {
    TickStatus() = default;
    TickStatus(float fullTime, float currentTime, int mid, int did, bool changeCaller, bool pAdded)
        : changedCaller(changeCaller),
          M_Id(mid),
          D_Id(did),
          FullTime(fullTime),
          CurrentTime(currentTime),
          pasitive(pAdded) {}

    void ChangeTypeVal(std::span<const int> types, std::span<const int> values) {
        addtypes = types;
        addValues = values;
    }
    // Elapsed share of the duration; 1 for a status without duration.
    float GetPercent() const { return FullTime > 0 ? CurrentTime / FullTime : 1.0f; }

    // Takes part in the periodic application.
    bool changedCaller = false;
    // Spell id and the index of the effect in its definitions.
    int M_Id = 0;
    int D_Id = 0;
    float FullTime = 0;
    float CurrentTime = 0;
    std::span<const int> addValues;
    std::span<const int> addtypes;
    // Raises the values when true, lowers them when false.
    bool pasitive = false;
    bool Stackable = true;

    // Keeps the definition the spans point into.
    std::shared_ptr<const MetaSpell> spell;
    // Tells statuses apart while a pass removes the expired ones.
    unsigned serial = 0;
};

}  // namespace tharnvale
