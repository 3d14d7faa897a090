/*
 * Turns effect records into single lines of readable text, with a fixed name for each event.
 */
#include "engine/fx/effect_record.h"

#include <cstdio>

namespace engine {

// The views point at string literals, so they never expire; a value outside the listed events
// gives "?".
std::string_view EventName(EffectEvent event) {
    switch (event) {
        case EffectEvent::ParticlesPlay:
            return "particles-play";
        case EffectEvent::ParticlesStop:
            return "particles-stop";
        case EffectEvent::ParticlesPause:
            return "particles-pause";
        case EffectEvent::ParticlesClear:
            return "particles-clear";
        case EffectEvent::TrailOn:
            return "trail-on";
        case EffectEvent::TrailOff:
            return "trail-off";
        case EffectEvent::TrailClear:
            return "trail-clear";
    }
    return "?";
}

std::string Describe(const EffectRecord& r) {
    char time[32];
    std::snprintf(time, sizeof(time), "t=%.3f", static_cast<double>(r.time));
    std::string line = std::string(time) + " '" + r.object + "'#" + std::to_string(r.objectId) +
                       " " + std::string(EventName(r.event));
    // A duration of zero or less is left out. With 2 seconds a line reads: t=1.500 'Fire'#12
    // particles-play for 2.000 s.
    if (r.seconds > 0.0f) {
        char limit[32];
        std::snprintf(limit, sizeof(limit), " for %.3f s", static_cast<double>(r.seconds));
        line += limit;
    }
    return line;
}

}  // namespace engine
