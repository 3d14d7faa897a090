#pragma once
// The game's own services behind the sign-in screens, the lobby and the heads-up display
// (game/ui's ILoginServices, ILobbyOperations and IHudPlayer): the database client, the
// sign-ins, the version check, the save facade and the player operations. The application
// object installs them at start-up.
//
// The lobby selects the first listed character when the current one is not listed (the lobby
// state's own selection goes to the world entry's progress, not to the player operations);
// the calls into the entity manager (the saved position, the character's healing and its
// locked events) log as "[stand-in] ..." until it exists.

namespace tharnvale {

void InstallUIServiceLinks();

}  // namespace tharnvale
