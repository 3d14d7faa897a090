#pragma once
// The one list of every registered character's regenerating elements, ticked first in each
// physics step, before the characters' own steps, in registration order. The entity manager
// owns it: it adds a character's four elements when it registers the character and removes
// them when the character leaves. The list holds pointers; an element must be removed before
// its character goes.

#include <vector>

#include "game/characters/stats/stat_component.h"

namespace tharnvale {

class RegenTicker {
public:
    void AddTickElements(StatComponent& stats);
    void AddTickElements(std::span<BaseTickElement> elements);
    // Every entry of that element; nothing when it is not listed.
    void RemoveTickElement(const BaseTickElement& element);
    void RemoveTickElements(const StatComponent& stats);
    void Clear() { baseTickElements_.clear(); }

    // Each element's Tick with the engine's physics-step length.
    void Tick();
    void Tick(float fixedDeltaTime);

    const std::vector<BaseTickElement*>& elements() const { return baseTickElements_; }

private:
    std::vector<BaseTickElement*> baseTickElements_;
};

}  // namespace tharnvale
