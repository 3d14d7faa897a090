#pragma once
// The game's own services behind the sign-in screens, the lobby and the heads-up display
// (game/ui's ILoginServices, ILobbyOperations and IHudPlayer): the database client, the
// sign-ins, the version check, the save facade and the player operations; and the other way,
// the heads-up display and the one-line warning behind what the player's character shows
// (IPlayerCharacterHud), and its labels, boss bar and lock hint behind the NPC brains'
// (NpcHealthLabels). The application object installs them at start-up.
//
// The lobby selects the first listed character when the current one is not listed. The saved
// position goes to the world entry; the healing, the locked events and what the bars and the
// status panel read go to the player's character in the entity manager.

namespace tharnvale {

void InstallUIServiceLinks();

}  // namespace tharnvale
