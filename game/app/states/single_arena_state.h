#pragma once
// The single arena: the open world's passes over the "Cfc" scene, with an interstitial at
// every entry.

#include <string_view>

#include "game/app/states/open_world_state.h"

namespace tharnvale {

class SingleArenaState final : public WorldGameState {
public:
    std::string_view VoidByState() const override { return "SingleArenaState"; }

protected:
    bool SkipsFirstInterstitial() const override { return false; }
};

}  // namespace tharnvale
