#pragma once
// One thing a particle system or weapon trail was told to do, as tests read it back.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class EffectEvent {
    ParticlesPlay,
    ParticlesStop,
    ParticlesPause,
    ParticlesClear,
    TrailOn,
    TrailOff,
    TrailClear,
};

struct EffectRecord {
    float time = 0.0f;     // unscaled seconds since the engine started, as of that frame
    std::string object;    // name of the effect's object
    int64_t objectId = 0;  // instance id of the effect's object
    EffectEvent event = EffectEvent::ParticlesPlay;
    float seconds = 0.0f;  // the limit of a timed play or activation; 0 for none

    bool operator==(const EffectRecord&) const = default;
};

std::string_view EventName(EffectEvent event);
// One line, e.g. "t=0.500 'Blood'#12 particles-play for 0.300 s".
std::string Describe(const EffectRecord& record);

}  // namespace engine
