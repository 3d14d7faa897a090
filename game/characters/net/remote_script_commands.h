#pragma once
// Driver-script command for other players' characters in a room:
//   expect-remote ID near X Y Z R [within S]
// ID is the remote player's character name or character id. Passes when that player's
// character is registered here, built (it has its stream) and its body stands within R of
// (X, Y, Z); with "within S" it waits up to S seconds of real time for that, since the other
// player's moves come from another process. The failure says where the character was seen,
// or that none of that name is here.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterRemoteScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
