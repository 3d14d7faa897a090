#pragma once
// One sound the headless mixer started, as tests read it back.

#include <cstdint>
#include <string>

namespace engine {

struct PlayRecord {
    float time = 0.0f;     // unscaled seconds since the engine started, as of that frame
    std::string source;    // name of the source's object
    int64_t sourceId = 0;  // instance id of the source's object
    std::string clip;
    float volume = 0.0f;   // the source's volume, times the scale of a one-shot
    float audible = 0.0f;  // as heard: times the listener volume, 0 when muted
    float pitch = 1.0f;
    bool oneShot = false;
    bool loop = false;

    bool operator==(const PlayRecord&) const = default;
};

// One line, e.g. "t=1.250 'Hand'#40 EatingSound volume=1.000 heard=0.750 one-shot".
std::string Describe(const PlayRecord& record);

}  // namespace engine
