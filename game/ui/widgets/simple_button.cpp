/*
 * Plays button sounds through the current window manager; without one, nothing plays.
 */
#include "game/ui/widgets/simple_button.h"

#include "game/ui/ui_singleton.h"

namespace tharnvale {

void PlayInterfaceSound(std::string_view key) {
    if (UISingleton* ui = UISingleton::Current()) ui->PlaySound(key);
}

}  // namespace tharnvale
