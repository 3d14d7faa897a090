#include "engine/fx/effects.h"

#include <algorithm>

#include "engine/fx/particle_system.h"
#include "engine/fx/weapon_trail.h"

namespace engine {
namespace {

template <class T>
void AttachTo(std::vector<Ref<T>>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void DetachFrom(std::vector<Ref<T>>& list, T& item) {
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r == &item; });
}

}  // namespace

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
    // Advancing runs no game code, so the lists cannot change underneath.
    for (const Ref<ParticleSystem>& p : systems_)
        if (p) p->Advance(p->useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
    for (const Ref<WeaponTrail>& t : trails_)
        if (t && t->advanceEachFrame) t->Advance(time.deltaTime);
}

void Effects::Attach(ParticleSystem& system) {
    AttachTo(systems_, system);
}
void Effects::Detach(ParticleSystem& system) {
    DetachFrom(systems_, system);
}
void Effects::Attach(WeaponTrail& trail) {
    AttachTo(trails_, trail);
}
void Effects::Detach(WeaponTrail& trail) {
    DetachFrom(trails_, trail);
}

void Effects::Record(const Component& effect, EffectEvent event, float seconds) {
    records_.push_back({engine_.time().unscaledTime, effect.name(),
                        effect.gameObject().GetInstanceID(), event, seconds});
}

}  // namespace engine
