#pragma once
// The hub, the refuge of the cursed humans: like the open world, but the rig stays on through
// the data pass, no cover is shown, the music goes on, the full character load answers
// directly, and leaving needs no room disconnect.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class NexusState final : public GameState {
public:
    std::string_view VoidByState() const override { return "NexusState"; }
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;

private:
    void Uploaded();
    void Invade();
    void EnableInput();
};

}  // namespace tharnvale
