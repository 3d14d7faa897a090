/*
 * Ties a component's enabled state to its place in the physics world: enabling adds the collider,
 * while disabling or destroying it takes it out. A changed shape is only marked stale here, and a
 * collider that is on also asks the world to refresh it. The geometric questions (box, nearest
 * point, single ray) fetch a body through World::CurrentBody, and each has its own answer for when
 * there is none.
 */
#include "engine/physics/collider.h"

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/physics/bullet/convert.h"
#include "engine/physics/bullet/geometry.h"
#include "engine/physics/bullet/ray_test.h"
#include "engine/physics/bullet/world.h"
#include "engine/physics/physics.h"

namespace engine {

using physics_detail::World;

Collider::Collider() : body_(std::make_unique<physics_detail::ColliderBody>()) {}

Collider::~Collider() {
    // Goes by world_ rather than by the engine's systems, so a collider that is in no world is
    // destroyed without looking any up.
    if (world_) world_->Remove(*this);
}

void Collider::SetIsTrigger(bool value) {
    // Only switching on can be refused; clearing the flag is accepted for every kind of collider.
    if (value && !canBeTrigger()) {
        Log::Warning("A character controller cannot be a trigger ('" + name() + "')");
        return;
    }
    isTrigger_ = value;
    if (world_) world_->Rekey(*this);
}

void Collider::OnEnable() {
    wantsWorld_ = true;
    gameObject().engine().System<Physics>().world().Add(*this);
}

void Collider::OnDisable() {
    if (!wantsWorld_) return;
    wantsWorld_ = false;
    gameObject().engine().System<Physics>().world().Remove(*this);
}

void Collider::Prepare() {
    if (wantsWorld_) return;
    if (Physics* physics = gameObject().engine().FindSystem<Physics>())
        physics->world().PrepareCollider(*this);
}

void Collider::ShapeChanged() {
    // Cleared even while the collider is off, so a shape built earlier is not taken for current
    // later on.
    body_->built = false;
    if (wantsWorld_) gameObject().engine().System<Physics>().world().Refresh(*this);
}

Bounds Collider::bounds() const {
    const btCollisionObject* body = World::CurrentBody(*this);
    if (!body) return Bounds{transform().position(), Vector3::zero()};
    btVector3 lo, hi;
    body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
    return Bounds::FromMinMax(physics_detail::FromBt(lo), physics_detail::FromBt(hi));
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    const btCollisionObject* body = World::CurrentBody(*this);
    if (!body || !IsFinite(position)) return position;
    return physics_detail::ClosestPointOn(*body, position);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    using physics_detail::FromBt;
    using physics_detail::ToBt;
    const Vector3 dir = ray.direction.normalized();
    // Written as a negated comparison so that a NaN distance fails too; an infinite one passes and
    // is shortened below.
    if (!IsFinite(ray.origin) || dir == Vector3::zero() || !(maxDistance > 0.0f)) return false;
    const btCollisionObject* body = World::CurrentBody(*this);
    if (!body) return false;
    // An infinite ray becomes one that just reaches past the far side of the collider.
    const Bounds box = bounds();
    // With the box centre 10 away and extents (1, 2, 2), whose magnitude is 3, the reach is 10 + 3
    // + 1 = 14.
    const float reach = Vector3::Distance(ray.origin, box.center) + box.extents.magnitude() + 1.0f;
    const float length = std::min(maxDistance, reach);
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + dir * length);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    physics_detail::RayTestObject(from, to, *body, cb);
    if (!cb.hasHit()) return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    // The fraction is of the shortened segment, so it is scaled by `length`, not `maxDistance`:
    // 0.5 of a length of 14 is a distance of 7.
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

void Collider::VisitFields(FieldVisitor& visitor) {
    bool trigger = isTrigger_;
    visitor("isTrigger", trigger);
    visitor("walkable", walkable_);
    // Goes through the setter so that a loaded value meets the same canBeTrigger rule and rekeys
    // the collider.
    if (visitor.reading()) SetIsTrigger(trigger);
}

}  // namespace engine
