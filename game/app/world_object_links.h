#pragma once
// The world objects' ways up: their screens (the heads-up display, the windows and the fade
// of game/ui) and the teleport to a check point (the world entry of the current state). The
// application object installs them at start-up.

namespace tharnvale {

void InstallWorldObjectLinks();

}  // namespace tharnvale
