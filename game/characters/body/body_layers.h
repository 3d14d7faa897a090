#pragma once
// The physics layers of the character bodies' parts, which of them meet, and how searches
// for bodies see them.

namespace tharnvale {

// The capsules (and the weapons' blades, which pass through bodies).
inline constexpr int kCharacterBodyLayer = 2;
// A body whose capsule enters one falls to its death.
inline constexpr int kDeathZoneLayer = 10;
// The NPC aggro volumes.
inline constexpr int kAggroVolumeLayer = 11;
// The NPCs' capsules: the bodies' layer, less what nothing acts on when it meets an NPC's
// capsule. An aggro volume only acts on players, and round a fight every volume would
// otherwise hold every NPC of the crowd; a capsule only acts on death zones, and neither
// the hit boxes nor the lock spheres listen, yet each body's own always overlap its capsule.
// (The bodies' layer also holds the weapons' blades, which strike hit boxes, so there the
// hit boxes stay.)
inline constexpr int kNpcBodyLayer = 12;
// The lock-on spheres the camera rig looks for.
inline constexpr int kLockColliderLayer = 14;
// The hit boxes weapons and projectiles strike.
inline constexpr int kHitBoxLayer = 16;

constexpr bool IsBodyLayer(int layer) {
    return layer == kCharacterBodyLayer || layer == kNpcBodyLayer;
}

// In the current engine's world: the aggro volumes meet the bodies' layer and nothing else
// (a box that size round a crowd would otherwise pair with the level, the hit boxes and
// every other volume each step, for nothing), the NPC bodies meet whatever the bodies' layer
// meets but the aggro volumes, the hit boxes and the lock spheres, and the lock spheres and
// hit boxes do not meet one another (none of them listens; weapons, projectiles and the rig
// still meet them). Every body sets this up, so it holds in whichever world a body is made.
void KeepBodyPartsApart();

// A query mask for bodies that also selects the layers that once shared the bodies' layer,
// the aggro volumes and the NPC bodies: searches that look for bodies find them, and find
// them through their volumes, as they always did.
constexpr int WithAggroVolumes(int mask) {
    return (mask & (1 << kCharacterBodyLayer)) != 0
               ? mask | (1 << kAggroVolumeLayer) | (1 << kNpcBodyLayer)
               : mask;
}

}  // namespace tharnvale
