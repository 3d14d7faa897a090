#pragma once
// Runs the clocks of particle systems (and of weapon trails that advance by themselves) at
// the start of each frame, and records the plays, stops, pauses and clears they are given: the
// most recent kKeptRecords of them, since pooled effects play many times a second all session.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/attached_list.h"
#include "engine/core/engine.h"
#include "engine/core/ring_queue.h"
#include "engine/fx/effect_record.h"

namespace engine {

class ParticleSystem;
class WeaponTrail;

class Effects : public EngineSystem {
public:
    explicit Effects(Engine& engine) : engine_(engine) {}

    static constexpr size_t kKeptRecords = 4096;

    // Oldest first.
    const RingQueue<EffectRecord>& records() const { return records_; }
    std::vector<EffectRecord> RecordsOf(std::string_view objectName) const;
    // Every record, one line each.
    std::string Log() const;
    void ClearRecords() { records_.clear(); }

    void FrameBegin() override;

    // Called by the components.
    void Attach(ParticleSystem& system);
    void Detach(ParticleSystem& system);
    void Attach(WeaponTrail& trail);
    void Detach(WeaponTrail& trail);
    void Record(const Component& effect, EffectEvent event, float seconds = 0.0f);

private:
    Engine& engine_;
    AttachedList<ParticleSystem> systems_;
    AttachedList<WeaponTrail> trails_;
    // Its room made at the first record: the oldest are assigned over, not freed.
    RingQueue<EffectRecord> records_;
};

}  // namespace engine
