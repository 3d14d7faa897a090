#pragma once
// A flying projectile: arrows and thrown spell missiles. Each physics step on the moving list
// it flies along its own forward axis (plus its up axis times the drift curve over its life)
// and, with homing on, turns toward a target that is still in front of it. The first valid
// collider entering its trigger is its impact: colliders on the character-body layer, the
// ignored ones and bodies of the shooter's own side pass; a body hit goes to
// `primaryCollised` when it is set (arrows), else any hit goes to `OnCollised` with the
// collider node's position (missiles); scenery reports nothing to an arrow. After the impact
// the trigger is off, the projectile may stick into what it hit, leaves the moving list and
// starts one more life-time wait (the first of its waits to end returns it).
//
// Leaving the moving list is done on every Disable, whatever WantFmove says: a shot puts any
// projectile on the list, and a pooled one must never keep flying. Handlers hold what they
// need by id; the homing target is a weak handle and is dropped once it goes.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"
#include "game/characters/effects/effect_object.h"
#include "game/data/values/animation_curve.h"

namespace tharnvale {

class EntityWrapper;

class NukeBehaviour : public EffectObject {
public:
    using PositionHandler = std::function<void(const engine::Vector3&)>;
    using BodyHandler = std::function<void(EntityWrapper&, const engine::Vector3&)>;

    // Called with the hit collider node's position, when no body handler is set.
    std::vector<PositionHandler> OnCollised;
    // Vertical drift factor over the flight's progress (0..1 of lifeTime); flat by default.
    AnimationCurve flyingCurve = AnimationCurve::Constant(0);
    // What every step of the flight reads lies together, beside the curve.
    float flyingTime = 0;
    float snaryadSpeed = 15;
    bool targetFocus = false;
    std::string enableSoundCollised;
    float enableSoundCollisedDelay = 0;
    engine::Ref<engine::ParticleSystem> collised;
    engine::Vector3 handLocalPosition = engine::Vector3::zero();
    engine::Quaternion quatRotation = engine::Quaternion::identity();
    engine::Ref<engine::Collider> nukeCollider;
    bool WantParenting = false;
    // The shooter's side: bodies of this side are passed through.
    bool target = false;
    engine::Ref<engine::SceneObject> targetTransfrom;
    float speedDovodka = 1;
    // Where the homing direction is measured from; the projectile itself when unset.
    engine::Ref<engine::SceneObject> masterFocus;

    const BodyHandler& PrimaryCollised() const { return primaryCollised; }
    void SetPrimaryCollised(BodyHandler handler) {
        primaryCollised = std::move(handler);
        pc = static_cast<bool>(primaryCollised);
    }
    bool HasPrimaryCollised() const { return pc; }

    void Disable() override;
    void Enable() override;
    void FixedMove() override;
    // Off the moving list and back to the pool at once.
    virtual void Freezee();

    void Target(bool ally) { target = ally; }
    void FocusTarget(engine::SceneObject* node);
    void EnableCollider(bool enabled);
    void SetLocalFromInfo();
    void SetLocalPosition(const engine::Vector3& p) { transform().SetLocalPosition(p); }
    void QuickLookOnTarget(const engine::Vector3& forward);
    void Unparent() { transform().SetParent(nullptr); }
    // The point lies in front of the projectile (positive z in its own frame).
    bool CheckVisiblePoint(const engine::Vector3& point) const;

    // The trigger entry, also reachable by tests without a physics step.
    void Impact(engine::Collider& other);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnTriggerEnter(engine::Collider& other) override { Impact(other); }

private:
    BodyHandler primaryCollised;
    bool pc = false;
};

}  // namespace tharnvale
