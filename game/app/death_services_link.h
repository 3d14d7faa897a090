#pragma once
// The player's death as the running game serves it: the death window and the heads-up
// display through the window manager, the rewarded video through the adverts manager; the
// saves, the room and the check point as PlayerDeathServices does them. Install() sets it
// once at start-up. Without a window manager the windows are only logged.

#include "game/characters/player/player_death_services.h"

namespace tharnvale {

class DeathServicesLink final : public PlayerDeathServices {
public:
    static void Install();

    void ShowDeathWindow() override;
    bool DeathWindowOpen() const override;
    void CloseDeathWindow() override;
    void ShowButtonReturn(engine::Action<> action) override;
    void ShowButtonRessurect(engine::Action<> action) override;
    void ShowButtonRessurectFree(engine::Action<> action) override;
    void ShowRessWindow(bool withFree) override;
    void ShowGamePlay() override;
    bool VideoAdsBuilded() const override;
    void ShowADSVideo(engine::Action<bool> paid) override;
};

}  // namespace tharnvale
