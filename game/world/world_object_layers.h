#pragma once
// The layer of the world objects' trigger volumes. It meets only the bodies' layers (the
// players' and the NPCs' capsules), so a volume never pairs with the level, the hit boxes,
// the lock spheres or another volume: the objects only ever care about bodies.

namespace tharnvale {

inline constexpr int kWorldObjectVolumeLayer = 13;

// In the current engine's world; every world object sets it up when it wakes.
void KeepWorldVolumesOnBodies();

}  // namespace tharnvale
