#pragma once
// The game's own services behind the sign-in screens and the lobby (game/ui's ILoginServices
// and ILobbyOperations): the database client, the sign-ins, the version check and, for the
// records, the offline store or the database as the chosen sign-in decides. The application
// object installs them at start-up.
//
// Until the save facade and the player operations exist, this keeps their parts the lobby
// needs: where the records go (offline or online), the current character (the first listed
// one until the player picks another), and the calls into the entity manager, which log as
// "[stand-in] ...".

namespace tharnvale {

void InstallUIServiceLinks();
// Whether records go to the offline store (the last sign-in choice).
bool UILinksOffline();

}  // namespace tharnvale
