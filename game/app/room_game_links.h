#pragma once
// The room service manager's hooks into the player, the characters, the world and the
// screens, installed at start-up; and, in a run given a room server, the live manager as the
// summon panel's.

namespace tharnvale {

void InstallRoomGameLinks();

}  // namespace tharnvale
