#pragma once
// Script commands of the streams in a room:
//   stream make syncCube|syncCubeMOB   a stream instance owned here (the room must be joined)
//   stream pose X Y Z                  the values this game's own avatar stream sends
//   stream rate N                      records a second (1..60; 10 unless told)
//   expect-streams N within S          waits until N stream instances are here
//   expect-stream ID near X Y Z R within S
//                                      waits until the stream of id ID (an avatar's owner
//                                      nickname; "other": any stream of another peer) reads
//                                      a position within R of (X, Y, Z)
// Registering them also starts keeping the room's instances.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterStreamScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
