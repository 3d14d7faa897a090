/*
 * Keeps a flat list of pointers to regenerating elements and advances each by the same step
 * length. Characters join and leave through their stat component, whose elements are added or
 * removed one by one.
 */
#include "game/characters/stats/regen_ticker.h"

#include <algorithm>

#include "engine/core/time.h"

namespace tharnvale {

void RegenTicker::AddTickElements(StatComponent& stats) {
    AddTickElements(std::span<BaseTickElement>(stats.BaseTickElements));
}

void RegenTicker::AddTickElements(std::span<BaseTickElement> elements) {
    // Duplicates are not filtered: an element added twice regenerates twice as fast.
    for (BaseTickElement& e : elements) baseTickElements_.push_back(&e);
}

void RegenTicker::RemoveTickElement(const BaseTickElement& element) {
    // Matches by address, not by value.
    std::erase(baseTickElements_, &element);
}

void RegenTicker::RemoveTickElements(const StatComponent& stats) {
    for (const BaseTickElement& e : stats.BaseTickElements) RemoveTickElement(e);
}

void RegenTicker::Tick() {
    Tick(engine::Time::fixedDeltaTime());
}

void RegenTicker::Tick(float fixedDeltaTime) {
    // By index: a Changed listener may register or remove characters mid-tick.
    for (size_t i = 0; i < baseTickElements_.size(); ++i)
        baseTickElements_[i]->Tick(fixedDeltaTime);
}

}  // namespace tharnvale
