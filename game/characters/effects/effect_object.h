#pragma once
// The base of every pooled effect: hit sparks, blood, cast and impact glows, footsteps, and
// later projectiles and spell hit volumes. Enable activates it, plays its particles (children
// included), fades its emitter in over 0.2 s, plays its sound key after its delay and starts a
// wait of `lifeTime` seconds that hands it back to the pool. Every Enable starts a wait of its
// own; the first to end returns the object, and returning (which deactivates it) cancels the
// rest. Disable fades the emitter out, clears its clip, leaves the moving list when the effect
// moves in the physics step, stops the particles and deactivates the object.
//
// The pool may call Disable twice on one return; it is safe to.

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween_handle.h"
#include "game/data/pool/subject_entity.h"

namespace tharnvale {

class MetaItemObject;

class EffectObject : public SubjectEntity {
public:
    static constexpr float kVolumeFadeSeconds = 0.2f;

    // Carried on the caster's right hand rather than placed at the body.
    bool OnHand = false;
    // Moves in the physics step: its creator puts it on the moving list.
    bool WantFmove = false;
    engine::Ref<engine::AudioSource> audioSource;
    float enableSoundDelay = 0;
    std::string enableSoundKey;
    // Colliders the effect never reacts to (the owner's own hit boxes).
    std::vector<engine::Ref<engine::Collider>> ignored;
    float lifeTime = 1;
    engine::Ref<engine::ParticleSystem> pSystem;

    void Disable() override;
    void Enable() override;
    // Once, when the pool makes the object, after its particles are stopped.
    virtual void Init() {}
    bool ReturnsWithHolder() const override { return true; }

    // Detached, then handed to the pool (which disables it).
    void ReturnToPool();
    void SetPosition(const engine::Vector3& p) { transform().SetPosition(p); }
    void SetRotation(const engine::Quaternion& q) { transform().SetRotation(q); }
    // Under node at zero local position and identity rotation.
    void SetParent(engine::Transform& node);
    void SetSoundKey(std::string key) { enableSoundKey = std::move(key); }
    void SetIgnore(std::vector<engine::Ref<engine::Collider>> colliders) {
        ignored = std::move(colliders);
    }
    float GetLifeTime() const { return lifeTime; }
    // Life-time waits started and not yet ended or cancelled.
    int PendingWaits() const { return pendingWaits_; }

    // Pops template `poolId`, places it and enables it; null (logged, and the object given
    // back) for an id that is not an effect.
    static EffectObject* Spawn(int poolId, const engine::Vector3& position,
                               const engine::Quaternion& rotation = engine::Quaternion::identity(),
                               const std::string* soundKey = nullptr);
    // The effect a shield shows where a blocked hit lands: its definition's second template,
    // -1 when it has none.
    static int ShieldBlockEffectId(const MetaItemObject& shield);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDisable() override { pendingWaits_ = 0; }
    // After `seconds`, back to the pool (unless an earlier wait or a return came first).
    engine::Routine LifeTimeWait(float seconds);

private:
    void FadeVolume(float from, float to);

    int pendingWaits_ = 0;
    // The emitter's fade in or out; a new fade replaces it without searching every tween.
    engine::TweenHandle volumeFade_;
    bool fadingOut_ = false;
};

}  // namespace tharnvale
