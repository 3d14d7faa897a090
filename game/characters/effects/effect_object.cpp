/*
 * Runs an effect's cycle from pool to pool: Spawn pops and places it, Enable shows it and starts a
 * life-time wait, and the end of that wait detaches it and hands it back, which leads to Disable.
 * Volume fades go through one stored tween, so a new fade replaces the old one. Subclasses extend
 * Enable and Disable and call these versions for the shared part.
 */
#include "game/characters/effects/effect_object.h"

#include <string>
#include <utility>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/tween/tweens.h"
#include "game/app/sound/audio_manager.h"
#include "game/characters/entity_manager_hooks.h"
#include "game/data/model/meta_item.h"
#include "game/data/pool/entity_objects_system.h"

namespace tharnvale {

namespace {
// The list needs at least two entries: {40, 41} gives 41, while {40} gives -1.
constexpr size_t kShieldBlockEffectIndex = 1;
}

void EffectObject::Awake() {
    if (pSystem) pSystem->Stop(true);
    Init();
}

// A negative from keeps the current volume as the start, so a fade out begun at 0.6 goes down from
// 0.6 without a jump. The old fade is killed first, or both would set the volume.
void EffectObject::FadeVolume(float from, float to) {
    engine::AudioSource* source = audioSource.get();
    if (!source) return;
    if (from >= 0) source->SetVolume(from);
    volumeFade_.Kill();
    // The tween's target is the source: the tween dies with it and never calls these after,
    // so a bare pointer does, and fits the callbacks without an allocation per fade.
    engine::TweenHandle fade = gameObject().engine().System<engine::Tweens>().To(
        [source] { return source->volume(); }, [source](float v) { source->SetVolume(v); }, to,
        kVolumeFadeSeconds);
    fade.SetId(source->GetInstanceID()).SetTarget(*source);
    // Moved, not copied: every use of a pooled effect fades twice.
    volumeFade_ = std::move(fade);
}

void EffectObject::Enable() {
    fadingOut_ = false;
    SubjectEntity::Enable();
    if (pSystem) {
        pSystem->gameObject().SetActive(true);
        pSystem->Play(true);
    }
    FadeVolume(0, 1);
    if (audioSource && !enableSoundKey.empty())
        Singleton<AudioManager>::Current().PlaySoundDelayed(*audioSource, enableSoundKey,
                                                            enableSoundDelay);
    StartRoutine(LifeTimeWait(lifeTime));
}

engine::Routine EffectObject::LifeTimeWait(float seconds) {
    ++pendingWaits_;
    co_await engine::Seconds(seconds);
    // Counted down before the return, because deactivation sets the count to 0 and a later
    // decrement would leave it at -1.
    --pendingWaits_;
    ReturnToPool();
}

void EffectObject::Disable() {
    // A return disables twice: the fade out the first started is the one a second would
    // start, and particles that are off have nothing to stop.
    if (!fadingOut_ || !volumeFade_.IsPlaying()) FadeVolume(-1, 0);
    fadingOut_ = true;
    if (audioSource) audioSource->SetClip(std::nullopt);
    // Only effects flagged as moving leave the list here; a subclass that joins it regardless of
    // the flag must remove itself.
    if (WantFmove) EntityManagerHooks::RemoveSubjectForFixedMove(*this);
    if (pSystem && pSystem->gameObject().activeInHierarchy()) pSystem->Stop(true);
    SubjectEntity::Disable();
}

void EffectObject::ReturnToPool() {
    // Detached first, so a pooled effect does not stay under a body that may be moved, hidden or
    // destroyed.
    transform().SetParent(nullptr);
    Singleton<EntityObjectsSystem>::Current().ReturnToPool(this);
}

void EffectObject::SetParent(engine::Transform& node) {
    transform().SetParent(&node, false);
    transform().SetLocalPosition(engine::Vector3::zero());
    transform().SetLocalRotation(engine::Quaternion::identity());
}

EffectObject* EffectObject::Spawn(int poolId, const engine::Vector3& position,
                                  const engine::Quaternion& rotation, const std::string* soundKey) {
    EntityObjectsSystem& pool = Singleton<EntityObjectsSystem>::Current();
    SubjectEntity* popped = pool.Pop(poolId);
    // Null both when the pool gave nothing and when it gave another type; only the second has an
    // object to hand back.
    auto* effect = dynamic_cast<EffectObject*>(popped);
    if (!effect) {
        if (popped) {
            engine::Log::Error("effects: template " + std::to_string(poolId) + " is not an effect");
            pool.ReturnToPool(popped);
        }
        return nullptr;
    }
    // Key and placement come before Enable, which reads the key and starts the particles. With no
    // key passed, the object keeps the one it already holds, even from an earlier use.
    if (soundKey) effect->SetSoundKey(*soundKey);
    effect->SetPosition(position);
    effect->SetRotation(rotation);
    effect->Enable();
    return effect;
}

int EffectObject::ShieldBlockEffectId(const MetaItemObject& shield) {
    return shield.PrefabIds.size() > kShieldBlockEffectIndex
               ? shield.PrefabIds[kShieldBlockEffectIndex]
               : -1;
}

void EffectObject::VisitFields(engine::FieldVisitor& v) {
    SubjectEntity::VisitFields(v);
    v("OnHand", OnHand);
    v("WantFmove", WantFmove);
    v("audioSource", audioSource);
    v("enableSoundDelay", enableSoundDelay);
    v("enableSoundKey", enableSoundKey);
    v("ignored", ignored);
    v("lifeTime", lifeTime);
    v("pSystem", pSystem);
}

ENGINE_COMPONENT(EffectObject);

}  // namespace tharnvale
