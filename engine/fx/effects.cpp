/*
 * Keeps two lists of attached effects, advances them at the start of each frame, and holds a
 * bounded history of the commands they report. The components attach when enabled and detach when
 * disabled, and their own commands call Record, which stamps each entry with the unscaled clock.
 * RecordsOf and Log read that history back.
 */
#include "engine/fx/effects.h"

#include <algorithm>

#include "engine/fx/particle_system.h"
#include "engine/fx/weapon_trail.h"

namespace engine {
// Matches the exact name, so objects that share one come back mixed; objectId tells them apart.
std::vector<EffectRecord> Effects::RecordsOf(std::string_view objectName) const {
    std::vector<EffectRecord> out;
    for (const EffectRecord& r : records_)
        if (r.object == objectName) out.push_back(r);
    return out;
}

std::string Effects::Log() const {
    std::string out;
    for (const EffectRecord& r : records_) out += Describe(r) + "\n";
    return out;
}

void Effects::FrameBegin() {
    const TimeState& time = engine_.time();
    systems_.Tidy();
    trails_.Tidy();
    // Advancing runs no game code, so the lists cannot change underneath.
    systems_.ForEach([&](ParticleSystem& p) {
        p.Advance(p.useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
    });
    trails_.ForEach([&](WeaponTrail& t) {
        if (t.advanceEachFrame) t.Advance(time.deltaTime);
    });
}

void Effects::Attach(ParticleSystem& system) {
    systems_.Attach(system);
}
void Effects::Detach(ParticleSystem& system) {
    systems_.Detach(system);
}
void Effects::Attach(WeaponTrail& trail) {
    trails_.Attach(trail);
}
void Effects::Detach(WeaponTrail& trail) {
    trails_.Detach(trail);
}

void Effects::Record(const Component& effect, EffectEvent event, float seconds) {
    records_.reserve(kKeptRecords);
    // With 4096 records held, the oldest leaves before the new one enters.
    if (records_.size() == kKeptRecords) records_.pop_front();
    records_.push_back({engine_.time().unscaledTime, effect.name(),
                        effect.gameObject().GetInstanceID(), event, seconds});
}

}  // namespace engine
