#include "game/characters/effects/nuke_behaviour.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/time.h"
#include "game/app/sound/audio_manager.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/entity_manager_hooks.h"
#include "game/data/pool/entity_objects_system.h"

namespace tharnvale {

namespace {

bool Listed(const std::vector<engine::Ref<engine::Collider>>& list, const engine::Collider& c) {
    return std::any_of(list.begin(), list.end(),
                       [&c](const engine::Ref<engine::Collider>& r) { return r.get() == &c; });
}

// Every use and every return (twice over) sets a pooled projectile back to its own size:
// only a change is worth moving it for.
void ResetScale(engine::Transform& t) {
    if (t.localScale() != engine::Vector3::one()) t.SetLocalScale(engine::Vector3::one());
}

}  // namespace

void NukeBehaviour::Enable() {
    pc = false;
    primaryCollised = nullptr;
    flyingTime = 0;
    ResetScale(transform());
    if (engine::ParticleSystem* impact = collised.get()) {
        impact->gameObject().SetActive(false);
        impact->Stop(true);
    }
    EffectObject::Enable();
}

void NukeBehaviour::Disable() {
    targetFocus = false;
    targetTransfrom.reset();
    ResetScale(transform());
    OnCollised.clear();
    pc = false;
    primaryCollised = nullptr;
    EnableCollider(false);
    if (engine::ParticleSystem* impact = collised.get()) impact->gameObject().SetActive(false);
    // Deactivation cancels the pending life-time waits.
    ignored.clear();
    // Whatever WantFmove says: a shot puts any projectile on the moving list.
    EntityManagerHooks::RemoveSubjectForFixedMove(*this);
    EffectObject::Disable();
}

void NukeBehaviour::Freezee() {
    EntityManagerHooks::RemoveSubjectForFixedMove(*this);
    ReturnToPool();
}

void NukeBehaviour::FixedMove() {
    const float dt = engine::Time::fixedDeltaTime();
    flyingTime += dt;
    engine::Transform& t = transform();
    const float progress = lifeTime > 0 ? flyingTime / lifeTime : 1.0f;
    // Hundreds fly at every step, most on a flat curve: one look up the parents for both
    // axes, and none of the up axis when it adds nothing.
    const engine::Quaternion facing = t.rotation();
    const float drift = flyingCurve.Evaluate(progress);
    engine::Vector3 heading = facing * engine::Vector3::forward();
    if (drift != 0) heading = heading + (facing * engine::Vector3::up()) * drift;
    t.SetLocalPosition(t.localPosition() + heading * (snaryadSpeed * dt));
    if (!targetFocus) return;
    const engine::SceneObject* goal = targetTransfrom.get();
    if (!goal) {
        // The target went away: fly straight on.
        targetFocus = false;
        return;
    }
    const engine::Vector3 aim = goal->transform().position();
    if (!CheckVisiblePoint(aim)) return;
    const engine::SceneObject* from = masterFocus.get();
    const engine::Vector3 origin = from ? from->transform().position() : t.position();
    const engine::Vector3 direction = aim - origin;
    if (direction.sqrMagnitude() <= 0) return;
    const float fraction = std::clamp(dt * speedDovodka, 0.0f, 1.0f);
    t.SetRotation(engine::Quaternion::Lerp(t.rotation(),
                                           engine::Quaternion::LookRotation(direction), fraction));
}

void NukeBehaviour::FocusTarget(engine::SceneObject* node) {
    targetFocus = node != nullptr;
    targetTransfrom = node;
}

void NukeBehaviour::EnableCollider(bool enabled) {
    if (engine::Collider* c = nukeCollider.get()) c->SetEnabled(enabled);
}

void NukeBehaviour::SetLocalFromInfo() {
    transform().SetLocalPosition(handLocalPosition);
    transform().SetLocalRotation(quatRotation);
}

void NukeBehaviour::QuickLookOnTarget(const engine::Vector3& forward) {
    if (forward.sqrMagnitude() <= 0) return;
    transform().SetLocalRotation(engine::Quaternion::LookRotation(forward));
}

bool NukeBehaviour::CheckVisiblePoint(const engine::Vector3& point) const {
    return transform().InverseTransformPoint(point).z > 0;
}

void NukeBehaviour::Impact(engine::Collider& other) {
    engine::Collider* own = nukeCollider.get();
    // One impact only: a trigger switched off after the first reports nothing more.
    if (!own || !own->enabled()) return;
    engine::SceneObject& node = other.gameObject();
    if (IsBodyLayer(node.layer()) || Listed(ignored, other)) return;
    EntityWrapper* body = node.GetComponentInParent<EntityWrapper>();
    if (body && body->Ally == target) return;
    const engine::Vector3 where = node.transform().position();
    if (!pc) {
        // A handler may return this projectile (which clears the list) or release it again
        // (which fills it): walk the list taken out. There is one impact only, so only the
        // list's room goes back, for the next release's handlers.
        std::vector<PositionHandler> handlers;
        handlers.swap(OnCollised);
        for (const PositionHandler& h : handlers)
            if (h) h(where);
        if (OnCollised.empty()) {
            handlers.clear();
            OnCollised.swap(handlers);
        }
    } else if (body) {
        const BodyHandler handler = primaryCollised;
        handler(*body, where);
    }
    EnableCollider(false);
    if (WantParenting) {
        if (node.layer() == kHitBoxLayer) transform().LookAt(where);
        transform().SetParent(&node.transform(), true);
    }
    EntityManagerHooks::RemoveSubjectForFixedMove(*this);
    if (!gameObject().activeInHierarchy()) {
        // Stuck into something inactive: nothing left to show.
        ReturnToPool();
        return;
    }
    StartRoutine(LifeTimeWait(lifeTime));
    if (audioSource && !enableSoundCollised.empty())
        Singleton<AudioManager>::Current().PlaySoundDelayed(*audioSource, enableSoundCollised,
                                                            enableSoundCollisedDelay);
    if (engine::ParticleSystem* impact = collised.get()) {
        if (engine::ParticleSystem* flight = pSystem.get()) flight->gameObject().SetActive(false);
        impact->gameObject().SetActive(true);
        impact->transform().SetRotation(node.transform().rotation());
        impact->Play(true);
    }
}

void NukeBehaviour::VisitFields(engine::FieldVisitor& v) {
    EffectObject::VisitFields(v);
    v("flyingCurve", flyingCurve);
    v("enableSoundCollised", enableSoundCollised);
    v("enableSoundCollisedDelay", enableSoundCollisedDelay);
    v("collised", collised);
    v("handLocalPosition", handLocalPosition);
    v("quatRotation", quatRotation);
    v("nukeCollider", nukeCollider);
    v("snaryadSpeed", snaryadSpeed);
    v("WantParenting", WantParenting);
    v("speedDovodka", speedDovodka);
    v("masterFocus", masterFocus);
}

ENGINE_COMPONENT(NukeBehaviour);

}  // namespace tharnvale
