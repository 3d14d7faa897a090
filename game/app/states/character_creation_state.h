#pragma once
// The creation screen: a new character record, the "CharacterCreation" scene, then the preview
// character, the creation camera and window; HideScreenSplash switches to mouse touches and
// turns the rig on once the load completes. Left through the standard dispose list.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class CharacterCreationState final : public GameState {
public:
    std::string_view VoidByState() const override { return "CharacterCreationState"; }
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;

private:
    void HideScreenSplash();
};

}  // namespace tharnvale
