#pragma once
// Driver-script commands that play and check the sound manager:
//   sound PlayA KEY | sound PlayB KEY | sound PlayOneShot KEY | sound StopPlayA | sound StopPlayB
//                             the manager's own operations
//   sound volume music|sfx|ambient|interface V
//                             a settings change: the stored record's volume, then ResetVolume
//   expect-sound music|ambient|ambient-fading KEY VOLUME
//                             fails unless that channel plays KEY ("-": nothing plays) at
//                             VOLUME (within 0.01); "ambient" is the active ambient channel
// Registered before the script is checked; they reach the manager when they run.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterSoundScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
