#pragma once
// Driver-script commands of the online services (documented in the README):
//   db sign-in guest|social|services   sign in and register the account; logs
//                                      "db: signed in <account id>"
//   db create NAME                     create a character on the account; logs "db: created NAME"
//   db characters                      load the account's list; logs "db: N characters: A, B"
//   db-check PATH VALUE                read PATH with this session's rights; the run fails
//                                      unless it holds VALUE (its text), "absent" or "denied"
//   room-flags NAME true|false         sets a flag of the room service's stand-in:
//                                      Connected, inProcces, WeAreInGame, FindPlayers

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterOnlineScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
