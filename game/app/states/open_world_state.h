#pragma once
// The open world and the single arena, alike but for their scene and the first-entry rule.
// Data pass: rig off, the pool emptied, the arena-result pop-up as a cover, then the scene
// loader (after leaving the room when the player is in one). Logic pass: the full character
// load, whose answer (Uploaded) runs the entity manager, camera and window manager and then
// Invade and EnableInput. Leaving leaves the room first when the player is in one.

#include <string_view>

#include "game/app/game_state.h"

namespace tharnvale {

class WorldGameState : public GameState {
public:
    void OnDataLoad() override;
    void OnLogicLoad() override;
    void Dispose() override;

protected:
    // The open world skips its first interstitial of the run; the arena always shows one.
    virtual bool SkipsFirstInterstitial() const = 0;

private:
    void Uploaded();
    void Invade();
    void EnableInput();
};

class OpenWorldState final : public WorldGameState {
public:
    std::string_view VoidByState() const override { return "OpenWorldState"; }

protected:
    bool SkipsFirstInterstitial() const override { return true; }
};

}  // namespace tharnvale
