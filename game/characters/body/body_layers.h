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
// The lock-on spheres the camera rig looks for.
inline constexpr int kLockColliderLayer = 14;
// The hit boxes weapons and projectiles strike.
inline constexpr int kHitBoxLayer = 16;

// In the current engine's world: the aggro volumes meet the bodies' layer and nothing else
// (a box that size round a crowd would otherwise pair with the level, the hit boxes and
// every other volume each step, for nothing), and the lock spheres and hit boxes do not meet
// one another (none of them listens; weapons, projectiles and the rig still meet them).
// Every body sets this up, so it holds in whichever world a body is made.
void KeepBodyPartsApart();

// A query mask for bodies that also selects the aggro volumes, which once shared the bodies'
// layer: searches that look for bodies find them through their volumes as they always did.
constexpr int WithAggroVolumes(int mask) {
    return (mask & (1 << kCharacterBodyLayer)) != 0 ? mask | (1 << kAggroVolumeLayer) : mask;
}

}  // namespace tharnvale
